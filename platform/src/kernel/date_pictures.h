// Windows date pictures and the ICU date patterns behind them: the pictures a locale offers
// for short and long dates, and an ICU formatter for any picture.
#pragma once

#include <unicode/udat.h>

#include <string>
#include <vector>

#include "qdwin/types.h"

namespace qdwin::kernel {

// The ICU pattern that writes what the picture writes: its letters mapped, every other
// letter quoted so that it stands for itself.
std::u16string IcuPatternForPicture(const std::u16string& picture);
// The locale's pictures, its default first: DATE_SHORTDATE or DATE_LONGDATE. Empty when ICU
// does not know the locale.
std::vector<std::u16string> LocaleDatePictures(LCID locale, DWORD flags);
// A formatter of the pattern for the locale in UTC (Latin digits); null on failure. The
// caller closes it with udat_close.
UDateFormat* OpenDateFormat(LCID locale, const std::u16string& icu_pattern);

}  // namespace qdwin::kernel
