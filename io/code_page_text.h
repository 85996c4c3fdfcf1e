// Text between UTF-16 and an 8-bit code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qdwin/types.h"

namespace qd {

// The 8-bit form (ANSI code page) of n UTF-16 units; false when they do not convert.
bool ConvertToEightBit(const WCHAR* chars, uint32_t n, std::vector<char>* text);
// The byte offset in the 8-bit form of each of the n units and the byte length behind them
// (n + 1 values), walking the bytes by the code page's lead bytes (a surrogate pair became one
// character). False when the walk does not end on the byte length.
bool MapEightBitOffsets(const WCHAR* chars, uint32_t n, const std::vector<char>& text, std::vector<uint32_t>* offsets);
// The UTF-16 form of n bytes in the code page; false when none convert (or n is 0).
bool ConvertToWide(uint32_t code_page, const uint8_t* bytes, uint32_t n, std::u16string* wide);

}  // namespace qd
