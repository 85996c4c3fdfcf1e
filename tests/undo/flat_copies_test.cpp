// Flat copies of records with strings: a record packed to an odd size still gets its strings
// at an aligned offset, each pointer of the copy aimed at its own copy, a null one kept null.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "qdwin/kernel.h"
#include "undo/flat_copies.h"

namespace {

#pragma pack(push, 1)
struct OddRecord {
  uint8_t tag;
  const char16_t* first;
  const char16_t* second;
  const char16_t* third;
  uint8_t tail[4];
};
#pragma pack(pop)
static_assert(sizeof(OddRecord) % 2 == 1);

TEST(FlatCopies, StringsFollowAnOddRecordAligned) {
  OddRecord r{};
  r.tag = 7;
  r.first = u"alpha";
  r.third = u"z";
  r.tail[3] = 9;
  static constexpr size_t kOffsets[] = {offsetof(OddRecord, first), offsetof(OddRecord, second),
                                        offsetof(OddRecord, third)};
  HGLOBAL block = qd::CopyRecordWithStrings(&r, sizeof(r), kOffsets, 3);
  ASSERT_NE(block, nullptr);
  OddRecord copy{};
  std::memcpy(&copy, block, sizeof(copy));
  // Packed members are read by value: references to them would be misaligned.
  const uint8_t tag = copy.tag, last = copy.tail[3];
  const char16_t* first = copy.first;
  const char16_t* second = copy.second;
  const char16_t* third = copy.third;
  const char16_t* source = r.first;
  EXPECT_EQ(tag, 7);
  EXPECT_EQ(last, 9);
  ASSERT_NE(first, nullptr);
  EXPECT_NE(first, source) << "the copy's own string";
  EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % alignof(char16_t), 0u);
  EXPECT_EQ(std::u16string(first), u"alpha");
  EXPECT_EQ(second, nullptr);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(std::u16string(third), u"z");
  GlobalFree(block);
}

}  // namespace
