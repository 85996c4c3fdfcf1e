// The growable array's capacity rule and its refusals.
#include <gtest/gtest.h>

#include "fields/proofing_mark.h"
#include "store/growable_array.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Pins down how capacity follows the item count, what a resize keeps, and which changes the array
// refuses. Growth doubles, 4 to 8, unless more is needed, 2 to 10; shrinking halves once per call,
// so 16 holding 1 gives 8.
TEST(GrowableArray, CapacityFollowsTheRule) {
  struct Case {
    uint16_t capacity, n, expected;
  };
  const Case cases[] = {{4, 5, 8}, {8, 3, 4}, {8, 5, 8}, {8, 0, 0}, {0, 1, 2}, {2, 10, 10}, {16, 1, 8}, {4, 4, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, GrowableCapacityFor(c.capacity, c.n)) << c.capacity << " -> " << c.n;
  }
}

TEST(GrowableArray, ResizeKeepsItemsAndZeroesNewRoom) {
  GrowableArray<ProofingMark> marks{};
  marks.kind = kGrowableKindProofing;
  ASSERT_EQ(kOk, marks.Resize(4));
  marks[3] = ProofingMark{7, 9, 1};
  EXPECT_TRUE(ResizeProofingItems(&marks, 5));
  EXPECT_EQ(8, marks.capacity);
  EXPECT_EQ(7, marks[3].start);
  EXPECT_EQ(0, marks[4].start);
  // Asking for the same count again changes nothing and returns false.
  EXPECT_FALSE(ResizeProofingItems(&marks, 5));
  EXPECT_TRUE(ResizeProofingItems(&marks, 0));
  EXPECT_EQ(nullptr, marks.items);
  EXPECT_EQ(0, marks.capacity);
}

TEST(GrowableArray, RefusesWhileInUseAndBadRemovals) {
  GrowableArray<ProofingMark> sections{};
  sections.kind = 0;  // may not become empty
  ASSERT_EQ(kOk, sections.Resize(2));
  {
    // The scope must close before the removals below, which would otherwise be refused as in use.
    InUseScope<ProofingMark> in_use(sections);
    EXPECT_EQ(0x2E43, sections.Resize(3));
    EXPECT_EQ(0x2E46, sections.Remove(0, 1));
  }
  // Two items from index 1 run past the count of 2; two from index 0 would empty the array.
  EXPECT_EQ(0xAE44, sections.Remove(1, 2));
  EXPECT_EQ(0xAE45, sections.Remove(0, 2));
  EXPECT_EQ(kOk, sections.Remove(0, 1));
  EXPECT_EQ(1, sections.count);
  sections.Free();
}

}  // namespace
}  // namespace qd
