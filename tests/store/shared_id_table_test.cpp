// SharedIdTable and the paragraph-format pool over it.
#include <gtest/gtest.h>

#include "format/paragraph_format.h"
#include "store/paragraph_format_pool.h"
#include "store/shared_id_table.h"

namespace qd {
namespace {

// Checks how equal records come to share one small id with a reference count, first on a bare
// table of one-number records and then on the paragraph-format pool. Interning hands out an id and
// takes a reference, and releasing gives references back. When the last one goes, the entry goes
// too and its id is free for the next new record. The bare tables are local to their tests, while
// the pool is shared state, so the test that counts on ids starting at 1 empties it first.
struct Record {
  uint32_t value;
};

TEST(SharedIdTable, EqualRecordsShareOneEntry) {
  SharedIdTable table(sizeof(Record));
  const Record a{5};
  EXPECT_EQ(1u, table.Intern(&a, kInternByContents));
  EXPECT_EQ(1u, table.Intern(&a, kInternByContents));
  EXPECT_EQ(1, table.count());
  EXPECT_EQ(2, table.ReferenceCount(1));
}

TEST(SharedIdTable, FreedGapIsReusedInOrder) {
  SharedIdTable table(sizeof(Record));
  for (uint32_t v = 1; v <= 3; ++v) {
    const Record r{v};
    ASSERT_EQ(v, table.Intern(&r, kInternByContents));
  }
  // Id 2 had a single reference, so this frees it. The record 99 then takes the gap, and id 3 must
  // still lead to its own record.
  ASSERT_EQ(kOk, table.Release(2, false));
  EXPECT_EQ(2, table.count());
  const Record fresh{99};
  EXPECT_EQ(2u, table.Intern(&fresh, kInternByContents));
  EXPECT_EQ(3, table.count());
  Record read{};
  ASSERT_TRUE(table.Read(2, &read));
  EXPECT_EQ(99u, read.value);
  ASSERT_TRUE(table.Read(3, &read));
  EXPECT_EQ(3u, read.value);
}

TEST(SharedIdTable, ForceModesAndAbsentIds) {
  SharedIdTable table(sizeof(Record));
  const Record a{1};
  ASSERT_EQ(1u, table.Intern(&a, kInternByContents));
  // Besides the named modes, the second argument can be an id. No record is needed then, and entry
  // 1 now has two references.
  EXPECT_EQ(1u, table.Intern(nullptr, 1));  // one more reference by id
  // This mode makes a new entry although an equal record is already stored as id 1.
  EXPECT_EQ(2u, table.Intern(&a, kInternAlwaysNew));
  EXPECT_EQ(2, table.count());
  EXPECT_EQ(0x3346, table.Release(7, false));
  EXPECT_EQ(2, table.count());
  // A lookup of an id the table lacks is not found, never another entry.
  EXPECT_EQ(uint32_t{0x3346} << 16, table.Intern(nullptr, 7));
  Record read{123};
  EXPECT_FALSE(table.Read(7, &read));
  // A failed read leaves the caller's record as it was.
  EXPECT_EQ(123u, read.value);
  // With true, both references to entry 1 are dropped in one call.
  EXPECT_EQ(kOk, table.Release(1, true));
  EXPECT_EQ(0, table.ReferenceCount(1));
  EXPECT_EQ(kOk, table.Release(2, false));
  EXPECT_TRUE(table.empty());
  // An empty table answers with a different code than a table that merely lacks the id.
  EXPECT_EQ(0x3347, table.Release(2, false));
  EXPECT_EQ(1u, table.Intern(&a, 5));  // an empty store always starts at id 1
}

TEST(SharedIdTable, ReferencesTakenAndGivenBackManyAtOnce) {
  SharedIdTable table(sizeof(Record));
  const Record a{1};
  const Record b{2};
  ASSERT_EQ(1u, table.Intern(&a, kInternByContents));
  ASSERT_EQ(2u, table.Intern(&b, kInternByContents));
  // One reference from the intern and four more make 5. Giving back 3 and then 2 brings it to 0,
  // which removes entry 1 but leaves entry 2 under its old id.
  EXPECT_TRUE(table.AddReferences(1, 4));
  EXPECT_EQ(5, table.ReferenceCount(1));
  EXPECT_FALSE(table.AddReferences(9, 1)) << "an id the table lacks";
  EXPECT_EQ(kOk, table.ReleaseReferences(1, 3));
  EXPECT_EQ(2, table.ReferenceCount(1));
  EXPECT_EQ(kOk, table.ReleaseReferences(1, 2));
  EXPECT_EQ(0, table.ReferenceCount(1)) << "the last reference takes the entry";
  EXPECT_EQ(1, table.count());
  Record read{};
  ASSERT_TRUE(table.Read(2, &read));
  EXPECT_EQ(2u, read.value);
  EXPECT_EQ(0x3346, table.ReleaseReferences(1, 1));
}

TEST(ParagraphFormatPool, InternTwiceReleaseTwiceRestartsAtOne) {
  // Entries left by earlier code in the same process would shift the ids expected below.
  FreeParagraphFormatPool();
  ParagraphFormat format;
  InitDefaultParagraphFormat(&format, false);
  format.space_after = 77;
  EXPECT_EQ(1u, InternParagraphFormat(&format, 0));
  EXPECT_EQ(1u, InternParagraphFormat(&format, 0));
  EXPECT_EQ(2, ParagraphFormatReferences(1));
  ParagraphFormat read;
  EXPECT_EQ(1, GetParagraphFormat(1, &read));
  EXPECT_EQ(77, read.space_after);
  EXPECT_EQ(0, GetParagraphFormat(2, &read));
  EXPECT_EQ(kOk, ReleaseParagraphFormat(1));
  EXPECT_EQ(kOk, ReleaseParagraphFormat(1));
  EXPECT_EQ(0, ParagraphFormatCount());
  format.space_after = 1;
  // Once both references are returned the pool is empty, so a different format gets id 1 again.
  EXPECT_EQ(1u, InternParagraphFormat(&format, 0));
  EXPECT_EQ(kOk, ReleaseParagraphFormat(1));
}

TEST(ParagraphFormatPool, DefaultFormatValues) {
  ParagraphFormat format;
  InitDefaultParagraphFormat(&format, true);
  // The casts hand the macros plain int copies, so a failure prints numbers even for character
  // fields.
  EXPECT_EQ(0x4100, static_cast<int>(format.flags));
  EXPECT_EQ(100, static_cast<int>(format.line_spacing));
  EXPECT_EQ(0x20, static_cast<int>(format.frame_flags));
  EXPECT_EQ(15, static_cast<int>(format.frame_line_width));
  EXPECT_EQ(15876, static_cast<int>(format.tabs[13].position));
  EXPECT_EQ(2, static_cast<int>(format.tabs[0].type));
  EXPECT_EQ(9, static_cast<int>(format.number_separator));
  EXPECT_EQ(0xB7, static_cast<int>(format.list_format.bullet_char));
  EXPECT_EQ(u'S', static_cast<int>(format.list_format.bullet_font[0]));
  EXPECT_EQ(1, static_cast<int>(format.list_format.number_prefix[0]));
  EXPECT_EQ(u'.', static_cast<int>(format.list_format.number_suffix[0]));
}

TEST(ParagraphFormatPool, CountsLineFeedsOnly) {
  const char bytes[] = "a\r\nb\nc\r";
  // The arguments after the buffer are the size of a character in bytes and the number of
  // characters. Carriage returns are not counted, alone or before a line feed.
  EXPECT_EQ(2, CountLineFeeds(bytes, 1, 7));
  const char16_t wide[] = u"\n\n\r";
  EXPECT_EQ(2, CountLineFeeds(wide, 2, 3));
}

}  // namespace
}  // namespace qd
