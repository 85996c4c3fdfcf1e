// List labels and the level change by key, on a document without a window.
#include <gtest/gtest.h>

#include "format/list_change.h"
#include "format/list_labels.h"
#include "paragraph_fixture.h"

namespace qd::testing_format {
namespace {

TEST(ListNumberText, EachTypeWritesItsStyle) {
  struct Case { int number, type; std::u16string text; };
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
  EXPECT_EQ(720, V(FormatOf(1).left_indent));
  EXPECT_EQ(0, ChangeListLevelByKey(nullptr, tab, 8, instance())) << "Control held";
  Select(1, 1);
  EXPECT_EQ(0, ChangeListLevelByKey(nullptr, tab, 0, instance())) << "not at the start";
  Select(0, 0);
  const WCHAR backspace[] = {8, 0};
  EXPECT_EQ(2, ChangeListLevelByKey(nullptr, backspace, 0, instance()));
  EXPECT_EQ(1, V(FormatOf(1).list_level));
  EXPECT_EQ(2, ChangeListLevelByKey(nullptr, backspace, 0, instance()));
  EXPECT_EQ(1, V(FormatOf(1).list_type));
  EXPECT_EQ(0, V(FormatOf(1).left_indent));
  EXPECT_EQ(0, V(FormatOf(1).first_line_indent));
  EXPECT_EQ(0, ChangeListLevelByKey(nullptr, backspace, 0, instance())) << "no list left";
}

}  // namespace
}  // namespace qd::testing_format
