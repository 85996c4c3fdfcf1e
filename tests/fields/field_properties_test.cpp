// A field's properties, names and the fields of a range, as the host reads and sets them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/form_field_fixture.h"
#include "qdwin/oleauto.h"

namespace qdtest {
namespace {

// Reads and sets the properties and names of fields, lists the fields of a range and measures
// their rectangles, all through messages. Most tests start from TwoFields, whose text
// "abonecdxyef" fixes the ids and offsets they use: field 1 lies between offsets 2 and 5, field 2
// between 7 and 9. Answers that hand over memory, such as names and range lists, are freed by the
// test that asked or by Values.
class FieldPropertiesTest : public FormFieldTest {
 protected:
  // "ab" [drop-down "one"] "cd" [link "xy"] "ef"
  void TwoFields() {
    SetText(u"abcdef");
    PlaceCaret(2);
    const char16_t items[] = u"one\0two\0";
    ASSERT_EQ(1, InsertTyped(QDFT_DROPDOWN, 0, items, sizeof(items), u"one"));
    // The drop-down's three characters moved "cd" to offsets 5 to 7, so 7 is right behind it.
    PlaceCaret(7);
    const char16_t link[] = u"http://x";
    ASSERT_EQ(2, InsertTyped(QDFT_HYPERLINK, 0, link, sizeof(link), u"xy"));
    ASSERT_EQ(u"abonecdxyef", Document().substr(0, 11));
  }
  // The block is a list of 32-bit entries ended by a zero. It is freed here, so the caller must
  // not touch it again; an answer of 0 gives an empty list.
  static std::vector<uint32_t> Values(LRESULT block) {
    std::vector<uint32_t> values;
    if (block == 0) return values;
    for (auto* p = reinterpret_cast<const uint32_t*>(block); *p != 0; ++p) values.push_back(*p);
    GlobalFree(reinterpret_cast<HGLOBAL>(block));
    return values;
  }
};

TEST_F(FieldPropertiesTest, PropertiesAreReadAndSetAndOnlyRealChangesAreReported) {
  TwoFields();
  FieldProperties read{};
  ASSERT_EQ(1, Send(QDM_GETFIELDPROPERTIES, 1, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(60, int{read.percent});
  EXPECT_EQ(2000, int{read.width});
  EXPECT_EQ(static_cast<uint32_t>(Send(QDM_GETFIELDATTRIBUTES, 1)), uint32_t{read.attributes});
  EXPECT_EQ(0, Send(QDM_GETFIELDPROPERTIES, 9, reinterpret_cast<LPARAM>(&read)));

  FieldProperties word_only{};
  word_only.attributes = 0x0001;
  // With this colour and with percent, width and request left at 0, only the attribute word takes
  // effect, and that alone sends no notice.
  word_only.color = 0x80000000;
  ClearLog();
  ASSERT_EQ(1, Send(QDM_SETFIELDPROPERTIES, 1, reinterpret_cast<LPARAM>(&word_only)));
  EXPECT_EQ(0, Notices(QDN_FIELDPROPERTIESCHANGED));
  EXPECT_EQ(0x0001u, static_cast<uint32_t>(Send(QDM_GETFIELDATTRIBUTES, 1)) & 0x0001);

  FieldProperties change{};
  change.color = 0x00FF00;
  change.percent = 30;
  change.width = 1500;
  change.request = 4;
  change.name = u"choice";
  ASSERT_EQ(1, Send(QDM_SETFIELDPROPERTIES, 1, reinterpret_cast<LPARAM>(&change)));
  // The log was not cleared in between, so this 1 also relies on the first change having sent
  // nothing.
  EXPECT_EQ(1, Notices(QDN_FIELDPROPERTIESCHANGED));
  ASSERT_EQ(1, Send(QDM_GETFIELDPROPERTIES, 1, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(0x00FF00u, uint32_t{read.color});
  EXPECT_EQ(30, int{read.percent});
  EXPECT_EQ(1500, int{read.width});
  auto name = reinterpret_cast<BSTR>(Send(QDM_GETFIELDNAME, 1));
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(u"choice", std::u16string(name));
  // The name is a BSTR that belongs to the caller.
  SysFreeString(name);
}

TEST_F(FieldPropertiesTest, NamesBelongToFieldsOfNamedTypes) {
  TwoFields();
  EXPECT_EQ(0, Send(QDM_GETFIELDNAME, 2));
  EXPECT_EQ(1, Send(QDM_SETFIELDNAME, 2, reinterpret_cast<LPARAM>(u"home")));
  auto name = reinterpret_cast<BSTR>(Send(QDM_GETFIELDNAME, 2));
  ASSERT_NE(nullptr, name);
  EXPECT_EQ(u"home", std::u16string(name));
  SysFreeString(name);
  EXPECT_EQ(1, Send(QDM_SETFIELDNAME, 2, reinterpret_cast<LPARAM>(u"")));
  EXPECT_EQ(0, Send(QDM_GETFIELDNAME, 2));
  PlaceCaret(0);
  // Unlike the untitled link above, which accepts a name, this field has no type and refuses one.
  ASSERT_EQ(3, Send(QDM_INSERTFIELD, 0, reinterpret_cast<LPARAM>(u"q")));  // no type, no data
  EXPECT_EQ(0, Send(QDM_SETFIELDNAME, 3, reinterpret_cast<LPARAM>(u"n")));
}

TEST_F(FieldPropertiesTest, FieldsInARangeAreThoseWhollyInside) {
  TwoFields();
  struct Case {
    int32_t from, to;
    uint32_t filter;
    std::vector<uint32_t> expected;
  };
  // Each entry has the field's type in the high word and its id in the low word, in text order.
  // The range 5 to 7 covers just "cd": it touches both fields and contains neither.
  const std::vector<Case> cases = {
      {0, 11, 0, {15u << 16 | 1, 1u << 16 | 2}},
      {0, 11, 0x80000, {15u << 16 | 1}},  // drop-downs only
      {3, 11, 0, {1u << 16 | 2}},         // the drop-down begins before the range
      {0, 8, 0, {15u << 16 | 1}},         // the link ends behind it
      {5, 7, 0, {}},
  };
  for (const Case& c : cases) {
    int32_t range[2] = {c.from, c.to};
    EXPECT_EQ(c.expected, Values(Send(QDM_GETFIELDSINRANGE, c.filter, reinterpret_cast<LPARAM>(range))))
        << c.from << ".." << c.to;
  }
  // Without a range in the message the selection counts, and giving its ends as 11 and 0 still
  // finds both fields.
  Select(11, 0);
  EXPECT_EQ(2u, Values(Send(QDM_GETFIELDSINRANGE, 0, 0)).size());
}

TEST_F(FieldPropertiesTest, FieldRectanglesCoverTheFieldsCharacters) {
  RECT none[2] = {};
  EXPECT_EQ(0, Send(QDM_GETFIELDRECT, 1, reinterpret_cast<LPARAM>(none)));  // no field at all
  TwoFields();
  // The unknown pair starts out non-empty, so the check at the end proves that the message emptied
  // it.
  RECT drop_down[2] = {}, link[2] = {}, unknown[2] = {{1, 1, 2, 2}, {1, 1, 2, 2}};
  ASSERT_EQ(1, Send(QDM_GETFIELDRECT, 1, reinterpret_cast<LPARAM>(drop_down)));
  ASSERT_EQ(1, Send(QDM_GETFIELDRECT, 2, reinterpret_cast<LPARAM>(link)));
  EXPECT_LT(drop_down[0].left, drop_down[0].right);
  EXPECT_LT(drop_down[0].top, drop_down[0].bottom);
  EXPECT_LT(drop_down[0].right, link[0].left);  // "cd" lies between them
  EXPECT_EQ(drop_down[0].top, link[0].top);
  // An unknown id answers 1 once the document has fields, unlike the 0 above, so a caller must
  // look at the rectangles too.
  EXPECT_EQ(1, Send(QDM_GETFIELDRECT, 9, reinterpret_cast<LPARAM>(unknown)));
  EXPECT_TRUE(IsRectEmpty(&unknown[0]) && IsRectEmpty(&unknown[1]));
}

}  // namespace
}  // namespace qdtest
