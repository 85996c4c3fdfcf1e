// The dialog manager: dialogs from templates, DefDlgProcW and DWLP_MSGRESULT, the modal loop
// with its test script, and IsDialogMessageW's Tab (into DS_CONTROL pages), groups, Enter,
// Escape and mnemonics.
#include <functional>
#include <vector>

#include "qdwin/controls.h"
#include "support/dialog_template_builder.h"
#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

// A single DialogLog links the tests to dialogs running inside the dialog manager. TestDialogProc
// appends each WM_COMMAND to it and takes its DWLP_MSGRESULT value from it, and RunScript calls
// the script a test stored there. The Dialogs fixture resets the log and installs the script hook
// before a test, then undoes both afterwards. Tests fill in answer or script first, then send
// messages or open a modal dialog, and read the commands or the dialog's result.
struct DialogLog {
  std::vector<std::pair<UINT, WPARAM>> commands;
  LRESULT answer = 0;  // what the procedure puts into DWLP_MSGRESULT for WM_USER + 100
  std::function<void(HWND)> script;
};

DialogLog& Dlg() {
  static DialogLog log;
  return log;
}

// TRUE means the message was handled here; FALSE leaves it to DefDlgProcW, which is how
// DM_GETDEFID gets its answer.
INT_PTR CALLBACK TestDialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      return TRUE;
    case WM_COMMAND:
      Dlg().commands.push_back({message, wparam});
      // The results 7 and 3 differ from IDOK (1) and IDCANCEL (2), so a caller that sees them
      // knows that this branch ended the dialog, not a default one.
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(dialog, LOWORD(wparam) == IDOK ? 7 : 3);
      return TRUE;
    case WM_USER + 100:
      // The return value of a dialog procedure only says "handled", so the real answer has to be
      // stored before returning TRUE.
      SetWindowLongPtrW(dialog, DWLP_MSGRESULT, Dlg().answer);
      return TRUE;
    default:
      return FALSE;
  }
}

// An empty script does nothing and leaves the dialog open; calling an empty std::function would
// throw.
void RunScript(HWND dialog, void*) {
  if (Dlg().script) Dlg().script(dialog);
}

class Dialogs : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    Dlg() = DialogLog{};
    QdTestSetDialogScript(RunScript, nullptr);
  }
  void TearDown() override {
    QdTestSetDialogScript(nullptr, nullptr);
    // Scripts may capture a test's locals by reference, so none may outlive the test; the hook is
    // removed first, so that nothing can call one meanwhile.
    Dlg() = DialogLog{};
    UserTest::TearDown();
  }
  // A dialog of a group of two radio buttons, an edit, a page with a check box, OK and Cancel.
  static const DLGTEMPLATE* Form(TemplateBuilder& t) {
    // WS_GROUP on 11 and again on 20 bounds the radio group to 11 and 12. Item order matters too:
    // the label comes right before the edit, because its mnemonic goes to the control after it.
    t.Item(11, u"Button", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, 5, 5, 60, 10, u"&One")
        .Item(12, u"Button", BS_AUTORADIOBUTTON, 5, 17, 60, 10, u"&Two")
        .Item(20, u"Static", SS_LEFT | WS_GROUP, 5, 30, 30, 8, u"&Name:")
        .Item(21, u"Edit", WS_TABSTOP | WS_BORDER, 40, 30, 60, 12)
        .Item(IDOK, u"Button", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 5, 80, 40, 14, u"OK")
        .Item(IDCANCEL, u"Button", BS_PUSHBUTTON | WS_TABSTOP, 50, 80, 40, 14, u"Cancel");
    return t.Get();
  }
};

TEST_F(Dialogs, TemplatesMakeControlsInDialogUnits) {
  TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 100, u"Form");
  HWND dialog = CreateDialogIndirectParamW(nullptr, Form(t), nullptr, TestDialogProc, 1234);
  ASSERT_NE(dialog, nullptr);
  created_.push_back(dialog);
  WCHAR name[16];
  GetClassNameW(dialog, name, 16);
  EXPECT_EQ(std::u16string(name), u"#32770");
  EXPECT_EQ(GetWindowLongPtrW(dialog, DWLP_USER), 1234) << "WM_INITDIALOG got the parameter";
  // This rectangle is 100 units wide and 12 high, like the edit's height. A width of 100 units is
  // 25 times the horizontal base unit, with no rounding, so the check below scales the edit's x of
  // 40 units exactly to 10 base units.
  RECT units{5, 30, 105, 42};
  MapDialogRect(dialog, &units);
  RECT edit;
  GetWindowRect(GetDlgItem(dialog, 21), &edit);
  POINT corner{edit.left, edit.top};
  // GetWindowRect answers in screen coordinates, while template positions count from the dialog's
  // client area.
  ScreenToClient(dialog, &corner);
  EXPECT_EQ(corner.x, MulDiv(40, units.right - units.left, 100));
  EXPECT_EQ(edit.bottom - edit.top, units.bottom - units.top);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 11)) << "TRUE from WM_INITDIALOG focuses the first tab stop";
  EXPECT_NE(SendMessageW(dialog, WM_GETFONT, 0, 0), 0);
  Dlg().answer = 42;
  EXPECT_EQ(SendMessageW(dialog, WM_USER + 100, 0, 0), 42) << "a handled message answers DWLP_MSGRESULT";
  // The low word is the default button's id, taken from BS_DEFPUSHBUTTON, and the high word flags
  // that there is one.
  EXPECT_EQ(SendMessageW(dialog, DM_GETDEFID, 0, 0), MAKELONG(IDOK, DC_HASDEFID));
}

TEST_F(Dialogs, ModalLoopRunsTheScriptAndCancelsWhatIsLeftOpen) {
  TemplateBuilder t(WS_POPUP | WS_CAPTION, 200, 100, u"Form");
  const DLGTEMPLATE* form = Form(t);
  HWND owner = TopLevel();
  // Starts false, so the check after the dialog also fails if the script never ran.
  bool owner_disabled = false;
  // Runs while DialogBoxIndirectParamW has not yet returned, the only time the disabled owner can
  // be observed. The template lacks WS_VISIBLE, so the modal call itself must show the dialog.
  Dlg().script = [&](HWND dialog) {
    owner_disabled = !IsWindowEnabled(owner);
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_EQ(GetActiveWindow(), dialog);
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, form, owner, TestDialogProc, 0), 7);
  EXPECT_TRUE(owner_disabled) << "the owner is disabled while the dialog runs";
  EXPECT_TRUE(IsWindowEnabled(owner));
  Dlg().script = nullptr;
  // With no script to run, the 3 can only come from the IDCANCEL branch of TestDialogProc.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, form, owner, TestDialogProc, 0), 3) << "left open: cancelled";
  QdTestSetDialogScript(nullptr, nullptr);
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, form, owner, TestDialogProc, 0), 3) << "no script: cancelled";
  // A null template makes no dialog, and -1 cannot be mistaken for the procedure's 7 or 3.
  EXPECT_EQ(DialogBoxIndirectParamW(nullptr, nullptr, owner, TestDialogProc, 0), -1);
}

TEST_F(Dialogs, KeysMoveThroughGroupsAndPressButtons) {
  TemplateBuilder t(WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 100, u"Form");
  HWND dialog = CreateDialogIndirectParamW(nullptr, Form(t), nullptr, TestDialogProc, 0);
  created_.push_back(dialog);
  // Hands a message straight to IsDialogMessageW, addressed to whatever has the focus at that
  // moment. For WM_KEYDOWN the first argument is a virtual key, for WM_CHAR and WM_SYSCHAR a
  // character.
  auto key = [&](UINT vk, UINT message = WM_KEYDOWN) {
    MSG msg{GetFocus(), message, vk, 1, 0, {0, 0}, 0};
    return IsDialogMessageW(dialog, &msg);
  };
  HWND one = GetDlgItem(dialog, 11), two = GetDlgItem(dialog, 12), edit = GetDlgItem(dialog, 21);
  SetFocus(one);
  key(VK_DOWN);
  EXPECT_EQ(GetFocus(), two) << "an arrow moves inside the group";
  EXPECT_EQ(SendMessageW(two, BM_GETCHECK, 0, 0), BST_CHECKED) << "and checks the radio button it reaches";
  key(VK_TAB);
  EXPECT_EQ(GetFocus(), edit) << "Tab skips the non-tab-stop radio button and the label";
  key(VK_TAB);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
  // Emptied so that the count below covers only what Escape causes.
  Dlg().commands.clear();
  key(VK_ESCAPE);
  ASSERT_EQ(Dlg().commands.size(), 1u);
  EXPECT_EQ(LOWORD(Dlg().commands[0].second), IDCANCEL);
  // Enter on a focused push button would press that button; from the edit it has to fall back to
  // the default one.
  SetFocus(edit);
  Dlg().commands.clear();
  key(VK_RETURN);
  ASSERT_EQ(Dlg().commands.size(), 1u);
  EXPECT_EQ(LOWORD(Dlg().commands[0].second), IDOK) << "Enter presses the default button";
  key(u'N', WM_SYSCHAR);
  EXPECT_EQ(GetFocus(), edit) << "a label's mnemonic focuses the control after it";
  // The lower-case o matches "&One": mnemonics ignore case. Two was checked by the arrow key
  // earlier, so its cleared state below shows that the group allows one choice.
  key(u'o', WM_SYSCHAR);
  EXPECT_EQ(GetFocus(), one);
  EXPECT_EQ(SendMessageW(one, BM_GETCHECK, 0, 0), BST_CHECKED) << "a button's mnemonic presses it";
  EXPECT_EQ(SendMessageW(two, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SetFocus(edit);
  // The letter would match "&Two", but without Alt it arrives as WM_CHAR and belongs to the edit.
  key(u't', WM_CHAR);
  EXPECT_EQ(GetFocus(), edit) << "an edit wants its characters: no mnemonic";
}

TEST_F(Dialogs, TabGoesIntoControlParentPages) {
  TemplateBuilder host_template(WS_POPUP | WS_CAPTION | WS_VISIBLE, 200, 120, u"Host");
  host_template.Item(1, u"Button", BS_PUSHBUTTON | WS_TABSTOP, 5, 100, 40, 14, u"OK");
  HWND host = CreateDialogIndirectParamW(nullptr, host_template.Get(), nullptr, TestDialogProc, 0);
  created_.push_back(host);
  TemplateBuilder page_template(WS_CHILD | WS_VISIBLE | DS_CONTROL, 150, 60);
  page_template.Item(31, u"Edit", WS_TABSTOP, 5, 5, 60, 12).Item(32, u"Button", BS_AUTOCHECKBOX | WS_TABSTOP, 5, 20,
                                                                    60, 10, u"&Box");
  HWND page = CreateDialogIndirectParamW(nullptr, page_template.Get(), host, TestDialogProc, 0);
  ASSERT_NE(page, nullptr);
  // The test never passes this style; DS_CONTROL brings it. Tab enters a child window's controls
  // only if the child has it.
  EXPECT_NE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_CONTROLPARENT, 0);
  HWND ok = GetDlgItem(host, 1);
  SetFocus(ok);
  // One message is reused for three Tabs, so its hwnd must be set to the new focus before each
  // later call. The dialog passed stays the host, even when the focus is inside the page.
  MSG tab{ok, WM_KEYDOWN, VK_TAB, 1, 0, {0, 0}, 0};
  IsDialogMessageW(host, &tab);
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 31)) << "into the page";
  tab.hwnd = GetFocus();
  IsDialogMessageW(host, &tab);
  EXPECT_EQ(GetFocus(), GetDlgItem(page, 32));
  tab.hwnd = GetFocus();
  IsDialogMessageW(host, &tab);
  EXPECT_EQ(GetFocus(), ok) << "and out again";
  // The focus is back on the host's button, so the mnemonic must be searched for inside the page
  // as well.
  MSG alt{ok, WM_SYSCHAR, u'b', 1, 0, {0, 0}, 0};
  IsDialogMessageW(host, &alt);
  EXPECT_EQ(SendMessageW(GetDlgItem(page, 32), BM_GETCHECK, 0, 0), BST_CHECKED) << "a page's mnemonic";
}

}  // namespace
}  // namespace qdtest
