// Global memory: movable blocks that really move, lock counts, resizing, fixed blocks that
// are their own pointer, and injected allocation failures.
#include <gtest/gtest.h>

#include <cstring>

#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace {

#ifdef QD_DEBUG_MEMORY
// Drives the global heap through its handles: allocate, lock to get a pointer, use it, unlock,
// resize and free. A movable block may change address once its last lock is gone, so pointers have
// to be fetched again after an unlock or a resize. The fixture notes the block count before each
// test, then resets the hooks, checks the heap and compares the count, so a test must free all it
// allocates. Whether blocks move by default depends on QD_DEBUG_MEMORY; tests that rely on one
// behaviour set it themselves.
constexpr BOOL kMovingByDefault = TRUE;
#else
constexpr BOOL kMovingByDefault = FALSE;
#endif

class GlobalMemory : public ::testing::Test {
 protected:
  void SetUp() override { blocks_at_start_ = QdTestCountGlobalBlocks(); }
  // Runs even after a fatal assertion, so a test that stops early cannot pass its moving mode or
  // pending failure on to the next one.
  void TearDown() override {
    QdTestSetMovingMemory(kMovingByDefault);
    QdTestFailAllocations(0, FALSE);
    EXPECT_TRUE(QdTestCheckGlobalHeap());
    EXPECT_EQ(QdTestCountGlobalBlocks(), blocks_at_start_) << "a test leaked a block";
  }
  // A baseline is kept, not an assumed 0, so blocks allocated outside the test are not reported as
  // its leaks.
  UINT blocks_at_start_ = 0;
};

TEST_F(GlobalMemory, UnlockedMovableBlockMovesOnEveryFirstLock) {
  QdTestSetMovingMemory(TRUE);
  HGLOBAL block = GlobalAlloc(GHND, 16);
  ASSERT_NE(block, nullptr);
  auto* first = static_cast<char*>(GlobalLock(block));
  std::strcpy(first, "kept");
  EXPECT_EQ(GlobalLock(block), first) << "a locked block stays where it is";
  GlobalUnlock(block);
  GlobalUnlock(block);
  // Two locks were matched by two unlocks, so the count is back at 0 and this is a first lock
  // again. The content moves along and the handle stays the same.
  auto* second = static_cast<char*>(GlobalLock(block));
  EXPECT_NE(second, first) << "a pointer kept past the unlock must be stale";
  EXPECT_STREQ(second, "kept");
  EXPECT_EQ(GlobalHandle(second), block);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST_F(GlobalMemory, WithoutMovingModeABlockStaysPut) {
  QdTestSetMovingMemory(FALSE);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  void* first = GlobalLock(block);
  GlobalUnlock(block);
  EXPECT_EQ(GlobalLock(block), first);
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(GlobalMemory, LockCountsAndFlags) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 4);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(GlobalFlags(block), static_cast<UINT>(GMEM_DISCARDABLE));
  GlobalLock(block);
  GlobalLock(block);
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 2u);
  // The result says whether locks remain, so FALSE has two meanings that only the last error
  // separates: ERROR_SUCCESS when this call released the last lock, ERROR_NOT_LOCKED when the
  // count was already 0.
  EXPECT_TRUE(GlobalUnlock(block)) << "still locked once";
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);
  GlobalFree(block);
}

TEST_F(GlobalMemory, ZeroInitAndReAllocKeepContentAndZeroTheGrowth) {
  for (BOOL moving : {TRUE, FALSE}) {
    SCOPED_TRACE(moving ? "moving" : "staying");
    QdTestSetMovingMemory(moving);
    HGLOBAL block = GlobalAlloc(GHND, 4);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], 0) << i;
    std::memcpy(bytes, "abcd", 4);
    GlobalUnlock(block);
    // The sizes grow, shrink to 2 and grow again. The shrink cuts off "cd", so the step to 64 has
    // to zero bytes 2 and 3 and must not bring the old letters back. Only "ab" survives all four
    // steps.
    for (SIZE_T size : {SIZE_T{4096}, SIZE_T{2}, SIZE_T{64}, SIZE_T{100000}}) {
      HGLOBAL resized = GlobalReAlloc(block, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
      ASSERT_EQ(resized, block) << "a movable block keeps its handle";
      EXPECT_EQ(GlobalSize(block), size);
      // Fetched again after each resize, because the block may have moved while it was unlocked.
      bytes = static_cast<unsigned char*>(GlobalLock(block));
      EXPECT_EQ(std::memcmp(bytes, "ab", 2), 0) << size;
      GlobalUnlock(block);
    }
    bytes = static_cast<unsigned char*>(GlobalLock(block));
    for (int i = 2; i < 100000; ++i) ASSERT_EQ(bytes[i], 0) << "grown room must be zero, byte " << i;
    GlobalUnlock(block);
    GlobalFree(block);
  }
}

TEST_F(GlobalMemory, LockedBlockMovesOnlyWhenTheCallerAllows) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
  void* locked = GlobalLock(block);
  // Without GMEM_MOVEABLE a locked block can only be resized where it stands, and 16 bytes cannot
  // grow to 1048576 that way. The failed call leaves size and content alone.
  EXPECT_EQ(GlobalReAlloc(block, 1 << 20, 0), nullptr) << "locked and not allowed to move";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalSize(block), 16u);
  EXPECT_EQ(GlobalReAlloc(block, 8, 0), block) << "shrinking in place works while locked";
  // Locks a second time only to read the address, and the unlock that follows brings the count
  // back to 1.
  EXPECT_EQ(GlobalLock(block), locked);
  GlobalUnlock(block);
  // Here GMEM_MOVEABLE permits a move despite the lock. After this call the old locked pointer
  // must not be used.
  EXPECT_EQ(GlobalReAlloc(block, 1 << 20, GMEM_MOVEABLE), block);
  EXPECT_EQ(GlobalSize(block), SIZE_T{1} << 20);
  EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 1u) << "the lock count survives the move";
  GlobalUnlock(block);
  GlobalFree(block);
}

TEST_F(GlobalMemory, FixedBlockIsItsOwnPointer) {
  HGLOBAL block = GlobalAlloc(GPTR, 24);
  ASSERT_NE(block, nullptr);
  auto* bytes = static_cast<unsigned char*>(block);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(bytes[i], 0);
  // Marks the last byte, so the check after the resize shows that the old content was copied to
  // its very end.
  bytes[23] = 1;
  EXPECT_EQ(GlobalLock(block), block);
  // A fixed block keeps no lock count, so even the unlock that follows a lock reports that nothing
  // is locked.
  EXPECT_FALSE(GlobalUnlock(block));
  EXPECT_EQ(GlobalSize(block), 24u);
  EXPECT_EQ(GlobalHandle(block), block);
  EXPECT_EQ(GlobalFlags(block), 0u);
  // For a fixed block, GMEM_MOVEABLE lets the resize return a different address. As that address
  // is also the handle, only grown may be used and freed from here on.
  HGLOBAL grown = GlobalReAlloc(block, 4000, GMEM_MOVEABLE | GMEM_ZEROINIT);
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(static_cast<unsigned char*>(grown)[23], 1);
  EXPECT_EQ(GlobalSize(grown), 4000u);
  EXPECT_EQ(GlobalFree(grown), nullptr);
}

TEST_F(GlobalMemory, ModifyTurnsAFixedBlockMovable) {
  // Eight bytes are the seven digits and their terminator, which the string comparison below
  // relies on.
  HGLOBAL fixed = GlobalAlloc(GMEM_FIXED, 8);
  std::memcpy(fixed, "1234567", 8);
  // The conversion replaces the fixed block with a new handle. Only the new one is freed, and the
  // fixture's count would show it if the old block remained.
  HGLOBAL movable = GlobalReAlloc(fixed, 0, GMEM_MODIFY | GMEM_MOVEABLE);
  ASSERT_NE(movable, nullptr);
  EXPECT_NE(movable, fixed);
  EXPECT_EQ(GlobalSize(movable), 8u) << "GMEM_MODIFY ignores the size";
  EXPECT_STREQ(static_cast<char*>(GlobalLock(movable)), "1234567");
  GlobalUnlock(movable);
  GlobalFree(movable);
}

TEST_F(GlobalMemory, InvalidAndStaleHandlesAreRefused) {
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 8);
  EXPECT_NE(block, GlobalLock(block)) << "a movable handle is never its data pointer";
  GlobalUnlock(block);
  ASSERT_EQ(GlobalFree(block), nullptr);
  int on_stack = 0;
  // One handle has been freed and the other was never allocated. Each function reports this in its
  // own way: null, size 0, GMEM_INVALID_HANDLE, or, for GlobalFree, the handle itself.
  for (HGLOBAL bad : {block, static_cast<HGLOBAL>(&on_stack)}) {
    EXPECT_EQ(GlobalLock(bad), nullptr);
    EXPECT_EQ(GlobalSize(bad), 0u);
    EXPECT_EQ(GlobalFlags(bad), static_cast<UINT>(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalFree(bad), bad);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalReAlloc(bad, 16, GMEM_MOVEABLE), nullptr);
  }
  EXPECT_EQ(GlobalFree(nullptr), nullptr);
}

TEST_F(GlobalMemory, InjectedFailuresHitTheNthAllocation) {
  struct Case {
    UINT nth;
    BOOL persistent;
    bool fails[4];
  };
  // nth counts from 1, starting when the hook is called. {3, FALSE} fails only the third
  // allocation, {2, TRUE} fails the second and all that follow, and 0 turns failures off.
  const Case cases[] = {
      {1, FALSE, {true, false, false, false}},
      {3, FALSE, {false, false, true, false}},
      {2, TRUE, {false, true, true, true}},
      {0, FALSE, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    QdTestFailAllocations(c.nth, c.persistent);
    HGLOBAL blocks[4];
    for (int i = 0; i < 4; ++i) {
      // Even turns ask for movable blocks and odd turns for fixed ones, which shows that both
      // kinds advance the same counter.
      blocks[i] = GlobalAlloc(i % 2 ? GMEM_FIXED : GHND, 32);
      EXPECT_EQ(blocks[i] == nullptr, c.fails[i]) << "nth " << c.nth << " allocation " << i;
      if (!blocks[i]) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
      }
    }
    QdTestFailAllocations(0, FALSE);
    // Failed slots hold null, which GlobalFree accepts, so they need no check.
    for (HGLOBAL block : blocks) GlobalFree(block);
  }
}

TEST_F(GlobalMemory, FailedReAllocLeavesTheBlockAsItWas) {
  HGLOBAL block = GlobalAlloc(GHND, 8);
  std::memcpy(GlobalLock(block), "content", 8);
  GlobalUnlock(block);
  // Set after the block exists, so the first allocation to be hit is the one inside GlobalReAlloc.
  QdTestFailAllocations(1, FALSE);
  EXPECT_EQ(GlobalReAlloc(block, 100, GMEM_MOVEABLE), nullptr);
  EXPECT_EQ(GlobalSize(block), 8u);
  EXPECT_STREQ(static_cast<char*>(GlobalLock(block)), "content");
  GlobalUnlock(block);
  EXPECT_NE(GlobalReAlloc(block, 100, GMEM_MOVEABLE), nullptr) << "the failure was transient";
  GlobalFree(block);
}

TEST_F(GlobalMemory, BlockCountFollowsAllocAndFree) {
  HGLOBAL a = GlobalAlloc(GHND, 1);
  // A block of size 0 still counts as one and has to be freed like any other.
  HGLOBAL b = GlobalAlloc(GPTR, 0);
  ASSERT_NE(b, nullptr) << "an empty fixed block is still a unique pointer";
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks_at_start_ + 2);
  GlobalFree(a);
  GlobalFree(b);
}

}  // namespace
