/*
 * Runs two password dialogs: one takes a new password typed twice, the other checks a typed
 * password against the document's. Each can be modal, where the caller's record is used directly
 * and the result comes from EndDialog, or hosted, where the window works on a heap copy of the
 * record. A hosted dialog reports by sending QDM_SETPROTECTION to its owner, and WM_DESTROY then
 * releases the copy. Typed text is held in stack buffers that are zeroed on leaving, and the edit
 * fields are emptied before the dialog closes.
 */
#include "dialogs/password_dialogs.h"

#include <cstring>

#include "core/window_helpers.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/single_dialog.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr UINT kNewTemplate = 30;
constexpr UINT kConfirmTemplate = 31;
constexpr UINT kNewHostTexts = 4200;
constexpr UINT kConfirmHostTexts = 4300;
constexpr UINT kNotIdentical = 203;
constexpr UINT kWrongPassword = 204;
// Leaves room for the terminating zero in a buffer of kPasswordLength characters.
constexpr int kTypedLimit = kPasswordLength - 1;
const int kNewHostTextIds[] = {81, 82, 83, 1, 2};
const int kConfirmHostTextIds[] = {81, 1, 2};

// A typed password, zeroed when it goes.
struct Typed {
  // Zeroed in full before the text is read, because ConfirmNew compares whole buffers and the part
  // behind the terminator must be equal too.
  WCHAR text[kPasswordLength] = {};
  Typed(HWND dialog, int id) { GetDlgItemTextW(dialog, id, text, kPasswordLength); }
  ~Typed() { SecureZero(text, sizeof(text)); }
  Typed(const Typed&) = delete;
  Typed& operator=(const Typed&) = delete;
  static void SecureZero(void* p, size_t n) {
    // Writes through a volatile pointer may not be optimised away, as a plain memset on a buffer
    // about to go out of scope could be.
    volatile auto* bytes = static_cast<volatile unsigned char*>(p);
    while (n-- > 0) *bytes++ = 0;
  }
};

// Takes over the block; null is ignored. GlobalSize covers the entire allocation, not just the
// length of the text.
void ZeroAndFree(HGLOBAL block) {
  if (block == nullptr) return;
  if (void* p = GlobalLock(block)) {
    Typed::SecureZero(p, GlobalSize(block));
    GlobalUnlock(block);
  }
  GlobalFree(block);
}

// The edits forget what was typed.
void ClearFields(HWND dialog) {
  SetDlgItemTextW(dialog, kPasswordField, u"");
  SetDlgItemTextW(dialog, kPasswordConfirmField, u"");
}

void Limit(HWND dialog, int id) { SendDlgItemMessageW(dialog, id, EM_SETLIMITTEXT, kTypedLimit, 0); }

// The record belongs to the caller here, so it is only detached from the window and not freed.
void EndModal(HWND dialog, bool ok) {
  ClearFields(dialog);
  SetWindowLongPtrW(dialog, DWLP_USER, 0);
  EndDialog(dialog, ok ? 1 : 0);
}

// DestroyWindow delivers WM_DESTROY before it returns, and that frees the record, so callers must
// not touch the record afterwards. The window test allows for an owner that closed the dialog
// while handling the message sent just before.
void DestroyHosted(HWND dialog) {
  ClearFields(dialog);
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

// Stores the password in the record when both entries agree, then ends the modal dialog or has the
// owner apply the protection. A mismatch shows a message and keeps the dialog open.
void ConfirmNew(HWND dialog, NewPasswordDialogValues* record) {
  const Typed first(dialog, kPasswordField);
  const Typed second(dialog, kPasswordConfirmField);
  if (std::memcmp(first.text, second.text, sizeof(first.text)) != 0) {
    ShowDialogMessageById(dialog, kNotIdentical, kPasswordField, record, false);
    return;
  }
  std::memcpy(record->password, first.text, sizeof(record->password));
  if (record->header.hosted == 0) {
    EndModal(dialog, true);
    return;
  }
  // An empty password asks for none: with "protect with a password" and no text the control
  // would open this dialog again.
  const bool with_password = record->password[0] != 0;
  SendMessageW(record->header.owner, QDM_SETPROTECTION, with_password ? kProtect | kProtectWithPassword : kProtect,
               with_password ? reinterpret_cast<LPARAM>(record->password) : 0);
  DestroyHosted(dialog);
}

// The kept password stays locked only for the check and is unlocked whatever the outcome. A wrong
// password leaves the dialog open for another try.
void ConfirmKept(HWND dialog, ConfirmPasswordDialogValues* record) {
  const Typed typed(dialog, kPasswordField);
  int accepted = 0;
  const HGLOBAL kept_block = record->password;
  const auto* kept = kept_block != nullptr ? static_cast<const WCHAR*>(GlobalLock(kept_block)) : nullptr;
  accepted = CheckDocumentPassword(record->header.owner, record->host_mode, typed.text, kept != nullptr ? kept : u"",
                                   record->permissions);
  if (kept != nullptr) GlobalUnlock(kept_block);
  if (accepted == 0) {
    ShowDialogMessageById(dialog, kWrongPassword, kPasswordField, record, false);
    return;
  }
  if (record->header.hosted == 0) {
    EndModal(dialog, true);
    return;
  }
  // The control checks the password once more as it lifts protection.
  SendMessageW(record->header.owner, QDM_SETPROTECTION, kProtectLift, reinterpret_cast<LPARAM>(typed.text));
  DestroyHosted(dialog);
}

void Cancel(HWND dialog, const DialogHeader* header) {
  if (header->hosted == 0) EndModal(dialog, false);
  else DestroyHosted(dialog);
}

// What both procedures answer alike; true when answered.
bool CommonAnswer(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, const DialogHeader* header, INT_PTR* answer) {
  // WM_SETFONT reaches a dialog before its controls are created, early enough for them to follow
  // the mirrored layout. The answer is FALSE so that the default handling still runs.
  if (message == WM_SETFONT) {
    if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
    *answer = FALSE;
    return true;
  }
  // WM_DESTROY is held back because both procedures pass it on themselves and then release their
  // record.
  return message != WM_DESTROY && header != nullptr &&
         PassHostedDialogMessage(dialog, message, wparam, lparam, static_cast<UINT>(header->resolution), answer);
}

// Only the 1 that EndModal gives for success counts as confirmed; any other value is a cancel.
LRESULT Finish(INT_PTR ended) { return ended == 1 ? kDialogConfirmed : kDialogCancelled; }

}  // namespace

INT_PTR CALLBACK NewPasswordDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* record = DialogRecord<NewPasswordDialogValues>(dialog);
  INT_PTR answer = FALSE;
  if (CommonAnswer(dialog, message, wparam, lparam, record != nullptr ? &record->header : nullptr, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<NewPasswordDialogValues*>(lparam);
      if (given == nullptr) return TRUE;
      StartSingleDialog(dialog, &given->header, kNewHostTextIds, static_cast<int>(std::size(kNewHostTextIds)), kNewHostTexts);
      Limit(dialog, kPasswordField);
      Limit(dialog, kPasswordConfirmField);
      return TRUE;
    }
    case WM_COMMAND:
      // Lets button clicks through and drops the edit fields' notifications, which arrive as
      // WM_COMMAND as well.
      if (record == nullptr || HIWORD(wparam) != BN_CLICKED) return FALSE;
      if (LOWORD(wparam) == IDOK) ConfirmNew(dialog, record);
      else if (LOWORD(wparam) == IDCANCEL) Cancel(dialog, &record->header);
      return TRUE;
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      // Only a hosted dialog owns its record. The password in it is zeroed before the memory goes
      // back.
      if (record != nullptr && record->header.hosted != 0) {
        Typed::SecureZero(record->password, sizeof(record->password));
        GlobalFree(GlobalHandle(record));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK ConfirmPasswordDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* record = DialogRecord<ConfirmPasswordDialogValues>(dialog);
  INT_PTR answer = FALSE;
  if (CommonAnswer(dialog, message, wparam, lparam, record != nullptr ? &record->header : nullptr, &answer)) return answer;
  switch (message) {
    case WM_INITDIALOG: {
      auto* given = reinterpret_cast<ConfirmPasswordDialogValues*>(lparam);
      if (given == nullptr) return TRUE;
      StartSingleDialog(dialog, &given->header, kConfirmHostTextIds, static_cast<int>(std::size(kConfirmHostTextIds)),
                        kConfirmHostTexts);
      Limit(dialog, kPasswordField);
      return TRUE;
    }
    case WM_COMMAND:
      if (record == nullptr || HIWORD(wparam) != BN_CLICKED) return FALSE;
      if (LOWORD(wparam) == IDOK) ConfirmKept(dialog, record);
      else if (LOWORD(wparam) == IDCANCEL) Cancel(dialog, &record->header);
      return TRUE;
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      if (record != nullptr && record->header.hosted != 0) {
        const HGLOBAL kept = record->password;
        // The record holds the only handle this dialog has to the kept password, so that block
        // must go before the record does.
        ZeroAndFree(kept);
        GlobalFree(GlobalHandle(record));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// A modal call returns confirmed or cancelled; a hosted one returns the window handle, or 0 if
// memory or the window could not be had. The hosted dialog outlives this call, hence the copy of
// the caller's values.
LRESULT OpenNewPasswordDialog(NewPasswordDialogValues* values) {
  const DialogHeader& h = values->header;
  if (h.hosted == 0) return Finish(RunModalDialog(NewPasswordDlg, kNewTemplate, h.language, h.string_module, h.owner, values));
  // With GMEM_FIXED the handle is itself the pointer, so the block can be filled without locking.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(NewPasswordDialogValues));
  if (block == nullptr) return 0;
  std::memcpy(block, values, sizeof(NewPasswordDialogValues));
  HWND dialog = CreateHostedDialog(NewPasswordDlg, kNewTemplate, h.language, h.string_module, h.owner,
                                   static_cast<UINT>(h.resolution), block);
  if (dialog == nullptr) GlobalFree(block);
  return reinterpret_cast<LRESULT>(dialog);
}

LRESULT OpenConfirmPasswordDialog(ConfirmPasswordDialogValues* values) {
  const DialogHeader& h = values->header;
  if (h.hosted == 0) {
    return Finish(RunModalDialog(ConfirmPasswordDlg, kConfirmTemplate, h.language, h.string_module, h.owner, values));
  }
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(ConfirmPasswordDialogValues));
  if (block == nullptr) return 0;
  std::memcpy(block, values, sizeof(ConfirmPasswordDialogValues));
  values->password = nullptr;  // the dialog's copy owns the kept password from now on
  HWND dialog = CreateHostedDialog(ConfirmPasswordDlg, kConfirmTemplate, h.language, h.string_module, h.owner,
                                   static_cast<UINT>(h.resolution), block);
  if (dialog == nullptr) {
    // No dialog came into being, so ownership of the kept password goes back to the caller before
    // the copy is freed.
    values->password = static_cast<ConfirmPasswordDialogValues*>(block)->password;
    GlobalFree(block);
  }
  return reinterpret_cast<LRESULT>(dialog);
}

}  // namespace qd
