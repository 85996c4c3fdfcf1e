// QDM_OBJECTATTRIBUTESDIALOG opens the object attributes dialog: modal it answers 2 after OK
// and applies the record, 1 after Cancel; hosted it answers the dialog, whose OK applies the
// record through QDM_APPLYOBJECTDIALOG.
#include <gtest/gtest.h>

#include "dialogs/tabbed_dialog.h"
#include "objects_fixture.h"
#include "qdwin/test.h"

namespace objects_test {
namespace {

// A script plays the user: when a dialog opens, RunScript passes its window to the function the
// test stored in Script, which edits the size page and presses OK or Cancel. A modal call returns
// only after the dialog has closed, so the script has to be stored before the message is sent. The
// hosted test stores none and works on the returned window itself. Movable then reads the object's
// flags to tell whether the change was applied.
constexpr int kMovable = 49;

// The dialog hook is a plain function and cannot capture anything, so the test's lambda reaches it
// through this shared static.
std::function<void(HWND)>& Script() {
  static std::function<void(HWND)> script;
  return script;
}

void RunScript(HWND dialog, void*) {
  if (Script()) Script()(dialog);
}

class ObjectAttributesOpener : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    QdTestSetDialogScript(RunScript, nullptr);
  }
  void TearDown() override {
    QdTestSetDialogScript(nullptr, nullptr);
    // The static outlives the fixture, so it is emptied here to keep one test's script from
    // running in the next.
    Script() = nullptr;
    ObjectsTest::TearDown();
  }
  static void ShowTab(HWND host, int index) {
    HWND tabs = GetDlgItem(host, qd::kTabControlId);
    RECT r{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    SendMessageW(tabs, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // Unchecks "Moveable with the mouse" on the size page.
  static void MakeImmovable(HWND host) {
    ShowTab(host, 1);
    // Fetched after the tab click, so that it is the window of the page just shown.
    HWND page = qd::DescriptorOfPage(host)->page_window;
    ASSERT_NE(page, nullptr);
    CheckDlgButton(page, kMovable, BST_UNCHECKED);
  }
  bool Movable(uint16_t id) {
    ObjectInsertRequest r{};
    r.version = 3405;
    EXPECT_EQ(Send(QDM_GETOBJECTATTRIBUTESEX, id, reinterpret_cast<LPARAM>(&r)), 1);
    // Bit 0x100 means the object is fixed, so movable is the bit being clear.
    return (r.flags & 0x100) == 0;
  }
};

TEST_F(ObjectAttributesOpener, ModalOkAppliesAndCancelKeeps) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)));
  ASSERT_NE(id, 0);
  Script() = [](HWND host) {
    MakeImmovable(host);
    SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(Send(QDM_OBJECTATTRIBUTESDIALOG, id, 0), 1);
  EXPECT_TRUE(Movable(id));
  Script() = [](HWND host) {
    MakeImmovable(host);
    SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
  };
  EXPECT_EQ(Send(QDM_OBJECTATTRIBUTESDIALOG, id, 0), 2);
  EXPECT_FALSE(Movable(id));
}

TEST_F(ObjectAttributesOpener, TheDialogsOkIsOneUndoStepCancelNone) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)));
  ASSERT_NE(id, 0);
  // Drops any step the insertion recorded, so the undo kinds read below belong to the dialog
  // alone.
  Send(QDM_CLEARUNDO, 0, 0);
  Script() = [](HWND host) { SendMessageW(host, WM_COMMAND, IDCANCEL, 0); };
  EXPECT_EQ(Send(QDM_OBJECTATTRIBUTESDIALOG, id, 0), 1);
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0), 0) << "a cancelled dialog leaves no step";
  Script() = [](HWND host) {
    MakeImmovable(host);
    SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
  };
  EXPECT_EQ(Send(QDM_OBJECTATTRIBUTESDIALOG, id, 0), 2);
  ASSERT_FALSE(Movable(id));
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 52) << "a barcode changed";
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_TRUE(Movable(id));
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  EXPECT_FALSE(Movable(id)) << "the redo applies the dialog's record again";
}

TEST_F(ObjectAttributesOpener, HostedOkAppliesThroughTheApplyMessage) {
  const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500)));
  ASSERT_NE(id, 0);
  // The 1 in the high word asks for the hosted form, which returns the dialog's window while it is
  // still open.
  auto host = reinterpret_cast<HWND>(Send(QDM_OBJECTATTRIBUTESDIALOG, MAKEWPARAM(id, 1), 0));
  ASSERT_TRUE(IsWindow(host));
  MakeImmovable(host);
  SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
  EXPECT_FALSE(IsWindow(host));
  EXPECT_FALSE(Movable(id));
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1) << "recorded by the apply message";
  EXPECT_TRUE(Movable(id));
}

}  // namespace
}  // namespace objects_test
