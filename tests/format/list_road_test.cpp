// Bullets and numbered lists through the road a host takes: messages to a real editor window.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format/list_attributes.h"
#include "format/list_labels.h"
#include "format/list_messages.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

using qd::ListAttributes;

// Drives a real editor window with list messages and checks the labels, numbers and merged
// attributes it answers. A test creates one-character items, usually numbers them all with
// Numbered, then changes single items with SetOn and reads back with Label or Labels. SetOn moves
// the selection to its item, so a test that reads or changes several items afterwards must select
// them again. The set messages answer 2 when something changed, 1 when nothing did and 0 for a
// kind that does not exist.
class ListRoad : public EditorTest {
 protected:
  // One paragraph per item, each one character long.
  HWND MakeItems(int count) {
    HWND editor = Create();
    std::u16string text;
    // The last item gets no line break, which would add an empty paragraph.
    for (int i = 0; i < count; ++i) text += i + 1 < count ? u"x\n" : u"x";
    SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    return editor;
  }
  static void SelectItems(HWND editor, int first, int last) {  // 1-based items
    // An item and its break take two positions, so items 1 to 3 give 5 and 0. The end is stored
    // first and the start second.
    INT range[2] = {(last - 1) * 2 + 1, (first - 1) * 2};
    // A single item is addressed by a caret at its start, which is enough for a paragraph format.
    if (first == last) range[0] = range[1];
    SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
  }
  static ListAttributes Unset() {
    // A record that changes nothing: zero means not given for most fields, but 0 is a real indent,
    // so the two positions use -1. Tests then fill in only what they want to change.
    ListAttributes r;
    std::memset(&r, 0, sizeof(r));
    r.size = sizeof(r);
    r.number_position = -1;
    r.text_position = -1;
    return r;
  }
  static LRESULT SetOn(HWND editor, int item, int kind, const ListAttributes& r) {
    SelectItems(editor, item, item);
    return SendMessageW(editor, QDM_SETLISTATTRIBUTES, kind, reinterpret_cast<LPARAM>(&r));
  }
  static std::u16string Label(HWND editor, int paragraph) {
    // The caller owns the returned string, so it is copied and then freed. A null answer means the
    // paragraph has no number text.
    auto text = reinterpret_cast<BSTR>(SendMessageW(editor, QDM_GETLISTNUMBERTEXT, paragraph, 0));
    if (text == nullptr) return u"<none>";
    std::u16string s(text);
    SysFreeString(text);
    return s;
  }
  static std::vector<std::u16string> Labels(HWND editor, int count) {
    std::vector<std::u16string> out;
    for (int i = 1; i <= count; ++i) out.push_back(Label(editor, i));
    return out;
  }
  static HWND Numbered(HWND editor, int count, int kind = 4) {
    SelectItems(editor, 1, count);
    // Without a record the editor applies its default format for the kind: 4 is a numbered list, 8
    // an outline.
    EXPECT_EQ(2, SendMessageW(editor, QDM_SETLISTATTRIBUTES, kind, 0));
    return editor;
  }
};

using L = std::vector<std::u16string>;

TEST_F(ListRoad, DecimalItemsCountAndARestartStartsAgain) {
  HWND editor = Numbered(MakeItems(3), 3);
  EXPECT_EQ(Labels(editor, 3), (L{u"1.", u"2.", u"3."}));
  ListAttributes r = Unset();
  // Flag 0x1 makes the item a restart at the start number; item 3 then counts on from 5 to 6.
  r.list_flags = 0x1;
  r.start_number = 5;
  EXPECT_EQ(2, SetOn(editor, 2, 4, r));
  EXPECT_EQ(Labels(editor, 3), (L{u"1.", u"5.", u"6."}));
  EXPECT_EQ(Label(editor, 9), u"<none>") << "no such paragraph";
  DestroyWindow(editor);
}

TEST_F(ListRoad, DeeperLevelsCountOnTheirOwnAndRestartUnderAHigherOne) {
  HWND editor = Numbered(MakeItems(5), 5);
  ListAttributes r = Unset();
  r.level = 2;
  for (int item : {2, 3, 5}) EXPECT_EQ(2, SetOn(editor, item, 4, r));
  // Items 2 and 3 count 1 and 2 on level 2. Item 4 goes on with level 1 as 2, and because it
  // stands between them, item 5 begins level 2 again at 1.
  EXPECT_EQ(Labels(editor, 5), (L{u"1.", u"1.", u"2.", u"2.", u"1."}));
  DestroyWindow(editor);
}

TEST_F(ListRoad, LettersAndDecimalsInterleavedCountSeparately) {
  HWND editor = Numbered(MakeItems(4), 4);
  ListAttributes r = Unset();
  r.numbering_type = 4;
  for (int item : {1, 3}) EXPECT_EQ(2, SetOn(editor, item, 4, r));
  // All four items share level 1, but each numbering type has a counter of its own, so b follows a
  // across the decimal item between them.
  EXPECT_EQ(Labels(editor, 4), (L{u"a.", u"1.", u"b.", u"2."}));
  DestroyWindow(editor);
}

TEST_F(ListRoad, OutlineLabelsCarryTheHigherLevels) {
  HWND editor = Numbered(MakeItems(7), 7, 8);
  ListAttributes r = Unset();
  r.level = 2;
  for (int item : {3, 4, 5, 6}) EXPECT_EQ(2, SetOn(editor, item, 8, r));
  r.level = 3;
  EXPECT_EQ(2, SetOn(editor, 7, 8, r));
  // Items 1 and 2 stay on level 1 and items 3 to 6 are on level 2, so item 7 reads second, fourth,
  // first.
  EXPECT_EQ(Label(editor, 7), u"2.4.1.");
  EXPECT_EQ(Label(editor, 3), u"2.1.");
  DestroyWindow(editor);
}

TEST_F(ListRoad, OutlineWithoutAHigherLevelReadsOne) {
  HWND editor = Numbered(MakeItems(1), 1, 8);
  ListAttributes r = Unset();
  r.level = 2;
  EXPECT_EQ(2, SetOn(editor, 1, 8, r));
  // The missing level-1 number is filled in as 1 rather than left out.
  EXPECT_EQ(Label(editor, 1), u"1.1.");
  DestroyWindow(editor);
}

TEST_F(ListRoad, ASuffixOfNoneIsLeftOutAndRomanNumbersRead) {
  HWND editor = Numbered(MakeItems(4), 4);
  ListAttributes r = Unset();
  r.numbering_type = 6;
  // A first character of 1 asks for no suffix. A zero there would mean not given and keep the
  // default full stop.
  r.number_suffix[0] = 1;
  SelectItems(editor, 1, 4);
  EXPECT_EQ(2, SendMessageW(editor, QDM_SETLISTATTRIBUTES, 4, reinterpret_cast<LPARAM>(&r)));
  EXPECT_EQ(Label(editor, 4), u"IV");
  DestroyWindow(editor);
}

TEST_F(ListRoad, DefaultBulletAndMixedSelectionMerge) {
  HWND editor = MakeItems(2);
  SelectItems(editor, 1, 2);
  EXPECT_EQ(2, SendMessageW(editor, QDM_SETLISTFORMAT, 2, 0));
  ListAttributes got = Unset();
  EXPECT_EQ(2, SendMessageW(editor, QDM_GETLISTATTRIBUTES, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(0xB7, got.bullet_char);
  EXPECT_EQ(qd::FixedFieldText(got.bullet_font, 32), u"Symbol");
  EXPECT_EQ(1, got.level);
  EXPECT_EQ(9, got.separator);
  EXPECT_EQ(360, got.text_position);
  EXPECT_EQ(Label(editor, 1), u"<none>") << "bullets carry no number";

  ListAttributes r = Unset();
  r.level = 2;
  r.separator = 32;
  EXPECT_EQ(2, SetOn(editor, 2, 4, r));
  SelectItems(editor, 1, 2);
  // The answer joins the kinds in the selection: 2 for the bullet and 4 for the number give 6.
  // Fields that differ between the items come back as 0, here level 1 against 2 and separator 9
  // against 32.
  EXPECT_EQ(6, SendMessageW(editor, QDM_GETLISTATTRIBUTES, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(0, got.level);
  EXPECT_EQ(0, got.separator);
  EXPECT_EQ(6, SendMessageW(editor, QDM_GETLISTFORMAT, 0, 0)) << "only the kinds";
  qd::ListFormatRecord brief{};
  EXPECT_EQ(6, SendMessageW(editor, QDM_GETLISTFORMAT, 0, reinterpret_cast<LPARAM>(&brief)));
  EXPECT_EQ(0, brief.level);

  // Kind 1 removes the list from both selected items, so the same request repeated below finds
  // nothing to do.
  EXPECT_EQ(2, SendMessageW(editor, QDM_SETLISTFORMAT, 1, 0));
  EXPECT_EQ(1, SendMessageW(editor, QDM_GETLISTATTRIBUTES, 0, reinterpret_cast<LPARAM>(&got)));
  EXPECT_EQ(1, SendMessageW(editor, QDM_SETLISTFORMAT, 1, 0)) << "nothing left to remove";
  EXPECT_EQ(0, SendMessageW(editor, QDM_SETLISTFORMAT, 3, 0)) << "no such kind";
  DestroyWindow(editor);
}

TEST_F(ListRoad, ASuffixChangeReachesTheListAndStopsAtARestart) {
  HWND editor = Numbered(MakeItems(5), 5);
  ListAttributes restart = Unset();
  restart.list_flags = 0x1;
  EXPECT_EQ(2, SetOn(editor, 4, 4, restart));
  ListAttributes r = Unset();
  r.number_suffix[0] = u')';
  EXPECT_EQ(2, SetOn(editor, 2, 4, r));
  // The change made on item 2 also reaches item 1 before it and item 3 after it; item 4 restarts
  // the count and so begins a list with its own suffix.
  EXPECT_EQ(Labels(editor, 5), (L{u"1)", u"2)", u"3)", u"1.", u"2."}));
  DestroyWindow(editor);
}

TEST_F(ListRoad, UnterminatedHostFieldsAreCutInsideTheirWidth) {
  HWND editor = Numbered(MakeItems(1), 1);
  ListAttributes r = Unset();
  for (WCHAR& c : r.number_prefix) c = u'p';
  for (WCHAR& c : r.number_suffix) c = u's';
  for (WCHAR& c : r.bullet_font) c = u'f';
  EXPECT_EQ(2, SetOn(editor, 1, 4, r));
  // The arrays are filled to the last character with no terminator. The editor keeps 19 characters
  // and puts the terminator at index 19.
  EXPECT_EQ(Label(editor, 1), std::u16string(19, u'p') + u"1" + std::u16string(19, u's'));
  ListAttributes got = Unset();
  SendMessageW(editor, QDM_GETLISTATTRIBUTES, 0, reinterpret_cast<LPARAM>(&got));
  EXPECT_EQ(0, got.number_prefix[19]);
  EXPECT_EQ(0, got.number_suffix[19]);
  DestroyWindow(editor);
}

TEST_F(ListRoad, LabelsCarryTheDefaultSuffix) {
  const struct {
    int type, start;
    // Letters go on with two places after 26, so 27 reads aa and 28 reads AB. The Roman type falls
    // back to decimal digits at 4000.
    std::u16string label;
  } cases[] = {{6, 4, u"IV."}, {7, 4000, u"4000."}, {4, 27, u"aa."}, {5, 28, u"AB."}, {3, 12, u"12."}};
  for (const auto& c : cases) {
    HWND editor = Numbered(MakeItems(1), 1);
    ListAttributes r = Unset();
    r.numbering_type = static_cast<int16_t>(c.type);
    r.start_number = static_cast<int16_t>(c.start);
    EXPECT_EQ(2, SetOn(editor, 1, 4, r));
    EXPECT_EQ(Label(editor, 1), c.label) << "type " << c.type;
    DestroyWindow(editor);
  }
}

TEST_F(ListRoad, ListNumbersReadByParagraph) {
  HWND editor = Numbered(MakeItems(3), 3);
  ListAttributes r = Unset();
  r.list_flags = 0x1;
  r.start_number = 5;
  EXPECT_EQ(2, SetOn(editor, 2, 4, r));
  const struct {
    WPARAM paragraph;
    LRESULT number;
  } cases[] = {{1, 1}, {2, 5}, {3, 6}, {0, 0}, {4, 0}, {0x100000001ull, 0}};
  for (const auto& c : cases) EXPECT_EQ(SendMessageW(editor, QDM_GETLISTNUMBER, c.paragraph, 0), c.number) << c.paragraph;
  SelectItems(editor, 2, 2);
  EXPECT_EQ(2, SendMessageW(editor, QDM_SETLISTFORMAT, 1, 0));
  EXPECT_EQ(SendMessageW(editor, QDM_GETLISTNUMBER, 2, 0), 0) << "no longer numbered";
  // Item 2 carried the restart at 5. With it gone, item 3 follows item 1 directly and counts 2.
  EXPECT_EQ(SendMessageW(editor, QDM_GETLISTNUMBER, 3, 0), 2) << "the restart left with the item";
  DestroyWindow(editor);
}

// Paragraphs long enough that the document needs several blocks: a paragraph that a block
// boundary splits reads the same number by paragraph and by label.
TEST_F(ListRoad, NumbersHoldAcrossBlockBoundaries) {
  HWND editor = Create();
  // A window that scrolls keeps all of it in the main text (a fixed one clamps the selection).
  SendMessageW(editor, QDM_SETVIEWMODE, 0x0400, 0);
  std::u16string text;
  const int items = 6;
  for (int i = 0; i < items; ++i) {
    // A different letter for each paragraph keeps their contents apart. With 3000 characters each
    // and five breaks, the text is 18005 positions long.
    text += std::u16string(3000, static_cast<char16_t>(u'a' + i));
    if (i + 1 < items) text += u'\n';
  }
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  INT all[2] = {static_cast<INT>(text.size()), 0};
  SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(all));
  ASSERT_EQ(2, SendMessageW(editor, QDM_SETLISTATTRIBUTES, 4, 0));
  for (int i = 1; i <= items; ++i) {
    EXPECT_EQ(SendMessageW(editor, QDM_GETLISTNUMBER, static_cast<WPARAM>(i), 0), i) << i;
    // The expected label is built from one digit, which holds for up to nine items.
    EXPECT_EQ(Label(editor, i), std::u16string(1, static_cast<char16_t>(u'0' + i)) + u".") << i;
  }
  DestroyWindow(editor);
}

TEST_F(ListRoad, TheListDialogOpensThroughTheDialogRoadAndACancelChangesNothing) {
  HWND editor = Numbered(MakeItems(2), 2);
  // Clears what creating and numbering the items logged, so the counts below belong to the dialog
  // alone.
  Log().events.clear();
  // The modal dialog is cancelled at once here: the road answers 1 and applies nothing.
  EXPECT_EQ(1, SendMessageW(editor, QDM_LISTDIALOG, 0, 0));
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_DIALOGOPENING), 1);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 0);
  EXPECT_EQ(Labels(editor, 2), (L{u"1.", u"2."}));
  // With 0x10000 the message answers with the window of a dialog that stays open, instead of a
  // result code. The test must destroy that window itself, and does so before the editor.
  auto* hosted = reinterpret_cast<HWND>(SendMessageW(editor, QDM_LISTDIALOG, 0x10000, 0));
  ASSERT_NE(hosted, nullptr) << "hosted: the dialog window";
  EXPECT_TRUE(IsWindow(hosted));
  DestroyWindow(hosted);
  DestroyWindow(editor);
}

}  // namespace
}  // namespace qdtest
