// The find and replace dialog on a structure of its own: what makes it refuse to run, the
// flags it clears and sends, the texts it writes into the buffers, the buttons' enabling,
// the one closing event, and the editor's road that opens and places it.
#include <cstring>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/find_replace_dialog.h"
#include "dialogs/open_dialog.h"
#include "qd34.h"

namespace dialogtest {
namespace {

// Drives the modeless find and replace dialog and records the events it sends. Open fills the
// header, installs WatchEvents as the message spy and opens the dialog on fields_, a structure
// owned by the fixture together with its text buffers. The dialog writes its flags and texts back
// into that structure, and the spy keeps a copy of the flags from each event. The list of events
// is shared by the tests, so it is emptied before each one.
struct Event {
  uint32_t flags;
};

std::vector<Event>& Events() {
  static std::vector<Event> events;
  return events;
}

// Copies the flags on arrival, because lparam points to the caller's one structure, whose flags
// differ at the next event.
void WatchEvents(HWND, UINT message, WPARAM, LPARAM lparam, void*) {
  if (message == QDM_FINDREPLACEEVENT) Events().push_back({reinterpret_cast<qd::FindReplaceFields*>(lparam)->flags});
}

class FindReplaceDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    owner_ = CreateWindowExW(0, u"Static", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    fields_.size = sizeof(fields_);
    fields_.owner = owner_;
    fields_.find_what = find_;
    // A size in bytes, not characters: eight WCHARs are 16.
    fields_.find_what_bytes = sizeof(find_);
    Events().clear();
  }
  void TearDown() override {
    // Removed first, so nothing sent while the owner goes down is recorded.
    QdTestSetMessageSpy(nullptr, nullptr);
    DestroyWindow(owner_);
    DialogTest::TearDown();
  }
  // Without this call replace_with stays null and the dialog opens for finding only.
  void WithReplace() {
    fields_.replace_with = replace_;
    fields_.replace_with_bytes = sizeof(replace_);
  }
  // The modeless dialog's window comes back as OpenDialog's result, null when it refuses to run.
  // The spy is in place before the call so that an event sent during a failed creation is noticed.
  HWND Open() {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { qd::FillDialogHeader(editor_, instance, true, 0, &values_.header); });
    values_.record = &fields_;
    QdTestSetMessageSpy(WatchEvents, nullptr);
    return reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_FINDREPLACE, 0, &values_));
  }
  // BM_CLICK makes the button act as if clicked, so a check box changes its state before its
  // parent hears of it.
  static void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  static void Type(HWND dialog, int id, const char16_t* text) { SetDlgItemTextW(dialog, id, text); }
  int Terms() const {
    int n = 0;
    for (const Event& e : Events()) n += (e.flags & qd::FR_DIALOGTERM) != 0;
    return n;
  }

  HWND owner_ = nullptr;
  WCHAR find_[8] = {};
  WCHAR replace_[8] = {};
  qd::FindReplaceFields fields_{};
  qd::FindReplaceDialogValues values_{};
};

TEST_F(FindReplaceDialog, ABadStructureMakesNoWindowAndNoEvent) {
  // Two bytes hold a terminator and no text. Each fault is put right before the next, so each
  // refusal has a single cause.
  fields_.find_what_bytes = 2;
  EXPECT_EQ(Open(), nullptr);
  fields_.find_what_bytes = sizeof(find_);
  fields_.owner = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
  EXPECT_EQ(Open(), nullptr);
  fields_.owner = owner_;
  fields_.find_what = nullptr;
  EXPECT_EQ(Open(), nullptr);
  EXPECT_TRUE(Events().empty());
  // Calls OpenDialog directly, because Open would fill the header for a modeless dialog again.
  values_.header.hosted = 0;
  values_.record = &fields_;
  EXPECT_EQ(qd::OpenDialog(nullptr, qd::QDDLG_FINDREPLACE, 0, &values_), qd::kDialogFailed) << "modeless only";
}

TEST_F(FindReplaceDialog, AShortReplaceBufferMakesAFindDialog) {
  WithReplace();
  // One byte cannot hold even a terminator. The dialog answers by clearing both replace members in
  // the caller's structure.
  fields_.replace_with_bytes = 1;
  // The count of 3 takes the terminator along.
  std::copy_n(u"ab", 3, find_);
  HWND dialog = Open();
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(fields_.replace_with, nullptr);
  EXPECT_EQ(fields_.replace_with_bytes, 0);
  EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kFindText)), u"ab");
  DestroyWindow(dialog);
}

TEST_F(FindReplaceDialog, ButtonsSendTheirEventsWithTheOptionsOfTheBoxes) {
  WithReplace();
  std::copy_n(u"ab", 3, find_);
  // The 0x2380 bits are set on purpose: opening has to clear them and keep the rest.
  fields_.flags = 0x2380 | qd::FR_DOWN | qd::FR_MATCHCASE | qd::kFindAreaFootnotes;
  HWND dialog = Open();
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(fields_.flags & 0x2380u, 0u);
  EXPECT_EQ(IsDlgButtonChecked(dialog, qd::kFindMatchCase), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, qd::kFindSearchUp), static_cast<UINT>(BST_UNCHECKED));
  EXPECT_EQ(IsDlgButtonChecked(dialog, qd::kFindFootnotes), static_cast<UINT>(BST_CHECKED));
  // Setting an edit's text notifies the dialog, so the buffer is current before a button is
  // pressed.
  Type(dialog, qd::kReplaceText, u"xyz");
  EXPECT_EQ(std::u16string(replace_), u"xyz");
  Click(dialog, IDOK);
  Click(dialog, qd::kFindFootnotes);  // unchecked now
  Click(dialog, qd::kFindReplaceOne);
  Click(dialog, qd::kFindSearchUp);
  Click(dialog, qd::kFindReplaceAll);
  // Only the three action buttons send events; the two check boxes just change what the next event
  // carries. The second event has lost the footnotes bit and the third has also lost FR_DOWN.
  ASSERT_EQ(Events().size(), 3u);
  EXPECT_EQ(Events()[0].flags, qd::FR_FINDNEXT | qd::FR_DOWN | qd::FR_MATCHCASE | qd::kFindAreaFootnotes);
  EXPECT_EQ(Events()[1].flags, qd::FR_REPLACE | qd::FR_DOWN | qd::FR_MATCHCASE);
  EXPECT_EQ(Events()[2].flags, qd::FR_REPLACEALL | qd::FR_MATCHCASE);
  DestroyWindow(dialog);
}

TEST_F(FindReplaceDialog, TheFindTextEnablesTheButtonsAndStaysTerminated) {
  WithReplace();
  HWND dialog = Open();
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_FALSE(Enabled(dialog, IDOK));
  EXPECT_FALSE(Enabled(dialog, qd::kFindReplaceAll));
  Type(dialog, qd::kFindText, u"a");
  EXPECT_TRUE(Enabled(dialog, IDOK));
  EXPECT_TRUE(Enabled(dialog, qd::kFindReplaceOne));
  // Eight characters of buffer: at most seven and the terminator.
  std::memset(find_, 0x41, sizeof(find_));
  // The buffer was just filled with nonzero bytes, so a zero at index 7 must come from the dialog.
  // Lifting the edit's limit leaves the shortening of ten characters to seven to the copying step.
  SendDlgItemMessageW(dialog, qd::kFindText, EM_SETLIMITTEXT, 0, 0);
  Type(dialog, qd::kFindText, u"abcdefghij");
  EXPECT_EQ(find_[7], 0);
  EXPECT_EQ(std::u16string(find_), u"abcdefg");
  Type(dialog, qd::kFindText, u"");
  EXPECT_FALSE(Enabled(dialog, IDOK));
  EXPECT_FALSE(Enabled(dialog, qd::kFindReplaceOne));
  DestroyWindow(dialog);
}

TEST_F(FindReplaceDialog, EveryWayOfClosingSendsOneTerm) {
  std::copy_n(u"ab", 3, find_);
  for (int way = 0; way < 3; ++way) {
    Events().clear();
    HWND dialog = Open();
    ASSERT_TRUE(IsWindow(dialog));
    if (way == 0) Click(dialog, IDCANCEL);
    else if (way == 1) SendMessageW(dialog, WM_CLOSE, 0, 0);
    else DestroyWindow(dialog);
    EXPECT_FALSE(IsWindow(dialog)) << way;
    EXPECT_EQ(Terms(), 1) << way;
    ASSERT_EQ(Events().size(), 1u);
    // Of the low seven bits only FR_DIALOGTERM may be set, so no search action goes out with the
    // closing.
    EXPECT_EQ(Events()[0].flags & 0x7Fu, qd::FR_DIALOGTERM);
  }
}

TEST_F(FindReplaceDialog, TheEditorOpensBesideItselfAndFindsWithTheDialog) {
  QdTestSetMessageSpy(nullptr, nullptr);
  ShowWindow(editor_, SW_SHOW);
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"one two one"));
  // Selects "one", which the dialog then offers as the text to find.
  SendMessageW(editor_, EM_SETSEL, 0, 3);
  auto dialog = reinterpret_cast<HWND>(Send(QDM_REPLACEDIALOG, 0, 0));
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kFindText)), u"one") << "the selection";
  EXPECT_TRUE(IsWindowVisible(dialog));
  RECT r{};
  GetWindowRect(dialog, &r);
  EXPECT_GT(r.left, -2000) << "placed beside the owner";
  Type(dialog, qd::kReplaceText, u"1");
  Click(dialog, qd::kFindReplaceAll);
  WCHAR text[32] = {};
  GetWindowTextW(editor_, text, 32);
  EXPECT_EQ(std::u16string(text), u"1 two 1");
  // A second request while the dialog is open creates no other window.
  EXPECT_EQ(reinterpret_cast<HWND>(Send(QDM_REPLACEDIALOG, 0, 0)), dialog) << "the open dialog again";
  Click(dialog, IDCANCEL);
  EXPECT_FALSE(IsWindow(dialog));
}

}  // namespace
}  // namespace dialogtest
