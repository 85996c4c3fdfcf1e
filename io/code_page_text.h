// Text between UTF-16 and an 8-bit code page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qdwin/types.h"

namespace qd {

// The 8-bit form (ANSI code page) of n UTF-16 units; false when they do not convert.
bool ConvertToEightBit(const WCHAR* chars, uint32_t n, std::vector<char>* text);
// The UTF-16 form of n bytes in the code page; false when none convert (or n is 0).
bool ConvertToWide(uint32_t code_page, const uint8_t* bytes, uint32_t n, std::u16string* wide);

}  // namespace qd
