// The system colours GDI's own drawing uses (DrawEdge, FillRect with COLOR_x + 1). They come
// from the window manager's GetSysColor/GetSysColorBrush.
#pragma once

#include "qdwin/gdi.h"

namespace qdwin::gdi {

enum class SystemColorIndex : int {
  Window = 5,
  WindowFrame = 6,
  Face3D = 15,
  Shadow3D = 16,
  Highlight3D = 20,
  DarkShadow3D = 21,
  Light3D = 22,
};

COLORREF SystemColor(SystemColorIndex index);
HBRUSH SystemColorBrush(int index);

}  // namespace qdwin::gdi
