// VARIANT dates: days since 1899-12-30 with the time as the fraction, read from text in the
// forms the locale writes (strictly: the whole text must be one of its dates).
#include <unicode/udat.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/civil_days.h"
#include "kernel/date_pictures.h"
#include "kernel/locale_state.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"

namespace {

// Days from 1899-12-30 to 1970-01-01.
constexpr double kVariantEpochDays = 25569.0;

// Strips spaces and tabs at both ends only, because ParseWith must consume the whole text; blank
// text comes back empty, which VarDateFromStr turns into a type mismatch.
std::u16string Trimmed(const WCHAR* text) {
  std::u16string s(text);
  const size_t first = s.find_first_not_of(u" \t");
  if (first == std::u16string::npos) return {};
  const size_t last = s.find_last_not_of(u" \t");
  return s.substr(first, last - first + 1);
}

bool ParseWith(LCID locale, const std::u16string& picture, const std::u16string& text, UDate* out) {
  UDateFormat* format = qdwin::kernel::OpenDateFormat(locale, qdwin::kernel::IcuPatternForPicture(picture));
  if (format == nullptr) return false;
  // Lenient parsing would roll 31 February over into March instead of failing.
  udat_setLenient(format, false);
  UErrorCode status = U_ZERO_ERROR;
  int32_t position = 0;
  const UDate date = udat_parse(format, text.data(), static_cast<int32_t>(text.size()), &position, &status);
  // Closed before the result is judged, so the failure return does not leak the format.
  udat_close(format);
  // ICU stops happily at the end of a matching prefix; the position test turns down text with
  // anything left over.
  if (U_FAILURE(status) || position != static_cast<int32_t>(text.size())) return false;
  *out = date;
  return true;
}

}  // namespace

QDWIN_API HRESULT VarDateFromStr(LPCOLESTR text, LCID locale, ULONG /*flags*/, DATE* date) {
  if (text == nullptr || date == nullptr) return E_POINTER;
  const std::u16string trimmed = Trimmed(text);
  if (trimmed.empty()) return DISP_E_TYPEMISMATCH;
  const LCID resolved = qdwin::kernel::ResolveLocale(locale);
  // Short pictures are tried before long ones and the first match wins, so the order decides how
  // an ambiguous text is read.
  for (DWORD kind : {DWORD{DATE_SHORTDATE}, DWORD{DATE_LONGDATE}}) {
    for (const std::u16string& picture : qdwin::kernel::LocaleDatePictures(resolved, kind)) {
      UDate parsed = 0;
      if (ParseWith(resolved, picture, trimmed, &parsed)) {
        *date = parsed / 86400000.0 + kVariantEpochDays;
        return S_OK;
      }
    }
  }
  return DISP_E_TYPEMISMATCH;
}

QDWIN_API INT VariantTimeToSystemTime(DATE date, SYSTEMTIME* system_time) {
  // The open limits admit the years 100 to 9999, whose first and last days are -657434 and
  // 2958465. The condition is written as a negated range so that NaN fails as well.
  if (system_time == nullptr || !(date > -657435.0 && date < 2958466.0)) return FALSE;
  // Before the epoch the whole part is the day and the fraction still counts from midnight.
  const double day_part = std::trunc(date);
  // For -1.25 the day is -1 and the time 0.25, which is 1899-12-29 06:00; rounding down to -2
  // would give the wrong day.
  const double time_part = std::fabs(date - day_part);
  auto milliseconds = static_cast<int64_t>(std::llround(time_part * 86400000.0));
  auto days = static_cast<int64_t>(day_part) - static_cast<int64_t>(kVariantEpochDays);
  // Rounding can reach a full day: 1.9999999999 gives 86400000 ms, which must become midnight of
  // day 2 rather than hour 24.
  if (milliseconds >= 86400000) {
    milliseconds -= 86400000;
    ++days;
  }
  const qdwin::kernel::CivilDate civil = qdwin::kernel::CivilFromDays(days);
  system_time->wYear = static_cast<WORD>(civil.year);
  system_time->wMonth = static_cast<WORD>(civil.month);
  system_time->wDay = static_cast<WORD>(civil.day);
  // The remainder is negative for days before 1970, down to -6, so 11 (4 for Thursday plus 7)
  // keeps the sum positive. Day -25570 gives (-6 + 11) % 7 = 5, a Friday.
  system_time->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  const int64_t seconds = milliseconds / 1000;
  system_time->wHour = static_cast<WORD>(seconds / 3600);
  system_time->wMinute = static_cast<WORD>(seconds / 60 % 60);
  system_time->wSecond = static_cast<WORD>(seconds % 60);
  system_time->wMilliseconds = static_cast<WORD>(milliseconds % 1000);
  return TRUE;
}

// The reverse of VariantTimeToSystemTime down to whole seconds: wMilliseconds is neither checked
// nor stored. 1900-01-01 12:00 is day 2 and gives 2.5, while 1899-12-29 06:00 gives -1.25.
QDWIN_API INT SystemTimeToVariantTime(const SYSTEMTIME* system_time, DATE* date) {
  if (system_time == nullptr || date == nullptr) return FALSE;
  const SYSTEMTIME& t = *system_time;
  if (t.wYear < 100 || t.wYear > 9999 || t.wMonth < 1 || t.wMonth > 12 || t.wDay < 1 ||
      t.wDay > qdwin::kernel::DaysInMonth(t.wYear, t.wMonth) || t.wHour > 23 || t.wMinute > 59 || t.wSecond > 59) {
    return FALSE;
  }
  const double days = static_cast<double>(qdwin::kernel::DaysFromCivil(t.wYear, t.wMonth, t.wDay)) + kVariantEpochDays;
  const double fraction = (t.wHour * 3600.0 + t.wMinute * 60.0 + t.wSecond) / 86400.0;
  // Before the epoch the time of day is written as a negative fraction of the negative day.
  *date = days >= 0 ? days + fraction : days - fraction;
  return TRUE;
}
