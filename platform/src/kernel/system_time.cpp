// FILETIME and SYSTEMTIME, both UTC: no time zone is applied either way; and the wall clock as
// a FILETIME.
#include <time.h>

#include "kernel/civil_days.h"
#include "qdwin/kernel.h"

namespace {

// Converts between FILETIME, a count of 100 ns ticks since 1601, and calendar fields by way of
// whole days. The ticks are split into days and a rest within the day, or joined from them, and
// the civil_days helpers map days since 1970 to a date and back; kEpochDays (134774) shifts
// between the two origins. Both conversions validate before they write, so a failed call leaves
// the output untouched.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDays = -qdwin::kernel::DaysFromCivil(1601, 1, 1);

}  // namespace

QDWIN_API BOOL FileTimeToSystemTime(const FILETIME* file_time, SYSTEMTIME* system_time) {
  if (file_time == nullptr || system_time == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint64_t ticks = (uint64_t{file_time->dwHighDateTime} << 32) | file_time->dwLowDateTime;
  // With the top bit set the count would be negative as a signed 64-bit value, so it is refused.
  if (ticks >= 0x8000000000000000ULL) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto days = static_cast<int64_t>(ticks / kTicksPerDay);
  const auto rest = static_cast<int64_t>(ticks % kTicksPerDay);
  const qdwin::kernel::CivilDate date = qdwin::kernel::CivilFromDays(days - kEpochDays);
  // The sign test alone is not enough: the largest count it lets through falls in the year 30828,
  // beyond what SystemTimeToFileTime accepts.
  if (date.year > 30827) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  system_time->wYear = static_cast<WORD>(date.year);
  system_time->wMonth = static_cast<WORD>(date.month);
  system_time->wDay = static_cast<WORD>(date.day);
  // Sunday is 0, so day 0 gives 1; 1970-01-01 is day 134774 and gives 134775 % 7 = 4, Thursday.
  system_time->wDayOfWeek = static_cast<WORD>((days + 1) % 7);  // 1601-01-01 was a Monday
  const int64_t seconds = rest / kTicksPerSecond;
  system_time->wHour = static_cast<WORD>(seconds / 3600);
  system_time->wMinute = static_cast<WORD>(seconds / 60 % 60);
  system_time->wSecond = static_cast<WORD>(seconds % 60);
  system_time->wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / 10000);
  return TRUE;
}

QDWIN_API BOOL SystemTimeToFileTime(const SYSTEMTIME* system_time, FILETIME* file_time) {
  if (system_time == nullptr || file_time == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const SYSTEMTIME& t = *system_time;
  // The month is tested before DaysInMonth uses it. wDayOfWeek is neither checked nor used.
  if (t.wYear < 1601 || t.wYear > 30827 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > qdwin::kernel::DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59 ||
      t.wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t days = qdwin::kernel::DaysFromCivil(t.wYear, t.wMonth, t.wDay) + kEpochDays;
  const int64_t seconds = int64_t{t.wHour} * 3600 + int64_t{t.wMinute} * 60 + t.wSecond;
  const auto ticks =
      static_cast<uint64_t>(days * kTicksPerDay + seconds * kTicksPerSecond + int64_t{t.wMilliseconds} * 10000);
  file_time->dwLowDateTime = static_cast<DWORD>(ticks);
  file_time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
  return TRUE;
}

QDWIN_API void GetSystemTimeAsFileTime(FILETIME* time) {
  if (time == nullptr) return;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // The seconds move to the 1601 origin before scaling, by 134774 * 86400 = 11644473600;
  // nanoseconds are cut down to whole ticks.
  const auto ticks = (static_cast<uint64_t>(now.tv_sec) + static_cast<uint64_t>(kEpochDays) * 86400) *
                         static_cast<uint64_t>(kTicksPerSecond) +
                     static_cast<uint64_t>(now.tv_nsec) / 100;
  time->dwLowDateTime = static_cast<DWORD>(ticks & 0xFFFFFFFFu);
  time->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}
