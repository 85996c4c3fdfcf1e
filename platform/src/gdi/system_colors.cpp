// System colours through the window manager.
#include "gdi/system_colors.h"

#include "qdwin/user.h"

namespace qdwin::gdi {

COLORREF SystemColor(SystemColorIndex index) { return GetSysColor(static_cast<int>(index)); }
HBRUSH SystemColorBrush(int index) { return GetSysColorBrush(index); }

}  // namespace qdwin::gdi
