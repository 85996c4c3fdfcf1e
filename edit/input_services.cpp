#include "edit/input_services.h"

#include <initializer_list>

#include "edit/dialog_keyboard_hook.h"
#include "qdwin/user.h"

namespace qd {

int32_t HandleDragMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

void DestroyFindDialogs() {
  for (ModelessDialog kind : {ModelessDialog::kFind, ModelessDialog::kReplace}) {
    HWND dialog = GetModelessDialog(kind);
    SetModelessDialog(kind, nullptr);
    if (dialog != nullptr && IsWindow(dialog)) (void)DestroyWindow(dialog);
  }
  RemoveDialogHook();
}

}  // namespace qd
