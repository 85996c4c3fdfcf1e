// List labels and the level change by key, on a document without a window.
#include <gtest/gtest.h>

#include "format/list_change.h"
#include "format/list_labels.h"
#include "paragraph_fixture.h"

namespace qd::testing_format {
namespace {

// Checks the text written for a list number in each style, and the change of list level by Tab and
// Backspace. The key tests call ChangeListLevelByKey directly with a null window, a key string and
// a modifier value, then read the stored format back with FormatOf. The target is the paragraph
// the selection stands in, so a test has to place the caret before it sends a key. An answer of 2
// means the format changed, and 0 that the key was left alone.
TEST(ListNumberText, EachTypeWritesItsStyle) {
  struct Case { int number, type; std::u16string text; };
  // Roman numerals give way to plain digits at 4000, letters repeat after z so that 27 is aa, and
  // types 2 and 9 write no number text.
  const Case cases[] = {{4, 6, u"IV"}, {4000, 7, u"4000"}, {27, 4, u"aa"}, {27, 5, u"AA"}, {4, 7, u"iv"},
                        {12, 3, u"12"}, {5, 2, u""}, {5, 9, u""}};
  for (const Case& c : cases) {
    std::u16string text;
    FormatListNumber(c.number, c.type, &text);
    EXPECT_EQ(text, c.text) << c.number << " type " << c.type;
  }
}

class ListKeys : public ParagraphTest {
 protected:
  // Only the first paragraph becomes a bullet, and its indent is 360 whatever level is passed. The
  // caret ends at its start, where the keys take effect.
  void MakeBullet(int16_t level) {
    MakeParagraphs({u"one", u"two"});
    ParagraphFormat f = Default();
    f.list_type = 2;
    f.list_level = level;
    f.left_indent = 360;
    f.first_line_indent = -360;
    SetFormat(1, f);
    Select(0, 0);
  }
};

TEST_F(ListKeys, TabDeepensABulletAndBackspaceRemovesTheList) {
  MakeBullet(1);
  const WCHAR tab[] = {9, 0};
  EXPECT_EQ(2, ChangeListLevelByKey(nullptr, tab, 0, instance()));
  EXPECT_EQ(2, V(FormatOf(1).list_level));
  // One level deeper adds 360 twips: 360 + 360 = 720.
  EXPECT_EQ(720, V(FormatOf(1).left_indent));
  EXPECT_EQ(0, ChangeListLevelByKey(nullptr, tab, 8, instance())) << "Control held";
  Select(1, 1);
  EXPECT_EQ(0, ChangeListLevelByKey(nullptr, tab, 0, instance())) << "not at the start";
  Select(0, 0);
  const WCHAR backspace[] = {8, 0};
  // Backspace works in two steps. It first lifts the item from level 2 to level 1, and only at
  // level 1 does it remove the list and both indents.
  EXPECT_EQ(2, ChangeListLevelByKey(nullptr, backspace, 0, instance()));
  EXPECT_EQ(1, V(FormatOf(1).list_level));
  EXPECT_EQ(2, ChangeListLevelByKey(nullptr, backspace, 0, instance()));
  EXPECT_EQ(1, V(FormatOf(1).list_type));
  EXPECT_EQ(0, V(FormatOf(1).left_indent));
  EXPECT_EQ(0, V(FormatOf(1).first_line_indent));
  EXPECT_EQ(0, ChangeListLevelByKey(nullptr, backspace, 0, instance())) << "no list left";
}

TEST_F(ListKeys, TabOnANumberedItemTakesTheSettingsOfItsNewLevel) {
  MakeParagraphs({u"one", u"two", u"three"});
  auto numbered = [](int16_t level, const char16_t* suffix) {
    ParagraphFormat f = Default();
    f.list_type = 3;
    f.list_level = level;
    f.left_indent = static_cast<int16_t>(360 * level);
    f.first_line_indent = -360;
    f.list_format.list_flags = 0x4;
    f.list_format.start_number = 1;
    CopyToFixedField(f.list_format.number_suffix, kListAffixLength, suffix);
    return f;
  };
  SetFormat(1, numbered(1, u"."));
  SetFormat(2, numbered(2, u")"));
  SetFormat(3, numbered(1, u"."));
  // SetFormat changes only the format id, so the list numbers are written by hand.
  for (uint16_t p = 1; p <= 3; ++p) first()->Paragraph(p).list_number = 1;
  Select(8, 8);  // the start of "three"
  const WCHAR tab[] = {9, 0};
  EXPECT_EQ(2, ChangeListLevelByKey(nullptr, tab, 0, instance()));
  const ParagraphFormat f = FormatOf(3);
  EXPECT_EQ(2, V(f.list_level));
  EXPECT_EQ(720, V(f.left_indent));
  // Paragraph 3 came with a full stop as its suffix; the bracket can only come from paragraph 2,
  // the item already at level 2.
  EXPECT_EQ(FixedFieldText(f.list_format.number_suffix, kListAffixLength), u")") << "the level-2 item's suffix";
  EXPECT_EQ(0x4, V(f.list_format.list_flags) & 0xC) << "its own list kind stays";
  EXPECT_NE(0u, instance()->layout_request_bits & 0x40000) << "numbering is redone";
  const WCHAR shift_tab[] = {9, 0};
  // The key string is the same tab as before. The modifier value 4 alone turns it into a step
  // back, from 720 to 360 twips.
  EXPECT_EQ(2, ChangeListLevelByKey(nullptr, shift_tab, 4, instance()));
  EXPECT_EQ(1, V(FormatOf(3).list_level));
  EXPECT_EQ(360, V(FormatOf(3).left_indent));
}

}  // namespace
}  // namespace qd::testing_format
