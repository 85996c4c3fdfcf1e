// The qdwin clock behind GetTickCount, and Sleep and the thread and process ids.
//
// Real mode: milliseconds of the monotonic clock plus offset_ms (which keeps the clock from
// running backwards after a manual phase). Manual mode: manual_ms, moved only by
// QdTestAdvanceClock and Sleep. Both are atomics; switching modes takes the mutex.
#include <sched.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace qdwin::kernel {
namespace {

std::atomic<bool> manual{false};
std::atomic<uint64_t> manual_ms{0};
std::atomic<int64_t> offset_ms{0};
std::mutex mode_mutex;  // serialises switching between real and manual time

uint64_t MonotonicMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);  // answered in user space (vDSO): no system call
  return static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
}

uint64_t RealMs() { return MonotonicMs() + offset_ms.load(std::memory_order_relaxed); }

uint64_t NowMs() { return manual.load(std::memory_order_acquire) ? manual_ms.load() : RealMs(); }

void UseManual(bool use) {
  std::lock_guard<std::mutex> guard(mode_mutex);
  if (use == manual.load()) return;
  if (use) {
    manual_ms.store(RealMs());
  } else {
    int64_t behind = static_cast<int64_t>(manual_ms.load()) - static_cast<int64_t>(RealMs());
    if (behind > 0) offset_ms.fetch_add(behind);
  }
  manual.store(use, std::memory_order_release);
}

thread_local DWORD thread_id = 0;

}  // namespace
}  // namespace qdwin::kernel

using namespace qdwin::kernel;

QDWIN_API DWORD GetTickCount(void) { return static_cast<DWORD>(NowMs()); }
QDWIN_API ULONGLONG GetTickCount64(void) { return NowMs(); }

QDWIN_API void Sleep(DWORD milliseconds) {
  if (manual.load(std::memory_order_acquire)) {
    manual_ms.fetch_add(milliseconds);
    return;
  }
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec wait{};
  wait.tv_sec = static_cast<time_t>(milliseconds / 1000);
  wait.tv_nsec = static_cast<decltype(wait.tv_nsec)>(milliseconds % 1000) * 1000000;
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

QDWIN_API DWORD GetCurrentThreadId(void) {
  if (thread_id == 0) thread_id = static_cast<DWORD>(syscall(SYS_gettid));  // once per thread
  return thread_id;
}

QDWIN_API DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

QDWIN_API void QdTestUseManualClock(BOOL use) { UseManual(use != FALSE); }
QDWIN_API void QdTestAdvanceClock(DWORD milliseconds) {
  if (manual.load(std::memory_order_acquire)) {
    manual_ms.fetch_add(milliseconds);
  } else {
    offset_ms.fetch_add(milliseconds);  // the real clock jumps ahead by as much
  }
}
