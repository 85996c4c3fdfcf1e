// Flag words and their change requests.
#include <gtest/gtest.h>

#include "core/flag_words.h"

namespace {

TEST(FlagWords, ApplyFlagChange) {
  struct Case {
    uint16_t flags;
    uint32_t change;
    uint16_t expected;
  };
  const Case cases[] = {{0x0000, 0x00000005, 0x0005}, {0x00FF, 0x000F0000, 0x00F0}, {0x0001, 0x00010001, 0x0000},
                        {0x8000, 0x00000000, 0x8000}, {0x1234, 0xFFFF0000, 0x0000}, {0x0000, 0x0000FFFF, 0xFFFF}};
  for (const Case& c : cases) EXPECT_EQ(qd::ApplyFlagChange(c.flags, c.change), c.expected) << std::hex << c.change;
}

TEST(FlagWords, ApplyGroupedFlagChange) {
  struct Case {
    uint32_t change;
    uint16_t flags;
    uint16_t expected;
  };
  const Case cases[] = {
      {0x10000, 0x0011, 0x0010},  // group 1 cleared, group 2 kept, 0x80 clear in the change
      {0x20000, 0x0011, 0x0001},  // the other way round
      {0x0002, 0x0011, 0x0012},   // another position replaces the old one
      {0x0006, 0x0000, 0x0002},   // the first requested bit of the group wins
      {0x0060, 0x0010, 0x0020},   // capitals: the first of 0x20, 0x40
      {0x0080, 0x0001, 0x0081},   // 0x80 comes from the change ...
      {0x0000, 0x0081, 0x0001},   // ... and clears when the change lacks it
      {0x30000, 0x0F7F, 0x0F00},  // both groups to none; bits above 0x80 stay
      {0x0000, 0xFF15, 0xFF15},   // nothing named: only 0x80 follows the change
  };
  for (const Case& c : cases) {
    EXPECT_EQ(qd::ApplyGroupedFlagChange(c.change, c.flags), c.expected)
        << std::hex << "change " << c.change << " flags " << c.flags;
  }
}

TEST(FlagWords, GroupedRequestReproducesTheFlags) {
  EXPECT_EQ(qd::MakeGroupedFlagRequest(0x0000), 0x30000u);
  EXPECT_EQ(qd::MakeGroupedFlagRequest(0x0001), 0x20001u);
  EXPECT_EQ(qd::MakeGroupedFlagRequest(0x0020), 0x10020u);
  EXPECT_EQ(qd::MakeGroupedFlagRequest(0x00A4), 0x00A4u);
  // Applied to any word, the request gives the groups and bit 0x80 of a word with at most one
  // bit per group.
  for (uint16_t flags : {0x0000, 0x0001, 0x0024, 0x0088, 0x00C8}) {
    for (uint16_t other : {0x0000, 0x0002, 0x00FF, 0x0041}) {
      EXPECT_EQ(qd::ApplyGroupedFlagChange(qd::MakeGroupedFlagRequest(flags), other) & 0xFF, flags & 0xFF);
    }
  }
}

TEST(FlagWords, MarkMixedFlags) {
  EXPECT_EQ(qd::MarkMixedFlags(0x0001, 0x0003), 0x00020001u);
  EXPECT_EQ(qd::MarkMixedFlags(0x0000, 0x0000), 0u);
  EXPECT_EQ(qd::MarkMixedFlags(0x12340005, 0x00000005), 0x0005u) << "only the low half of the common flags";
  EXPECT_EQ(qd::MarkMixedFlags(0x0000, 0xFFFF0001), 0x00010000u) << "the other flags count in 16 bits";
}

}  // namespace
