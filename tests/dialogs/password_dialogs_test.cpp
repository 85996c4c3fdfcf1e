// The password dialogs through document protection: the new password typed twice, the
// confirm dialog's check, the hosted apply messages and what the dialogs free.
#include <cstring>
#include <string>

#include "core/document_protection.h"
#include "dialog_test_support.h"
#include "dialogs/open_dialog.h"
#include "dialogs/password_dialogs.h"
#include "qd34.h"
#include "qdwin/test_kernel.h"

namespace dialogtest {
namespace {

// The 0x8 bit switches protection on and 0x10 adds a password, together 0x18. With a zero lparam
// the pair opens the new password dialog; with a text in lparam that text becomes the password.
constexpr WPARAM kProtectAsking = 0x0018;
// With a zero lparam and a kept password this opens the confirm dialog; with a text in lparam the
// control checks that text itself.
constexpr WPARAM kLift = 0x8000;

// Modal tests store a script in Script() before sending the message that opens the dialog, because
// Send does not return until the dialog has ended. Hosted tests open the dialog directly and drive
// it from outside.
class PasswordDialogs : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The box count and the last text live outside the fixture, so boxes from an earlier test
    // would spoil the count of 1 expected below.
    QdTestResetMessageBoxes();
  }
  static void Type(HWND dialog, int id, const char16_t* text) { SetDlgItemTextW(dialog, id, text); }
  // SendMessageW is synchronous: when this returns the dialog has handled the click and may
  // already be destroyed.
  static void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  bool IsProtectedByBits() {
    bool on = false;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { on = (instance->behaviour_options & 0x8) != 0; });
    return on;
  }
  bool HasPassword() {
    bool has = false;
    // A null handle means that no password is kept. That differs from being unprotected, since the
    // 0x8 bit can be set without one.
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { has = instance->protection_password != nullptr; });
    return has;
  }
};

TEST_F(PasswordDialogs, DifferentPasswordsAreRefusedAndEqualOnesProtect) {
  int boxes_after_mismatch = 0;
  bool stayed = false;
  Script() = [&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), u"Enforce Protection");
    Type(dialog, qd::kPasswordField, u"abc");
    // The same letters in another case must be refused, so the comparison of the two fields is
    // case-sensitive.
    Type(dialog, qd::kPasswordConfirmField, u"ABC");
    Click(dialog, IDOK);
    // Taken between the two OK clicks, so it counts the refusal alone and not anything the
    // accepted attempt might show.
    boxes_after_mismatch = static_cast<int>(QdTestMessageBoxCount());
    stayed = IsWindow(dialog) != FALSE;
    Type(dialog, qd::kPasswordConfirmField, u"abc");
    Click(dialog, IDOK);
  };
  EXPECT_EQ(Send(QDM_SETPROTECTION, kProtectAsking, 0), 1);
  EXPECT_EQ(boxes_after_mismatch, 1);
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()),
            u"The new password and the confirmed password are not identical.");
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(IsProtectedByBits());
  EXPECT_TRUE(HasPassword());

  // The confirm dialog: a wrong password keeps it open, the right one lifts protection.
  QdTestResetMessageBoxes();
  Script() = [&](HWND dialog) {
    EXPECT_EQ(TextOf(dialog), u"Unprotect Document");
    Type(dialog, qd::kPasswordField, u"abd");
    Click(dialog, IDOK);
    stayed = IsWindow(dialog) != FALSE;
    EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"The entered password is wrong.");
    // The wrong password leaves the dialog open, so the script has to cancel it or the Send below
    // would not return.
    Click(dialog, IDCANCEL);
  };
  EXPECT_EQ(Send(QDM_SETPROTECTION, kLift, 0), 0);
  EXPECT_TRUE(stayed);
  EXPECT_TRUE(IsProtectedByBits()) << "Cancel keeps protection";
  Script() = [&](HWND dialog) {
    Type(dialog, qd::kPasswordField, u"abc");
    Click(dialog, IDOK);
  };
  EXPECT_EQ(Send(QDM_SETPROTECTION, kLift, 0), 1);
  EXPECT_FALSE(IsProtectedByBits());
}

TEST_F(PasswordDialogs, TwoEmptyFieldsProtectWithoutAPassword) {
  // Two empty texts are equal and pass the comparison, so one click on OK is enough.
  Script() = [](HWND dialog) { Click(dialog, IDOK); };
  EXPECT_EQ(Send(QDM_SETPROTECTION, kProtectAsking, 0), 1);
  EXPECT_TRUE(IsProtectedByBits());
  EXPECT_FALSE(HasPassword());
}

struct Protection {
  int count = 0;
  WPARAM flags = 0;
  std::u16string password;
};

// The spy is a plain function that captures nothing, so it shares this record with the tests,
// which reset it before each watched click.
Protection& Sent() {
  static Protection sent;
  return sent;
}

void WatchProtection(HWND, UINT message, WPARAM wparam, LPARAM lparam, void*) {
  if (message != QDM_SETPROTECTION) return;
  ++Sent().count;
  Sent().flags = wparam;
  // The text is copied during the message, so the checks do not depend on the sender's buffer. The
  // marker tells a zero lparam from an empty string.
  Sent().password = lparam != 0 ? std::u16string(reinterpret_cast<const WCHAR*>(lparam)) : u"(none)";
}

TEST_F(PasswordDialogs, HostedDialogsApplyThemselvesAndFreeTheirRecords) {
  // Counted before the first dialog opens. Protecting allocates the kept password and lifting
  // frees it, so the count can match again only after the whole round trip.
  const UINT blocks = QdTestCountGlobalBlocks();
  qd::NewPasswordDialogValues values{};
  WithInstance(editor_, [&](qd::CEditorInstance* instance) { qd::FillDialogHeader(editor_, instance, true, 0, &values.header); });
  auto dialog = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_NEWPASSWORD, 0, &values));
  ASSERT_TRUE(IsWindow(dialog));
  Type(dialog, qd::kPasswordField, u"key");
  Type(dialog, qd::kPasswordConfirmField, u"key");
  Sent() = {};
  QdTestSetMessageSpy(WatchProtection, nullptr);
  Click(dialog, IDOK);
  QdTestSetMessageSpy(nullptr, nullptr);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Sent().count, 1);
  EXPECT_EQ(Sent().flags, 0x0018u);
  EXPECT_EQ(Sent().password, u"key");
  EXPECT_TRUE(IsProtectedByBits());
  EXPECT_EQ(Held(values.password[0]), 0) << "the caller's record is not the hosted one";

  qd::ConfirmPasswordDialogValues confirm{};
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    qd::FillDialogHeader(editor_, instance, true, 0, &confirm.header);
    confirm.permissions = instance->allowed_operations;
    // The kept password in its kept form, copied as the protection road copies it.
    const HGLOBAL held = instance->protection_password;
    const SIZE_T size = GlobalSize(held);
    HGLOBAL copy = GlobalAlloc(GMEM_FIXED, size);
    // A GMEM_FIXED handle is itself the address, so the copy is written without a lock, while the
    // held block is locked for reading.
    std::memcpy(copy, GlobalLock(held), size);
    GlobalUnlock(held);
    confirm.password = copy;
  });
  dialog = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_CONFIRMPASSWORD, 0, &confirm));
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(Held(confirm.password), nullptr) << "the dialog owns the copy";
  Type(dialog, qd::kPasswordField, u"key");
  Sent() = {};
  QdTestSetMessageSpy(WatchProtection, nullptr);
  Click(dialog, IDOK);
  QdTestSetMessageSpy(nullptr, nullptr);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Sent().count, 1);
  EXPECT_EQ(Sent().flags, 0x8000u);
  // The dialog passes on the typed text, not the kept form, so that the control can repeat the
  // check before it lifts protection.
  EXPECT_EQ(Sent().password, u"key");
  EXPECT_FALSE(IsProtectedByBits()) << "checked again and lifted";
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks) << "records and the kept copy are freed";
}

TEST_F(PasswordDialogs, AHostedCancelSendsNothingAndAnEmptyPasswordProtectsPlainly) {
  qd::NewPasswordDialogValues values{};
  WithInstance(editor_, [&](qd::CEditorInstance* instance) { qd::FillDialogHeader(editor_, instance, true, 0, &values.header); });
  // Cancel runs first so that Sent() still holds the OK round after the loop. Both rounds open
  // from the same caller's record.
  for (const bool ok : {false, true}) {
    auto dialog = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_NEWPASSWORD, 0, &values));
    ASSERT_TRUE(IsWindow(dialog));
    Sent() = {};
    QdTestSetMessageSpy(WatchProtection, nullptr);
    Click(dialog, ok ? IDOK : IDCANCEL);
    QdTestSetMessageSpy(nullptr, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(Sent().count, ok ? 1 : 0);
  }
  // An empty password asks for none: the control would otherwise open the dialog again.
  EXPECT_EQ(Sent().flags, 0x0008u);
  EXPECT_TRUE(IsProtectedByBits());
  EXPECT_FALSE(HasPassword());
}

}  // namespace
}  // namespace dialogtest
