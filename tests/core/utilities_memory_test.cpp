// MakeFixedMemoryCopy, also when memory is short.
#include <gtest/gtest.h>

#include <cstring>

#include "core/memory_blocks.h"
#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace {

// Drives the copy routine against a kernel layer whose live blocks can be counted and whose
// allocations can be made to fail. MakeMovableBlock supplies a movable source with known bytes.
// Each test then follows ownership: a successful copy consumes the source, a failed one leaves it
// with the caller.
HGLOBAL MakeMovableBlock(const char* bytes, size_t size) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!block) return nullptr;
  void* data = GlobalLock(block);
  std::memcpy(data, bytes, size);
  GlobalUnlock(block);
  return block;
}

TEST(FixedMemoryCopy, CopiesAndFreesTheSource) {
  const char bytes[] = "twelve bytes";
  // Counted before the source exists, so source plus copy minus the freed source leaves exactly
  // one more block.
  UINT before = QdTestCountGlobalBlocks();
  HGLOBAL source = MakeMovableBlock(bytes, sizeof(bytes));
  ASSERT_NE(source, nullptr);
  HGLOBAL copy = qd::MakeFixedMemoryCopy(source);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(GlobalFlags(copy) & GMEM_MOVEABLE, 0u);
  EXPECT_EQ(GlobalSize(copy), sizeof(bytes));
  EXPECT_EQ(std::memcmp(copy, bytes, sizeof(bytes)), 0) << "a fixed block is its own pointer";
  EXPECT_EQ(QdTestCountGlobalBlocks(), before + 1) << "the source block is freed";
  GlobalFree(copy);
}

TEST(FixedMemoryCopy, KeepsTheSourceWhenTheCopyCannotBeMade) {
  const char bytes[] = "keep me";
  HGLOBAL source = MakeMovableBlock(bytes, sizeof(bytes));
  ASSERT_NE(source, nullptr);
  // Counted with the source already alive: an equal count afterwards means that neither the source
  // was lost nor a partial copy left behind.
  UINT before = QdTestCountGlobalBlocks();
  QdTestFailAllocations(1, FALSE);
  HGLOBAL copy = qd::MakeFixedMemoryCopy(source);
  // Switched off again before the retry below, which needs a working allocation.
  QdTestFailAllocations(0, FALSE);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(QdTestCountGlobalBlocks(), before);
  ASSERT_EQ(GlobalSize(source), sizeof(bytes)) << "the source is still a live block";
  const void* data = GlobalLock(source);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(std::memcmp(data, bytes, sizeof(bytes)), 0);
  GlobalUnlock(source);
  // The caller can go on with it once memory is back.
  HGLOBAL later = qd::MakeFixedMemoryCopy(source);
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(std::memcmp(later, bytes, sizeof(bytes)), 0);
  // Only the second copy is freed here, because the successful retry has already consumed the
  // source.
  GlobalFree(later);
}

TEST(FixedMemoryCopy, NullGivesNull) { EXPECT_EQ(qd::MakeFixedMemoryCopy(nullptr), nullptr); }

}  // namespace
