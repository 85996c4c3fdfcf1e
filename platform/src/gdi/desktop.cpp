// The desktop surface, made at first use and kept for the life of the process.
#include "gdi/desktop.h"

#include <mutex>

namespace qdwin::gdi {

cairo_surface_t* DesktopSurface() {
  static cairo_surface_t* surface = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kDesktopWidth, kDesktopHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
  });
  return surface;
}

}  // namespace qdwin::gdi
