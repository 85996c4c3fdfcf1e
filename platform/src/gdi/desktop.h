// The desktop: the one screen surface every window paints into (1920x1080, RGB24).
//
// What stays true: the surface exists from first use to process exit and never changes size;
// window DCs hold a reference to it. Painting happens on the GUI thread, as with a real
// screen; the surface is not guarded beyond that.
#pragma once

#include <cairo.h>

namespace qdwin::gdi {

constexpr int kDesktopWidth = 1920;
constexpr int kDesktopHeight = 1080;
constexpr int kScreenDpi = 96;

cairo_surface_t* DesktopSurface();

}  // namespace qdwin::gdi
