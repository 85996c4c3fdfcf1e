// The tabs dialog: its list of stops from the set, Add, Delete, the right-most tab, OK's
// write-back, the two messages, the road through the editor (modal and hosted) and the
// owner-drawn entries read back by pixel.
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/dialog_units.h"
#include "dialogs/open_dialog.h"
#include "dialogs/tabs_dialog.h"
#include "qd34.h"
#include "support/utf8_text.h"

namespace dialogtest {
namespace {

using qd::TabStop;

// Stands for an unused slot: type 1 at 0x7FFF (32767), past each text width the tests set except
// 0x7FFF itself. SetUp fills the set with it, and OK is expected to write the same value into the
// slots it leaves unused.
constexpr TabStop kEmpty{1, 0x7FFF, 0};

// Pins the decimal separator for one test, so texts such as "2,54" don't depend on the system's
// settings. The destructor puts the old one back even when an ASSERT leaves the test early.
class SeparatorScope {
 public:
  // The member initialiser reads the current separator before the body replaces it; the other way
  // round the destructor would restore the test's own value.
  explicit SeparatorScope(WCHAR separator) : saved_(qd::MeasureDecimalSeparator()) {
    qd::SetMeasureDecimalSeparatorForTesting(separator);
  }
  ~SeparatorScope() { qd::SetMeasureDecimalSeparatorForTesting(saved_); }

 private:
  WCHAR saved_;
};

bool Same(const TabStop& a, const TabStop& b) {
  return a.type == b.type && a.position == b.position && a.leader == b.leader;
}

// values_ is both input and output: a test fills it, the dialog opens on it, and OK writes the new
// stops back into the same record, where the test compares them.
class TabsDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    for (TabStop& stop : values_.tabs) stop = kEmpty;
    // 9638 twips is 9638 * 2.54 / 1440 = 17.00 cm, the largest position the dialog accepts here.
    values_.text_width = 9638;
    QdTestResetMessageBoxes();
  }
  // Overwrites the leading slots in list order and leaves the rest as SetUp made them. The list
  // must not be longer than the tabs array, since the index isn't checked.
  void SetStops(std::initializer_list<TabStop> stops) {
    int i = 0;
    for (const TabStop& stop : stops) values_.tabs[i++] = stop;
  }
  // Runs the dialog modally in centimetres with the script.
  LRESULT Run(const std::function<void(HWND)>& script, int unit = qd::kUnitCentimetres) {
    // The script has to be in place before OpenDialog, because the modal call returns only once
    // the dialog has closed.
    Script() = script;
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      // Set on the instance before FillDialogHeader gets it, so that whatever the header takes
      // from there already reflects the requested unit.
      instance->dialog_unit = static_cast<uint8_t>(unit);
      qd::FillDialogHeader(editor_, instance, false, 0, &values_.header);
      result = qd::OpenDialog(instance, qd::QDDLG_TABS, 0, &values_);
    });
    return result;
  }
  static HWND Box(HWND dialog) { return GetDlgItem(dialog, qd::kTabPositionBox); }
  static int Count(HWND dialog) { return static_cast<int>(SendMessageW(Box(dialog), CB_GETCOUNT, 0, 0)); }
  static int Selected(HWND dialog) { return static_cast<int>(SendMessageW(Box(dialog), CB_GETCURSEL, 0, 0)); }
  static std::u16string Entry(HWND dialog, int i) {
    // CB_GETLBTEXT gets no buffer size, so an entry must fit in 63 characters and its terminator.
    // The zero fill turns a bad index into an empty string.
    WCHAR text[64] = {};
    SendMessageW(Box(dialog), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    return text;
  }
  static uint32_t Value(HWND dialog, int i) {
    return static_cast<uint32_t>(SendMessageW(Box(dialog), CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
  }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
  // Types into the position field as the user does (the combo box reports CBN_EDITUPDATE).
  static void Type(HWND dialog, const char16_t* text) {
    // The text must go to the edit control inside the combo box, whose handle only GetComboBoxInfo
    // gives; it needs cbSize set. A failing ASSERT here leaves this helper, not the calling test.
    COMBOBOXINFO info{};
    info.cbSize = sizeof(info);
    ASSERT_TRUE(GetComboBoxInfo(Box(dialog), &info));
    SetWindowTextW(info.hwndItem, text);
  }
  // Sends the notification straight to the dialog, so it neither changes a check mark nor cares
  // whether the button is enabled. It is synchronous: after IDOK or IDCANCEL the dialog handle may
  // already be dead.
  static void Click(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static void Toggle(HWND dialog, int id) {
    // CheckDlgButton sends no notification, so Click follows. The state changes first because the
    // handler must find the new check mark when it runs.
    CheckDlgButton(dialog, id, Checked(dialog, id) ? BST_UNCHECKED : BST_CHECKED);
    Click(dialog, id);
  }
  static void SelectEntry(HWND dialog, int i) {
    // CB_SETCURSEL doesn't raise CBN_SELCHANGE by itself; without the second message the dialog
    // would not learn of the new selection.
    SendMessageW(Box(dialog), CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(qd::kTabPositionBox, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Box(dialog)));
  }
  qd::TabsDialogValues values_{};
};

TEST_F(TabsDialog, ListsTheStopsAndTheRightMostTabAndWritesThemBack) {
  SeparatorScope comma(u',');
  // 1440 twips are one inch, listed as 2,54 cm, and 2880 are 5,08 cm. The type 5 stop is the
  // right-most tab: it has no position of its own and its entry's text is empty.
  SetStops({{1, 1440, 0}, {4, 2880, 1}, {5, 0, 0}});
  std::vector<std::u16string> entries;
  bool checked = false;
  // Entries and check mark are copied out inside the script, since the controls exist only while
  // the dialog runs.
  EXPECT_EQ(Run([&](HWND dialog) {
              for (int i = 0; i < Count(dialog); ++i) entries.push_back(Entry(dialog, i));
              checked = Checked(dialog, qd::kTabRightMostCheck);
              EXPECT_EQ(Selected(dialog), 0);
              EXPECT_TRUE(Checked(dialog, qd::kTabLeftRadio));
              // The first entry is selected, so the field shows a stop that is already listed:
              // there is nothing to add, but something to delete.
              EXPECT_FALSE(Enabled(dialog, qd::kTabAdd));
              EXPECT_TRUE(Enabled(dialog, qd::kTabDelete));
              EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kTabUnitName)), u"cm");
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(entries, (std::vector<std::u16string>{u"2,54", u"5,08", u""}));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(Same(values_.tabs[0], {1, 1440, 0}));
  EXPECT_TRUE(Same(values_.tabs[1], {4, 2880, 1}));
  EXPECT_TRUE(Same(values_.tabs[2], {5, 0, 0}));
  for (int i = 3; i < qd::kTabStopCount; ++i) EXPECT_TRUE(Same(values_.tabs[i], kEmpty)) << i;
}

TEST_F(TabsDialog, AnEmptyListDisablesTheButtonsAndWritesFourteenEmptyStops) {
  values_.tabs[0] = {2, 720, 0};
  values_.text_width = 700;  // the only stop lies beyond the text: dropped
  EXPECT_EQ(Run([](HWND dialog) {
              EXPECT_EQ(Count(dialog), 0);
              EXPECT_FALSE(Enabled(dialog, qd::kTabAdd));
              EXPECT_FALSE(Enabled(dialog, qd::kTabDelete));
              EXPECT_FALSE(Enabled(dialog, qd::kTabDeleteAll));
              EXPECT_TRUE(Checked(dialog, qd::kTabLeftRadio));
              EXPECT_EQ(SendMessageW(GetDlgItem(dialog, qd::kTabLeaderList), CB_GETCURSEL, 0, 0), 0);
              EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kTabLeaderList)), u"None");
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  // Slot 0 went in as a stop at 720 and comes back empty too: a stop dropped on opening is lost
  // from the set when OK is clicked.
  for (const TabStop& stop : values_.tabs) EXPECT_TRUE(Same(stop, kEmpty));
}

TEST_F(TabsDialog, FourteenStopsDisableTheRightMostTabAndRefuseAFifteenth) {
  SeparatorScope comma(u',');
  // Fills each slot, from 500 up to 500 * 14 = 7000 twips, so no room is left for another stop.
  for (int i = 0; i < qd::kTabStopCount; ++i) values_.tabs[i] = {1, static_cast<int16_t>(500 * (i + 1)), 0};
  values_.text_width = 0x7FFF;
  Run([](HWND dialog) {
    EXPECT_EQ(Count(dialog), 14);
    // The right-most tab takes a slot like any other stop, so its box is of no use once the set is
    // full.
    EXPECT_FALSE(Enabled(dialog, qd::kTabRightMostCheck));
    Type(dialog, u"0,5");
    // Add stays enabled in a full list, because the field holds a new, readable position. The
    // refusal comes only on the click, as a message, and the count stays at 14.
    EXPECT_TRUE(Enabled(dialog, qd::kTabAdd));
    EXPECT_FALSE(Enabled(dialog, qd::kTabDelete));
    Click(dialog, qd::kTabAdd);
    EXPECT_EQ(Count(dialog), 14);
  });
  EXPECT_EQ(QdTestMessageBoxCount(), 1u);
  EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"The maximum number of tabs is reached.");
}

TEST_F(TabsDialog, APositionPastTheMaximumNamesTheMaximum) {
  SeparatorScope comma(u',');
  Run([](HWND dialog) {
    // 20 cm is about 11339 twips, beyond the 9638 of the fixture. The click brings up the message
    // and inserts nothing.
    Type(dialog, u"20");
    EXPECT_TRUE(Enabled(dialog, qd::kTabAdd)) << "too large still enables Add";
    Click(dialog, qd::kTabAdd);
    EXPECT_EQ(Count(dialog), 0);
    Type(dialog, u"abc");
    EXPECT_FALSE(Enabled(dialog, qd::kTabAdd)) << "unreadable";
  });
  // Exactly one box: the unreadable "abc" only disables Add and raises no message of its own.
  ASSERT_EQ(QdTestMessageBoxCount(), 1u);
  const std::u16string text = QdTestLastMessageBoxText();
  EXPECT_EQ(text, u"The maximum tab position is 17,00 cm.");
}

TEST_F(TabsDialog, AddInsertsInOrderBeforeTheRightMostTabWithTheChosenTypeAndLeader) {
  SeparatorScope point(u'.');
  SetStops({{1, 1440, 0}, {5, 0, 0}});
  EXPECT_EQ(Run([](HWND dialog) {
              Type(dialog, u"2.54");
              EXPECT_FALSE(Enabled(dialog, qd::kTabAdd)) << "the text of a listed stop";
              Type(dialog, u"5");
              EXPECT_EQ(Selected(dialog), -1) << "a typed position is no entry";
              // Neither CheckRadioButton nor CB_SETCURSEL notifies the dialog, so Add has to read
              // type and leader from the controls at the moment of the click.
              CheckRadioButton(dialog, qd::kTabLeftRadio, qd::kTabDecimalRadio, qd::kTabRightRadio);
              SendMessageW(GetDlgItem(dialog, qd::kTabLeaderList), CB_SETCURSEL, 3, 0);
              Click(dialog, qd::kTabAdd);
              // 5 cm sorts after 2.54 cm and before the right-most tab, so the new entry gets
              // index 1 and becomes the selection.
              EXPECT_EQ(Selected(dialog), 1);
              EXPECT_FALSE(Enabled(dialog, qd::kTabAdd));
              // Type and leader are left as they were, so this stop too becomes right-aligned with
              // leader 3. 1 cm sorts to the front, index 0.
              Type(dialog, u"1");
              Click(dialog, qd::kTabAdd);
              EXPECT_EQ(Selected(dialog), 0);
              EXPECT_EQ(Count(dialog), 4);
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  // Positions are rounded to whole twips: 1 * 1440 / 2.54 = 566.9 gives 567, and 5 cm = 2834.6
  // gives 2835.
  EXPECT_TRUE(Same(values_.tabs[0], {2, 567, 3}));
  EXPECT_TRUE(Same(values_.tabs[1], {1, 1440, 0}));
  EXPECT_TRUE(Same(values_.tabs[2], {2, 2835, 3}));
  EXPECT_TRUE(Same(values_.tabs[3], {5, 0, 0}));
  EXPECT_TRUE(Same(values_.tabs[4], kEmpty));
}

TEST_F(TabsDialog, DeletingSelectsTheNextEntryOrTheFirstAndFreesTheRightMostTab) {
  SetStops({{1, 1440, 0}, {3, 2880, 0}, {5, 0, 0}});
  EXPECT_EQ(Run([](HWND dialog) {
              SelectEntry(dialog, 2);
              EXPECT_FALSE(Enabled(dialog, qd::kTabLeftRadio)) << "the right-most tab has no alignment";
              Click(dialog, qd::kTabDelete);
              EXPECT_FALSE(Checked(dialog, qd::kTabRightMostCheck));
              EXPECT_TRUE(Enabled(dialog, qd::kTabLeftRadio));
              EXPECT_EQ(Selected(dialog), 0) << "the last one deleted: the first";
              // Deleting index 0 moves the centred stop up into its place. The selection stays at
              // 0 and the radio buttons now follow that stop.
              Click(dialog, qd::kTabDelete);
              EXPECT_EQ(Selected(dialog), 0);
              EXPECT_TRUE(Checked(dialog, qd::kTabCentredRadio));
              // Checking the box appends an entry for the right-most tab and selects it; clearing
              // the box takes that entry out again.
              Toggle(dialog, qd::kTabRightMostCheck);
              EXPECT_EQ(Count(dialog), 2);
              EXPECT_EQ(Selected(dialog), 1);
              Toggle(dialog, qd::kTabRightMostCheck);
              EXPECT_EQ(Count(dialog), 1);
              Click(dialog, qd::kTabDeleteAll);
              EXPECT_EQ(Count(dialog), 0);
              EXPECT_FALSE(Enabled(dialog, qd::kTabDeleteAll));
              Click(dialog, IDCANCEL);
            }),
            qd::kDialogCancelled);
  EXPECT_TRUE(Same(values_.tabs[0], {1, 1440, 0})) << "cancel writes nothing";
}

TEST_F(TabsDialog, TheEditorAppliesTheModalResultAndTheHostedDialogSendsTheSet) {
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  TabStop set[qd::kTabStopCount];
  for (TabStop& stop : set) stop = kEmpty;
  set[0] = {1, 1440, 0};
  ASSERT_EQ(Send(QDM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(set)), 2);
  // Both clicks run in one modal pass, so the editor receives a set with no stops.
  Script() = [](HWND dialog) { Click(dialog, qd::kTabDeleteAll), Click(dialog, IDOK); };
  EXPECT_EQ(Send(QDM_TABSDIALOG, 0), 2);
  TabStop answer[qd::kTabStopCount];
  Send(QDM_GETTABSTOPS, 1, reinterpret_cast<LPARAM>(answer));
  // Read back from the editor, an unused stop has type 0, unlike the type 1 of kEmpty that goes
  // in.
  EXPECT_EQ(answer[0].type, 0) << "no stop left";

  // The 1 in the high word asks for the hosted form: the call returns the window at once, and the
  // test drives it directly instead of through Script().
  auto dialog = reinterpret_cast<HWND>(Send(QDM_TABSDIALOG, MAKEWPARAM(0, 1)));
  ASSERT_TRUE(IsWindow(dialog));
  Type(dialog, u"1");
  Click(dialog, qd::kTabAdd);
  ASSERT_EQ(Count(dialog), 1);
  // This dialog uses the editor's own unit, not the centimetres of Run: 1 mm is 56.7 twips,
  // rounded to 57 = 0x39. The high word 1 is the type.
  EXPECT_EQ(Value(dialog, 0), 0x10039u) << "1 mm, left";
  StartSpy();
  Click(dialog, IDOK);
  StopSpy();
  EXPECT_FALSE(IsWindow(dialog));
  int sent = 0;
  // A hosted dialog has no caller waiting for a result, so OK must reach the editor as a message,
  // and exactly once.
  for (const SeenMessage& m : Seen()) {
    if (m.message == QDM_SETTABSTOPS && m.window == editor_) {
      ++sent;
      EXPECT_EQ(m.wparam, 1u);
    }
  }
  EXPECT_EQ(sent, 1);
  Send(QDM_GETTABSTOPS, 1, reinterpret_cast<LPARAM>(answer));
  EXPECT_EQ(answer[0].type, 1);
  EXPECT_EQ(int{answer[0].position}, 57);
}

TEST_F(TabsDialog, GermanTextsComeFromTheGermanTemplateAndStrings) {
  // Must come before Run, since the caption and the strings are chosen when the dialog opens.
  Send(QDM_SETRESOURCELANGUAGE, 49, 0);
  std::u16string caption, leader, unit;
  Run([&](HWND dialog) {
    caption = TextOf(dialog);
    leader = TextOf(GetDlgItem(dialog, qd::kTabLeaderList));
    unit = TextOf(GetDlgItem(dialog, qd::kTabUnitName));
  });
  EXPECT_EQ(caption, u"Tabulatoren");
  EXPECT_EQ(leader, u"Ohne");
  EXPECT_EQ(unit, u"cm");
}

TEST_F(TabsDialog, TheHostedPictureDrawsTheEntriesInTwips) {
  SeparatorScope point(u'.');
  SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
  TabStop set[qd::kTabStopCount];
  for (TabStop& stop : set) stop = kEmpty;
  set[0] = {4, 1440, 1};
  ASSERT_EQ(Send(QDM_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(set)), 2);
  auto dialog = reinterpret_cast<HWND>(Send(QDM_TABSDIALOG, MAKEWPARAM(0, 1)));
  ASSERT_TRUE(IsWindow(dialog));
  auto block = reinterpret_cast<HGLOBAL>(SendMessageW(dialog, QDM_GETVIEWSVG, 0, 0));
  ASSERT_NE(block, nullptr);
  // The test owns the returned block: the text is copied into strings while it is locked, then the
  // block is unlocked and freed.
  const std::string svg = ToUtf8(std::u16string(static_cast<const WCHAR*>(GlobalLock(block))));
  GlobalUnlock(block);
  GlobalFree(block);
  // 1440 twips are 25.4 mm, with the point set by the scope above.
  EXPECT_NE(svg.find("25.4"), std::string::npos) << "the entry's position in millimetres";
  EXPECT_NE(svg.find("....."), std::string::npos) << "the entry's dotted leader";
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  DestroyWindow(dialog);
}

// Answers just two requests, 700 for the caption and 709 for the Add button, and leaves the buffer
// untouched for others. No terminator is copied, so the caller's buffer must be zeroed beforehand.
INT HostTexts(UINT request, WCHAR* buffer) {
  const std::u16string text = request == (0xFF0000u | 700) ? u"Host Tabs" : request == (0xFF0000u | 709) ? u"Host &Add" : u"";
  std::copy(text.begin(), text.end(), buffer);
  return 0;
}

TEST_F(TabsDialog, HostTextsComeFromBase700) {
  values_.header.owner = editor_;
  values_.header.hosted = 1;
  values_.header.language = 20000;
  // With this language value the field carries the address of a callback instead of a module. The
  // header is filled by hand because no editor instance takes part.
  values_.header.string_module = reinterpret_cast<HANDLE>(&HostTexts);
  auto dialog = reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_TABS, 0, &values_));
  ASSERT_TRUE(IsWindow(dialog));
  EXPECT_EQ(TextOf(dialog), u"Host Tabs");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kTabAdd)), u"Host &Add");
  EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kTabDelete)), u"&Delete") << "an empty answer keeps the template's text";
  DestroyWindow(dialog);
}

TEST_F(TabsDialog, EntriesDrawTheirTypeSymbolAtTheRightEdge) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with it
  // could not show the system colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 100, 14);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // One inked and one blank pixel for each type, chosen so that the pair tells its symbol from a
  // filled or an empty area.
  struct Case {
    uint8_t type;
    POINT ink;    // inside the symbol, relative to the origin
    POINT blank;  // outside it
  } cases[] = {
      {1, {0, 0}, {-1, 4}}, {2, {-4, 4}, {1, 4}}, {3, {4, 4}, {4, 1}}, {4, {4, 1}, {3, 1}}, {5, {3, 0}, {2, 1}},
  };
  for (const Case& c : cases) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_COMBOBOX;
    item.itemID = 0;
    item.itemAction = ODA_DRAWENTIRE;
    item.hDC = dc;
    item.rcItem = RECT{0, 0, 100, 14};
    item.itemData = qd::TabItemValue(TabStop{c.type, 0, 0});
    qd::DrawTabListItem(item, 96);
    // The symbol's origin is (85, 4), as 9 / 2 is cut to 4. For type 2 the ink is then read at
    // (81, 8) and the blank at (86, 8).
    const int ox = 100 - 15, oy = (14 - 5) / 2;
    EXPECT_EQ(GetPixel(dc, ox + c.ink.x, oy + c.ink.y), GetSysColor(COLOR_WINDOWTEXT)) << int(c.type);
    EXPECT_EQ(GetPixel(dc, ox + c.blank.x, oy + c.blank.y), GetSysColor(COLOR_WINDOW)) << int(c.type);
  }
  // A bitmap can't be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace
}  // namespace dialogtest
