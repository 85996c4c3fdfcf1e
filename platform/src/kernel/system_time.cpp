// The wall clock in UTC as a FILETIME.
#include <time.h>

#include "qdwin/kernel.h"

namespace {

// Seconds from 1601-01-01 to 1970-01-01.
constexpr unsigned long long kEpochDifference = 11644473600ULL;

}  // namespace

QDWIN_API void GetSystemTimeAsFileTime(FILETIME* time) {
  if (time == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const unsigned long long ticks = (static_cast<unsigned long long>(now.tv_sec) + kEpochDifference) * 10000000ULL +
                                   static_cast<unsigned long long>(now.tv_nsec) / 100ULL;
  time->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}
