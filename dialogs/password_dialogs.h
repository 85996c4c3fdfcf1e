// The password dialogs of document protection: the new-password dialog (template 30) asks
// for an optional password twice; the confirm dialog (template 31) asks for the password and
// checks it. Modal they work on the caller's record; hosted on a copy that owns the kept
// password's copy and applies the result with QDM_SETPROTECTION. Every buffer that held a
// typed or kept password is zeroed before it is freed or left.
#pragma once

#include "core/document_protection.h"
#include "qdwin/windows.h"

namespace qd {

enum PasswordControl : int {
  kPasswordField = 21,
  kPasswordConfirmField = 22,
};

INT_PTR CALLBACK NewPasswordDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
INT_PTR CALLBACK ConfirmPasswordDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT OpenNewPasswordDialog(NewPasswordDialogValues* values);
LRESULT OpenConfirmPasswordDialog(ConfirmPasswordDialogValues* values);

}  // namespace qd
