#include "core/small_buffer.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace qd {
namespace {

// Below, at and past the local room: every value set, each writable on its own, and the
// heap taken only past the room.
TEST(SmallBufferTest, HoldsEveryValueOnTheStackOrTheHeap) {
  struct Case {
    size_t n;
    bool heap;
  };
  for (const Case& c : {Case{0, false}, Case{1, false}, Case{8, false}, Case{9, true}, Case{1000, true}}) {
    SmallBuffer<uint32_t, 8> buffer(c.n, 7u);
    ASSERT_EQ(buffer.size(), c.n);
    EXPECT_EQ(buffer.on_heap(), c.heap) << c.n;
    for (size_t i = 0; i < c.n; ++i) ASSERT_EQ(buffer[i], 7u) << c.n << " " << i;
    for (size_t i = 0; i < c.n; ++i) buffer[i] = static_cast<uint32_t>(i);
    for (size_t i = 0; i < c.n; ++i) ASSERT_EQ(buffer.data()[i], i) << c.n << " " << i;
  }
}

}  // namespace
}  // namespace qd
