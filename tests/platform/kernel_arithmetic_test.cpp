// MulDiv rounding, the critical section, the tick clock and the thread ids.
#include <gtest/gtest.h>

#include <climits>
#include <thread>

#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace {

TEST(MulDiv, RoundsHalfAwayFromZeroAndReportsOverflow) {
  struct Case {
    int number, numerator, denominator, expected;
  };
  // The product needs 64 bits: 100000 * 144000 is 14400000000, which divided by 9600 fits again as
  // 1500000. A zero divisor or a result out of range gives -1, which is also the proper answer for
  // -1 * 1 / 2. INT_MIN / -1 misses the range by one, while -1073741824 * 2 just fits as INT_MIN.
  const Case cases[] = {
      {1, 1, 2, 1},       {-1, 1, 2, -1},     {3, 1, 2, 2},         {-3, 1, 2, -2},
      {5, 1, 3, 2},       {4, 1, 3, 1},       {-5, 1, 3, -2},       {1, -3, 2, -2},
      {7, -1, -2, 4},     {0, 5, 3, 0},       {10, 20, 0, -1},      {100000, 144000, 9600, 1500000},
      {INT_MAX, 2, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, 1, 1, INT_MIN},
      {INT_MIN, -1, 1, -1}, {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, {2000, 1440, 1000, 2880},
      {-2147483647, 3, 2, -1}, {1073741824, 2, 1, -1}, {-1073741824, 2, 1, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
        << c.number << " * " << c.numerator << " / " << c.denominator;
  }
}

TEST(CriticalSection, RecursesOnTheOwnerAndExcludesOthers) {
  CRITICAL_SECTION section;
  InitializeCriticalSection(&section);
  EnterCriticalSection(&section);
  EnterCriticalSection(&section);
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  EXPECT_EQ(section.RecursionCount, 3);
  BOOL other_got_it = TRUE;
  // The try has to come from another thread, since the owner would simply get in again. Joining at
  // once makes the result ready to read.
  std::thread([&] { other_got_it = TryEnterCriticalSection(&section); }).join();
  EXPECT_FALSE(other_got_it);
  // Three leaves match the two enters and the successful try; fewer would keep the section locked
  // for other threads.
  for (int i = 0; i < 3; ++i) LeaveCriticalSection(&section);
  EXPECT_EQ(section.RecursionCount, 0);
  std::thread([&] {
    other_got_it = TryEnterCriticalSection(&section);
    // The thread that got the section must leave it itself, or the main thread could not enter
    // below.
    if (other_got_it) LeaveCriticalSection(&section);
  }).join();
  EXPECT_TRUE(other_got_it);
  LeaveCriticalSection(&section);  // not held: ignored rather than corrupting the lock
  EXPECT_TRUE(TryEnterCriticalSection(&section));
  LeaveCriticalSection(&section);
  DeleteCriticalSection(&section);
}

TEST(TickClock, ManualClockMovesOnlyWhenTold) {
  QdTestUseManualClock(TRUE);
  DWORD start = GetTickCount();
  ULONGLONG start64 = GetTickCount64();
  EXPECT_EQ(GetTickCount(), start);
  QdTestAdvanceClock(250);
  EXPECT_EQ(GetTickCount(), start + 250);
  Sleep(1000);
  EXPECT_EQ(GetTickCount(), start + 1250) << "Sleep advances the manual clock";
  // The 32-bit count is the low half of the 64-bit one, so both must come from the same clock.
  EXPECT_EQ(GetTickCount64() & 0xFFFFFFFFu, GetTickCount());
  QdTestAdvanceClock(1000000);
  // The clock is handed back before the last check, which adds up all the steps: 250 + 1000 +
  // 1000000 = 1001250.
  QdTestUseManualClock(FALSE);
  EXPECT_GE(GetTickCount64(), start64 + 1001250u) << "the real clock goes on from the manual one, never backwards";
}

TEST(ThreadIds, DifferPerThreadAndStayStable) {
  DWORD mine = GetCurrentThreadId();
  EXPECT_EQ(GetCurrentThreadId(), mine);
  DWORD other = 0;
  std::thread([&] { other = GetCurrentThreadId(); }).join();
  // The main thread is still running, so its id cannot have been given to the other thread.
  EXPECT_NE(other, mine);
  EXPECT_NE(GetCurrentProcessId(), 0u);
}

}  // namespace
