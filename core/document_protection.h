// Switching document protection: read-only, protected (with or without a password) and back.
//
// What stays true: read-only (behaviour bit 0x1) and protected (0x8) exclude each other; the
// instance keeps a password only while the document is read-only or protected, in the form
// it is checked against (the filter module's stored form when that module exists, bit 0x2000
// of the allowed operations; else as given), and every buffer that held it is zeroed before
// it is freed.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "dialogs/open_dialog.h"

namespace qd {

// Flags of QDM_SETPROTECTION.
constexpr uint32_t kProtectReadOnly = 0x0001;
constexpr uint32_t kProtect = 0x0008;
constexpr uint32_t kProtectWithPassword = 0x0010;
constexpr uint32_t kProtectLift = 0x8000;

constexpr int QDDLG_NEWPASSWORD = 34;
constexpr int QDDLG_CONFIRMPASSWORD = 35;
constexpr int kPasswordLength = 260;  // units, terminator included

#pragma pack(push, 1)
struct NewPasswordDialogValues {
  DialogHeader header;
  WCHAR password[kPasswordLength];  // out: the new password, empty when none was entered
};
struct ConfirmPasswordDialogValues {
  DialogHeader header;
  uint16_t permissions;  // bits 0x2000 and 0x4000 choose how the password is checked
  uint16_t host_mode;
  uint8_t zero[4];
  HGLOBAL password;  // a copy of the kept password; a hosted dialog frees it
};
#pragma pack(pop)

// Nonzero when the offered password opens the document: by the filter module (0x2000 in the
// permissions), by the host in host modes 1, 3 and 4 (0x4000), else by exact comparison.
int CheckDocumentPassword(HWND window, int host_mode, const WCHAR* offered, const WCHAR* kept, uint16_t permissions);

// 1 when the state changed. With force, protection is lifted without a password check; hosted
// dialogs answer 0 and send the message themselves later.
int SetDocumentProtection(HWND window, CEditorInstance* instance, uint32_t flags, const WCHAR* password, bool force,
                          bool hosted);

// Protection with a password in the form a loaded document stored it, kept as it is (its
// scheme is in the allowed operations, set by the caller); 1 when the state changed.
int ProtectWithStoredPassword(HWND window, CEditorInstance* instance, const WCHAR* stored);

// QDM_SETPROTECTION: the change, and a redraw when it changed the state and the window shows
// editable regions.
LRESULT HandleSetProtection(HWND window, CEditorInstance* instance, WPARAM wparam, LPARAM lparam);

}  // namespace qd
