// Date form fields: the date written into the field, typed text read back when the user
// leaves the field, and the list of pictures the host offers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "fields/form_field_fixture.h"

namespace qdtest {
namespace {

// Inserts a date field between two letters, edits its text as a user would, and checks the stored
// date against the text shown. Typing changes only the text; the date is read back when the caret
// leaves the field, which the tests cause with PlaceCaret(0). They clear the log before leaving,
// so a date notice counted afterwards comes from that step.
constexpr uint64_t kMarch1st2024 = 133537248000000000ULL;
// Dates count steps of 100 nanoseconds from the start of 1601: 86,400 seconds of ten million steps
// make a day, and the date above is exactly 154,557 days.
constexpr uint64_t kTicksPerDay = 864000000000ULL;

class DateFieldsTest : public FormFieldTest {
 protected:
  // "a" [date] "b" in en-US; the field shows its date in the picture.
  void DateField(const char16_t* picture) {
    SetText(u"ab");
    Select(2, 0);
    ASSERT_NE(0, Send(QDM_SETTEXTLANGUAGE, 0x0409));
    PlaceCaret(1);
    // The field's data is the 8-byte date followed by the picture with its terminator:
    // "yyyy-MM-dd" takes 22 bytes, 30 in all, and an empty picture 2.
    std::vector<unsigned char> data(8);
    std::memcpy(data.data(), &kMarch1st2024, 8);
    const size_t bytes = (std::char_traits<char16_t>::length(picture) + 1) * sizeof(char16_t);
    data.insert(data.end(), reinterpret_cast<const unsigned char*>(picture),
                reinterpret_cast<const unsigned char*>(picture) + bytes);
    ASSERT_EQ(1, InsertTyped(QDFT_DATE, 0, data.data(), static_cast<uint32_t>(data.size()), u"x"));
  }
  // Data too short for a date gives all ones, because 0 is a real answer here: a field without a
  // date.
  uint64_t StoredTicks(uint16_t id) {
    const std::vector<unsigned char> bytes = TypeBytes(id);
    uint64_t ticks = ~0ULL;
    if (bytes.size() >= 8) std::memcpy(&ticks, bytes.data(), 8);
    return ticks;
  }
};

TEST_F(DateFieldsTest, ANewDateFieldShowsItsDate) {
  DateField(u"yyyy-MM-dd");
  EXPECT_EQ(u"2024-03-01", FieldText(1));
  EXPECT_EQ(u"a2024-03-01b", Document().substr(0, 12));
}

TEST_F(DateFieldsTest, TypedTextThatIsNoDateGivesWayToTheStoredDate) {
  DateField(u"yyyy-MM-dd");
  // The field starts at 1, so 5 is just behind "2024".
  PlaceCaret(5);
  Type(u"garbage");
  EXPECT_EQ(u"2024garbage-03-01", FieldText(1));
  ClearLog();
  PlaceCaret(0);
  EXPECT_EQ(u"2024-03-01", FieldText(1));
  EXPECT_EQ(0, Notices(QDN_DATEFIELDCHANGED));
  EXPECT_EQ(kMarch1st2024, StoredTicks(1));
  ExpectWholeDocument();
}

TEST_F(DateFieldsTest, TypedTextNamingAnotherDateBecomesTheValue) {
  DateField(u"yyyy-MM-dd");
  // Between the 0 and the 1 of the day: the backspace takes the 0 and the typed 2 makes it 21,
  // hence the 20 days added below.
  PlaceCaret(10);
  Type(u"\b");
  Type(u"2");
  EXPECT_EQ(u"2024-03-21", FieldText(1));
  ClearLog();
  PlaceCaret(0);
  EXPECT_EQ(1, Notices(QDN_DATEFIELDCHANGED));
  EXPECT_EQ(kMarch1st2024 + 20 * kTicksPerDay, StoredTicks(1));
  EXPECT_EQ(u"2024-03-21", FieldText(1));
}

TEST_F(DateFieldsTest, AnEmptiedDateFieldStoresNoDate) {
  DateField(u"yyyy-MM-dd");
  // The ten characters of the date, without the letters around it.
  Select(11, 1);
  ClearLog();
  Type(u"\b");
  EXPECT_EQ(1, Notices(QDN_FIELDTEXTCHANGED));
  EXPECT_EQ(1, Send(QDM_FIELDEXISTS, 1));
  EXPECT_EQ(u"", FieldText(1));
  ClearLog();
  PlaceCaret(0);
  EXPECT_EQ(1, Notices(QDN_DATEFIELDCHANGED));
  EXPECT_EQ(0u, StoredTicks(1));
  EXPECT_EQ(1, Send(QDM_FIELDEXISTS, 1));
  ExpectWholeDocument();
}

TEST_F(DateFieldsTest, TheHostGetsTheLanguagesPicturesOfADateFieldOnly) {
  DateField(u"");
  EXPECT_EQ(u"3/1/2024", FieldText(1));  // an empty picture: the short date
  auto* list = reinterpret_cast<const char16_t*>(Send(QDM_GETDATEFORMATS, 1));
  ASSERT_NE(nullptr, list);
  std::vector<std::u16string> pictures;
  // The pictures follow one another, each with its terminator, and an empty one ends the list.
  // They are copied because the caller frees the block next.
  for (const char16_t* p = list; *p != 0; p += std::char_traits<char16_t>::length(p) + 1) pictures.emplace_back(p);
  GlobalFree(const_cast<char16_t*>(list));
  ASSERT_GE(pictures.size(), 2u);
  EXPECT_EQ(u"M/d/yyyy", pictures.front());
  EXPECT_NE(pictures.end(), std::find(pictures.begin(), pictures.end(), u"dddd, MMMM d, yyyy"));
  PlaceCaret(0);
  ASSERT_EQ(2, InsertTyped(QDFT_TEXTFORMFIELD, 0, nullptr, 0, u"t"));
  EXPECT_EQ(0, Send(QDM_GETDATEFORMATS, 2));
  EXPECT_EQ(0, Send(QDM_GETDATEFORMATS, 9));
}

}  // namespace
}  // namespace qdtest
