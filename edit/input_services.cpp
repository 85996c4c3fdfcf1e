#include "edit/input_services.h"

namespace qd {

int32_t HandleDragMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

}  // namespace qd
