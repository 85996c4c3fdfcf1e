// The block array's growth and trimming: spare room stays a small fraction of the storage,
// growth stays amortised, and a trim gives the room back or, failing, keeps the items whole.
#include <gtest/gtest.h>

#include <cstdint>

#include "store/block_array.h"
#include "store/store_memory.h"

namespace {

struct Guard {
  ~Guard() { qd::store_testing::FailAllocations(0, false); }
};

TEST(BlockArrayTest, SpareRoomStaysUnderAFifthAndGrowthIsAmortised) {
  qd::BlockArray<uint16_t> array{};
  int reallocations = 0;
  for (uint16_t i = 0; i < 20000; ++i) {
    const uint32_t before = array.capacity;
    ASSERT_TRUE(array.Append(&i, 1));
    if (array.capacity != before) ++reallocations;
    ASSERT_GE(array.capacity, array.count);
    // At most a quarter over the count (the first 4 items excepted).
    ASSERT_LE(array.capacity, array.count < 4 ? 4u : array.count + (array.count + 3) / 4);
  }
  EXPECT_LE(reallocations, 45);
  for (uint16_t i = 0; i < 20000; ++i) ASSERT_EQ(i, array[i]);
  array.Free();
}

TEST(BlockArrayTest, ShrinkToFitGivesTheRoomBackAndAnEmptyArrayFreesIt) {
  qd::BlockArray<uint32_t> array{};
  const uint32_t items[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
  ASSERT_TRUE(array.Append(items, 9));
  ASSERT_TRUE(array.Reserve(40));
  array.ShrinkToFit();
  EXPECT_EQ(9u, array.capacity);
  for (uint32_t i = 0; i < 9; ++i) EXPECT_EQ(items[i], array[i]);
  array.Truncate(0);
  array.ShrinkToFit();
  EXPECT_EQ(nullptr, array.items);
  EXPECT_EQ(0u, array.capacity);
}

TEST(BlockArrayTest, AFailedShrinkKeepsTheItems) {
  Guard guard;
  qd::BlockArray<uint32_t> array{};
  const uint32_t items[] = {10, 20, 30};
  ASSERT_TRUE(array.Append(items, 3));
  ASSERT_TRUE(array.Reserve(64));
  qd::store_testing::FailAllocations(1, false);
  array.ShrinkToFit();
  EXPECT_EQ(64u, array.capacity);
  ASSERT_EQ(3u, array.count);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(items[i], array[i]);
  array.Free();
}

}  // namespace
