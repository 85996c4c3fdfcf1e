// The section format table and the section entries through edits.
#include <gtest/gtest.h>

#include "store/section_entries.h"
#include "store_fixture.h"

namespace qd::testing_store {
namespace {

using SectionsTest = StoreTest;

// Formats are told apart by the contents of the column array, not by its address: the pointer
// stays the same while 4000 becomes 4001, and the second intern must still give a new id.
TEST_F(SectionsTest, ColumnWidthsTellFormatsApart) {
  SectionFormat format;
  InitDefaultSectionFormat(&format);
  format.columns = 2;
  format.flags = (format.flags & ~kSectionEqualColumns) | kSectionExplicitColumns;
  int32_t columns[3] = {4000, 600, 5038};
  format.column_array = columns;
  int16_t a = 0;
  int16_t b = 0;
  int16_t again = 0;
  ASSERT_EQ(kOk, sections().TryIntern(format, &a));
  columns[0] = 4001;
  ASSERT_EQ(kOk, sections().TryIntern(format, &b));
  EXPECT_NE(a, b);
  ASSERT_EQ(kOk, sections().TryIntern(format, &again));
  EXPECT_EQ(b, again);
  SectionFormat stored;
  // The result is the entry's reference count, here 2 from the two interns that gave b.
  EXPECT_EQ(2, sections().GetSectionFormat(b, &stored));
  EXPECT_NE(columns, stored.column_array);  // a deep copy
  EXPECT_EQ(4001, stored.column_array[0]);
  EXPECT_EQ(kOk, sections().TryRelease(a, false));
  // With true, both references to b go at once, so the release after it finds no entry and fails.
  EXPECT_EQ(kOk, sections().TryRelease(b, true));
  EXPECT_EQ(0x3E54, sections().TryRelease(b, false));
}

TEST_F(SectionsTest, LowestFreeIdIsReused) {
  SectionFormat format;
  InitDefaultSectionFormat(&format);
  int16_t ids[3] = {};
  for (int i = 0; i < 3; ++i) {
    // Differing gaps keep the three formats from sharing one entry.
    format.column_gap = 300 + i;
    ASSERT_EQ(kOk, sections().TryIntern(format, &ids[i]));
  }
  ASSERT_EQ(kOk, sections().TryRelease(ids[1], false));
  format.column_gap = 999;
  int16_t fresh = 0;
  ASSERT_EQ(kOk, sections().TryIntern(format, &fresh));
  EXPECT_EQ(ids[1], fresh);
  // The new format sits in the middle id, and one release for each id gives back the references
  // the test took.
  for (int16_t id : {ids[0], fresh, ids[2]}) EXPECT_EQ(kOk, sections().TryRelease(id, false));
}

TEST_F(SectionsTest, OneSectionSpansTheDocument) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"hello\nworld"));
  int32_t range[2];
  EXPECT_EQ(1, GetSectionRange(instance(), 1, range));
  // The range counts characters from 1 and includes its end, so eleven characters give 1 to 11.
  // Asking for a section that does not exist returns 0.
  EXPECT_EQ(1, range[0]);
  EXPECT_EQ(11, range[1]);
  EXPECT_EQ(0, GetSectionRange(instance(), 2, range));
}

TEST_F(SectionsTest, DeletingIntoALaterSectionKeepsItsFormat) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"s1\ns2\ns3\ns4\n"));
  SectionFormat format;
  InitDefaultSectionFormat(&format);
  int16_t formats[3] = {};
  for (int i = 0; i < 3; ++i) {
    format.column_gap = 500 + i;
    ASSERT_EQ(kOk, sections().TryIntern(format, &formats[i]));
    // The new sections start at offsets 3, 6 and 9, the beginnings of "s2", "s3" and "s4".
    ASSERT_EQ(kOk, InsertSectionEntry(first(), static_cast<uint16_t>(3 * (i + 1)), formats[i], nullptr, 0, instance()));
    ASSERT_EQ(kOk, sections().TryRelease(formats[i], false));  // the entry holds its own
  }
  ASSERT_EQ(4, first()->sections.count);
  ExpectWhole();
  // From the middle of section 2 ("s2") to the middle of section 4 ("s4").
  ASSERT_EQ(kOk, Delete(first(), 10, 6));
  EXPECT_EQ(u"s1\ns4\n", TextOf(first()));
  ASSERT_EQ(2, first()->sections.count);
  EXPECT_EQ(formats[2], first()->sections[1].format_id + 0);
  SectionFormat read;
  // The entries held the only references, so the formats of the two removed sections are gone from
  // the table and the third keeps exactly one.
  EXPECT_EQ(0, sections().GetSectionFormat(formats[0], &read));
  EXPECT_EQ(0, sections().GetSectionFormat(formats[1], &read));
  EXPECT_EQ(1, sections().GetSectionFormat(formats[2], &read));
  EXPECT_NE(0u, instance()->layout_request_bits & 0x1000000);
  ExpectWhole();
}

TEST_F(SectionsTest, TextAreaComesFromTheMargins) {
  // The outputs start at 0, so a call that succeeded without writing them would fail the
  // comparisons.
  int32_t header = 0;
  int32_t footer = 0;
  int32_t height = 0;
  ASSERT_EQ(kOk, CalcSectionTextArea(instance(), first(), 0, 1, 1, &header, &footer, &height));
  EXPECT_EQ(1134, header);
  EXPECT_EQ(1134, footer);
  EXPECT_EQ(14570, height);
}

}  // namespace
}  // namespace qd::testing_store
