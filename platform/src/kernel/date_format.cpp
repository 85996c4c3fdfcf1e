// GetDateFormatW and EnumDateFormatsW over ICU: a date picture becomes an ICU pattern and
// is written in UTC, so the date shown is the date given.
#include <unicode/udat.h>

#include <string>
#include <vector>

#include "kernel/civil_days.h"
#include "kernel/date_pictures.h"
#include "kernel/locale_state.h"
#include "qdwin/kernel.h"

namespace {

// The month is tested before DaysInMonth uses it as an index. The day of the week in the record is
// ignored.
bool ValidDate(const SYSTEMTIME& d) {
  return d.wYear >= 1 && d.wYear <= 9999 && d.wMonth >= 1 && d.wMonth <= 12 && d.wDay >= 1 &&
         d.wDay <= qdwin::kernel::DaysInMonth(d.wYear, d.wMonth);
}

// Midnight of the day, in ICU's milliseconds since 1970.
UDate ToUDate(const SYSTEMTIME& d) {
  // 1970-01-02 gives 86400000. The formatter must also work in UTC, or a zone behind it would show
  // the day before.
  return static_cast<UDate>(qdwin::kernel::DaysFromCivil(d.wYear, d.wMonth, d.wDay)) * 86400000.0;
}

}  // namespace

QDWIN_API int GetDateFormatW(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCWSTR picture, LPWSTR buffer,
                             int capacity) {
  // A caller's own picture excludes the flags that choose a locale picture.
  if (date == nullptr || !ValidDate(*date) || capacity < 0 || (capacity > 0 && buffer == nullptr) ||
      (picture != nullptr && (flags & (DATE_SHORTDATE | DATE_LONGDATE)) != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const LCID resolved = qdwin::kernel::ResolveLocale(locale);
  std::u16string chosen;
  if (picture != nullptr) {
    chosen = picture;
  } else {
    const std::vector<std::u16string> pictures =
        qdwin::kernel::LocaleDatePictures(resolved, (flags & DATE_LONGDATE) != 0 ? DATE_LONGDATE : DATE_SHORTDATE);
    if (pictures.empty()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // The first picture in the list is the locale's default, so the order in LocaleDatePictures
    // matters.
    chosen = pictures.front();
  }
  UDateFormat* format = qdwin::kernel::OpenDateFormat(resolved, qdwin::kernel::IcuPatternForPicture(chosen));
  if (format == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  UErrorCode status = U_ZERO_ERROR;
  UChar text[256];
  const int32_t length = udat_format(format, ToUDate(*date), text, 256, nullptr, &status);
  // Closed before the result is checked, so the failure path does not leak it.
  udat_close(format);
  if (U_FAILURE(status) || length >= 256) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Counts the null: a ten-character date needs 11. A shorter buffer is left untouched.
  const int needed = length + 1;
  if (capacity == 0) return needed;
  if (capacity < needed) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  for (int32_t i = 0; i < length; ++i) buffer[i] = text[i];
  buffer[length] = 0;
  return needed;
}

QDWIN_API BOOL EnumDateFormatsW(DATEFMT_ENUMPROCW callback, LCID locale, DWORD flags) {
  // Both flags together are refused; neither of them means the short pictures.
  if (callback == nullptr || (flags & (DATE_SHORTDATE | DATE_LONGDATE)) == (DATE_SHORTDATE | DATE_LONGDATE)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<std::u16string> pictures =
      qdwin::kernel::LocaleDatePictures(qdwin::kernel::ResolveLocale(locale), flags);
  if (pictures.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Each picture is copied, so the callback gets a writable string of its own. Stopping early
  // still counts as success.
  for (std::u16string picture : pictures) {
    if (!callback(picture.data())) break;
  }
  return TRUE;
}
