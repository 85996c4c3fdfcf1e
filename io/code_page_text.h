// Text between UTF-16 and an 8-bit code page.
#pragma once

#include <cstdint>
#include <vector>

#include "qdwin/types.h"

namespace qd {

// The 8-bit form (ANSI code page) of n UTF-16 units; false when they do not convert.
bool ConvertToEightBit(const WCHAR* chars, uint32_t n, std::vector<char>* text);

}  // namespace qd
