// UTF-16 helpers for walking text by code point: a surrogate pair is one character, an
// unpaired surrogate is a character of its own.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qdwin::text {

inline bool IsHighSurrogate(WCHAR c) { return c >= 0xD800 && c < 0xDC00; }
inline bool IsLowSurrogate(WCHAR c) { return c >= 0xDC00 && c < 0xE000; }

// Code units of the character at i (1 or 2).
inline int CodeUnitsAt(const WCHAR* text, int count, int i) {
  return IsHighSurrogate(text[i]) && i + 1 < count && IsLowSurrogate(text[i + 1]) ? 2 : 1;
}

inline uint32_t CodepointAt(const WCHAR* text, int count, int i) {
  if (CodeUnitsAt(text, count, i) == 2) {
    return 0x10000u + ((static_cast<uint32_t>(text[i]) - 0xD800u) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00u);
  }
  return text[i];
}

}  // namespace qdwin::text
