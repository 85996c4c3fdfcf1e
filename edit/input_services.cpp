#include "edit/input_services.h"

#include "qdwin/user.h"

namespace qd {

int32_t HandleDragMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void DestroyFindDialogs() {}

}  // namespace qd
