// The table of contents dialog: the level lists, the page number boxes and the leader list,
// what OK stores, and the records a hosted dialog sends for a new and an edited table.
#include <string>

#include "dialog_test_support.h"
#include "dialogs/open_dialog.h"
#include "core/record_initializers.h"
#include "dialogs/toc_dialog.h"
#include "format/paragraph_attributes.h"
#include "qd34.h"

namespace dialogtest {
namespace {

// What the owner window received: a count for each of the two messages and the last record of
// each. insert_answer runs the other way: the test sets it and the window returns it.
struct OwnerSeen {
  int insert = 0;
  int range = 0;
  TocSettings settings{};
  RangeFieldInfo info{};
  std::u16string title;
  LRESULT insert_answer = 0;
};

// A window procedure has no access to the fixture, so the record is a static that both reach. It
// outlives each test, which is why SetUp clears it.
OwnerSeen& Owner() {
  static OwnerSeen seen;
  return seen;
}

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == QDM_INSERTTOC) {
    ++Owner().insert;
    // A plain copy keeps only the pointers inside the record. The title's text is therefore copied
    // as well while the message is being handled, as the sender may free it afterwards; "(none)"
    // marks a null pointer.
    Owner().settings = *reinterpret_cast<const TocSettings*>(lparam);
    Owner().title = Owner().settings.title != nullptr ? Owner().settings.title : u"(none)";
    return Owner().insert_answer;
  }
  if (message == QDM_SETRANGEFIELD) {
    ++Owner().range;
    Owner().info = *reinterpret_cast<const RangeFieldInfo*>(lparam);
    // In this record the title travels in the field named second, not in name.
    Owner().title = Owner().info.second != nullptr ? Owner().info.second : u"(none)";
    return 1;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Run opens the dialog modally and results come back in values_. Hosted opens it for owner_, and
// results arrive as messages that OwnerProc records.
class TocDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    QdTestResetMessageBoxes();
    WNDCLASSW type{};
    type.lpfnWndProc = OwnerProc;
    type.lpszClassName = u"TocTestOwner";
    // The class stays registered for the life of the process, so in later tests of the same run
    // this call fails and the existing class serves.
    RegisterClassW(&type);
    owner_ = CreateWindowExW(0, u"TocTestOwner", u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    Owner() = {};
    values_.first_level = 1;
    values_.last_level = 3;
    values_.leader = 1;
    values_.options = qd::kTocPageNumberOption | qd::kTocRightAlignOption;
    // Must be a BSTR: TearDown releases it with SysFreeString, whether it is still this string or
    // one the dialog stored on OK.
    values_.title = SysAllocString(u"Contents");
  }
  void TearDown() override {
    // After a hosted dialog has taken the title this is null, which SysFreeString accepts.
    SysFreeString(values_.title);
    DestroyWindow(owner_);
    DialogTest::TearDown();
  }
  LRESULT Run(const std::function<void(HWND)>& script) {
    Script() = script;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { qd::FillDialogHeader(editor_, instance, false, 0, &values_.header); });
    return qd::OpenDialog(nullptr, qd::QDDLG_TOCINSERT, 0, &values_);
  }
  // Differs from Run in two arguments, the owner window and the hosted flag. The call returns
  // while the dialog is still open, so the test has to close it.
  HWND Hosted() {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { qd::FillDialogHeader(owner_, instance, true, 0, &values_.header); });
    return reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_TOCINSERT, 0, &values_));
  }
  // BM_CLICK acts on the button itself: an automatic check box flips its mark and then notifies
  // the dialog, so no separate toggle helper is needed here.
  static void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  static int Count(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0)); }
  static std::u16string Item(HWND dialog, int id, int i) {
    WCHAR text[64] = {};
    SendDlgItemMessageW(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }
  HWND owner_ = nullptr;
  qd::TocDialogValues values_{};
};

TEST_F(TocDialog, ListsTheLevelsAndStoresAFirstLevelAboveTheLast) {
  EXPECT_EQ(Run([](HWND dialog) {
              EXPECT_EQ(Count(dialog, qd::kTocFirstLevel), 10);
              EXPECT_EQ(Item(dialog, qd::kTocFirstLevel, 0), u"Level 1");
              EXPECT_EQ(Item(dialog, qd::kTocLastLevel, 9), u"Level 10");
              EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kTocLastLevel)), u"Level 3");
              EXPECT_EQ(Count(dialog, qd::kTocLeader), 5);
              EXPECT_TRUE(Enabled(dialog, qd::kTocLeader));
              // CB_SETCURSEL sends no notification, so the dialog has to read the lists when OK is
              // clicked.
              SendDlgItemMessageW(dialog, qd::kTocFirstLevel, CB_SETCURSEL, 6, 0);
              SendDlgItemMessageW(dialog, qd::kTocLeader, CB_SETCURSEL, 4, 0);
              SetDlgItemTextW(dialog, qd::kTocTitle, u"Inhalt");
              Click(dialog, qd::kTocHyperlinks);
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  // Levels are stored as index plus one, so index 6 becomes level 7, while the leader is stored as
  // the index itself. The hyperlink box adds 1 to the options: 6 becomes 7.
  EXPECT_EQ(Held(values_.first_level), 7);
  EXPECT_EQ(Held(values_.last_level), 3) << "accepted as it is";
  EXPECT_EQ(Held(values_.leader), 4);
  EXPECT_EQ(Held(values_.options), 7);
  EXPECT_EQ(std::u16string(values_.title), u"Inhalt");
}

TEST_F(TocDialog, ClearingPageNumbersDisablesAlignmentAndLeader) {
  EXPECT_EQ(Run([](HWND dialog) {
              Click(dialog, qd::kTocPageNumbers);
              EXPECT_FALSE(Enabled(dialog, qd::kTocRightAligned));
              EXPECT_FALSE(Enabled(dialog, qd::kTocLeader));
              // A message can still move the selection of a disabled list. That makes the check
              // below meaningful: the list now shows 3, yet the stored leader remains 1.
              SendDlgItemMessageW(dialog, qd::kTocLeader, CB_SETCURSEL, 3, 0);
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  // Only the page number box was cleared, but the alignment bit goes with it, since a disabled box
  // counts as not chosen.
  EXPECT_EQ(Held(values_.options) & (qd::kTocPageNumberOption | qd::kTocRightAlignOption), 0);
  EXPECT_EQ(Held(values_.leader), 1) << "a disabled list stores nothing";
}

TEST_F(TocDialog, AnEditedTableHasNoLeaderListAndKeepsItsLeader) {
  // An id other than zero marks an existing table, which the dialog edits instead of creating a
  // new one.
  values_.id = 9;
  values_.leader = 3;
  EXPECT_EQ(Run([](HWND dialog) {
              EXPECT_EQ(Count(dialog, qd::kTocLeader), 0);
              EXPECT_FALSE(Enabled(dialog, qd::kTocLeader));
              // Clearing and setting the box again runs the code that normally enables the leader
              // list; for an edited table it must leave the list disabled.
              Click(dialog, qd::kTocPageNumbers);
              Click(dialog, qd::kTocPageNumbers);
              EXPECT_FALSE(Enabled(dialog, qd::kTocLeader)) << "still unused";
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(values_.leader), 3);
  EXPECT_EQ(Run([](HWND dialog) { Click(dialog, IDCANCEL); }), qd::kDialogCancelled);
}

TEST_F(TocDialog, GermanTextsComeFromTheGermanTemplateAndStrings) {
  // Set before the dialog opens; the caption, the level names and the first leader must then all
  // be German.
  Send(QDM_SETRESOURCELANGUAGE, 49, 0);
  std::u16string caption, level, leader;
  Run([&](HWND dialog) {
    caption = TextOf(dialog);
    level = Item(dialog, qd::kTocFirstLevel, 0);
    leader = Item(dialog, qd::kTocLeader, 0);
    Click(dialog, IDCANCEL);
  });
  EXPECT_EQ(caption, u"Inhaltsverzeichnis");
  EXPECT_EQ(level, u"Ebene 1");
  EXPECT_EQ(leader, u"Ohne");
}

TEST_F(TocDialog, AHostedEditedTableSendsItsRangeField) {
  values_.id = 9;
  HWND dialog = Hosted();
  ASSERT_TRUE(IsWindow(dialog));
  // Opening moves the string into the dialog and leaves null behind, so the caller can't free it a
  // second time.
  EXPECT_EQ(Held(values_.title), nullptr) << "the dialog owns the title";
  Click(dialog, qd::kTocHyperlinks);
  Click(dialog, IDOK);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Owner().range, 1);
  EXPECT_EQ(Owner().insert, 0);
  const RangeFieldInfo& info = Owner().info;
  EXPECT_EQ(Held(info.size), 105);
  EXPECT_EQ(Held(info.kind), 4);
  EXPECT_EQ(Held(info.id), 9);
  // The settings are packed into one number: options 7 in the third byte, last level 3 in the
  // second and first level 1 in the lowest, 0x70301 in all.
  EXPECT_EQ(Held(info.extra), 7u * 65536 + 3 * 256 + 1);
  EXPECT_EQ(Held(info.user_value), -1);
  EXPECT_EQ(Held(info.color), 0x80000000u);
  EXPECT_EQ(Held(info.flags), 0);
  EXPECT_EQ(Held(info.name), nullptr);
  EXPECT_EQ(Owner().title, u"Contents");
}

TEST_F(TocDialog, AHostedNewTableSendsItsSettingsAndTellsOfNoEntries) {
  // The owner's answer of 1 to the insert message is what makes the dialog report that the table
  // found no entries.
  Owner().insert_answer = 1;
  HWND dialog = Hosted();
  ASSERT_TRUE(IsWindow(dialog));
  StartSpy();
  Click(dialog, IDOK);
  StopSpy();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Owner().insert, 1);
  const TocSettings& s = Owner().settings;
  EXPECT_EQ(Held(s.size), 54);
  EXPECT_EQ(Held(s.first_level), 1);
  EXPECT_EQ(Held(s.last_level), 3);
  EXPECT_EQ(Held(s.leader), 1);
  EXPECT_EQ(Held(s.options), 6);
  EXPECT_EQ(Held(s.entry_flags), 1);
  EXPECT_EQ(Held(s.color), 0u);
  EXPECT_EQ(Held(s.percent), 60);
  EXPECT_EQ(Held(s.id), 0);
  EXPECT_EQ(Owner().title, u"Contents");
  EXPECT_EQ(CountSeen(2073), 1) << "no table of contents entries found";

  dialog = Hosted();
  // The first dialog left an insert count of 1; without this reset the sum below could not be
  // zero.
  Owner() = {};
  Click(dialog, IDCANCEL);
  EXPECT_EQ(Owner().insert + Owner().range, 0) << "Cancel sends nothing";
}

// Through the editor: a table the dialog chose is one undo step, and redo builds it again
// from the kept choice without asking.
TEST_F(TocDialog, ATableFromTheDialogIsOneUndoStepRedoneWithoutTheDialog) {
  SetFocus(editor_);
  SendMessageW(editor_, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"Intro\nBody"));
  // "Intro" and the line break take positions 0 to 5, so 0 and 6 are the starts of the two
  // paragraphs.
  for (int position : {0, 6}) {
    INT pair[2] = {position, position};
    SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
    // Filled by the initialiser first, so the structure level is the only field the test itself
    // chooses.
    qd::ParagraphAttributes record;
    (void)qd::GetParagraphAttributes(nullptr, &record);
    // Level 1 lies in the range of the table, so both paragraphs give entries; without them there
    // would be nothing to build.
    record.structure_level = 1;
    ASSERT_NE(0, SendMessageW(editor_, QDM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&record)));
  }
  INT start[2] = {0, 0};
  SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(start));
  // Drops the steps of typing and formatting, so the single undo below can only concern the table.
  SendMessageW(editor_, QDM_CLEARUNDO, 0, 0);
  const LRESULT before = SendMessageW(editor_, QDM_GETDOCUMENTLENGTH, 0, 0);
  Script() = [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDOK, 0); };
  // No settings are passed, so the editor asks through the dialog, and the script above confirms
  // it unchanged.
  ASSERT_EQ(SendMessageW(editor_, QDM_INSERTTOC, 0, 0), 2);
  const LRESULT built = SendMessageW(editor_, QDM_GETDOCUMENTLENGTH, 0, 0);
  ASSERT_GT(built, before);
  // Replaces the confirming script. Should redo open a dialog after all, the test fails, and
  // Cancel closes the window so the run doesn't hang.
  Script() = [](HWND dialog) {
    ADD_FAILURE() << "redo asks nothing";
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(SendMessageW(editor_, QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(SendMessageW(editor_, QDM_GETDOCUMENTLENGTH, 0, 0), before);
  EXPECT_EQ(SendMessageW(editor_, QDM_REDO, 0, 0), 1);
  EXPECT_EQ(SendMessageW(editor_, QDM_GETDOCUMENTLENGTH, 0, 0), built);
  // Script() is shared with the other helpers, so the failing script is not left behind.
  Script() = nullptr;
}

TEST_F(TocDialog, ChangingTheTableAtTheCaretIsOneUndoStepRedoneAsItsRangeField) {
  SetFocus(editor_);
  SendMessageW(editor_, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"Intro\nBody"));
  for (int position : {0, 6}) {
    INT pair[2] = {position, position};
    SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
    qd::ParagraphAttributes record;
    (void)qd::GetParagraphAttributes(nullptr, &record);
    record.structure_level = 1;
    ASSERT_NE(0, SendMessageW(editor_, QDM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&record)));
  }
  INT start[2] = {0, 0};
  SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(start));
  Script() = [](HWND dialog) { SendMessageW(dialog, WM_COMMAND, IDOK, 0); };
  ASSERT_EQ(SendMessageW(editor_, QDM_INSERTTOC, 0, 0), 2);
  const LRESULT built = SendMessageW(editor_, QDM_GETDOCUMENTLENGTH, 0, 0);
  // The table was inserted at position 0, so position 1 lies inside it. The same message now edits
  // that table instead of adding another.
  INT inside[2] = {1, 1};
  SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(inside));
  // Cleared only after the table is built, so undo must bring back the unchanged table and not the
  // text without one.
  SendMessageW(editor_, QDM_CLEARUNDO, 0, 0);
  Script() = [](HWND dialog) {
    // Longer than the first title, so the change shows in the document length, the one measure the
    // checks below use.
    SetDlgItemTextW(dialog, qd::kTocTitle, u"A much longer title of the contents");
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  };
  ASSERT_EQ(SendMessageW(editor_, QDM_INSERTTOC, 0, 0), 2);
  const LRESULT changed = SendMessageW(editor_, QDM_GETDOCUMENTLENGTH, 0, 0);
  ASSERT_GT(changed, built);
  Script() = [](HWND dialog) {
    ADD_FAILURE() << "redo asks nothing";
    SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(SendMessageW(editor_, QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(SendMessageW(editor_, QDM_GETDOCUMENTLENGTH, 0, 0), built);
  EXPECT_EQ(SendMessageW(editor_, QDM_REDO, 0, 0), 1);
  EXPECT_EQ(SendMessageW(editor_, QDM_GETDOCUMENTLENGTH, 0, 0), changed) << "the new title rebuilds the table";
  Script() = nullptr;
}

}  // namespace
}  // namespace dialogtest
