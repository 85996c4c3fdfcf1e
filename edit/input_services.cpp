/*
 * Closes the modeless find and replace dialogs, emptying each slot before its window is destroyed,
 * and then removes the dialog keyboard hook.
 */
#include "edit/input_services.h"

#include <initializer_list>

#include "edit/dialog_keyboard_hook.h"
#include "qdwin/user.h"

namespace qd {

void DestroyFindDialogs() {
  for (ModelessDialog kind : {ModelessDialog::kFind, ModelessDialog::kReplace}) {
    HWND dialog = GetModelessDialog(kind);
    SetModelessDialog(kind, nullptr);
    if (dialog != nullptr && IsWindow(dialog)) (void)DestroyWindow(dialog);
  }
  RemoveDialogHook();
}

}  // namespace qd
