// The start number of a list as the bullets dialog shows and reads it: in the number style
// (0 and 3 decimal, 4 and 5 letters, 6 and 7 Roman numerals), read in either case.
#pragma once

#include <cstdint>
#include <string>

#include "qdwin/types.h"

namespace qd {

struct StartNumber {
  bool readable = false;
  uint16_t value = 0;  // 0xFFFF for 65535 and more
};

// Leading blanks are skipped and nothing may follow; an empty text reads 0.
StartNumber ReadStartNumber(const WCHAR* text, int style);
// Empty for 0.
std::u16string FormatStartNumber(int value, int style);

}  // namespace qd
