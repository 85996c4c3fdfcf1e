// Zero-terminated text helpers for UTF-16 and 8-bit texts, and the two small text parsers.
//
// Every function takes zero-terminated texts; only the length functions accept null (and
// WideTextEquals, for which null and empty are the same text). Texts made here are
// allocated with new[] and freed with delete[].
#pragma once

#include <cstddef>

#include "qdwin/types.h"

namespace qd {

// -1, 0 or 1; characters compared as unsigned 16-bit values.
int CompareWideText(const WCHAR* a, const WCHAR* b);
// -1, 0 or 1; characters compared as signed 8-bit values.
int CompareAnsiText(const char* a, const char* b);
// At most count characters: the difference of the first differing characters, 0 when equal.
int CompareWideTextN(const WCHAR* a, const WCHAR* b, int count);

WCHAR* CopyWideText(WCHAR* destination, const WCHAR* source);
char* CopyAnsiText(char* destination, const char* source);
WCHAR* AppendWideText(WCHAR* text, const WCHAR* tail);

int GetWideTextLength(const WCHAR* text);
int GetAnsiTextLength(const char* text);

// The first occurrence of pattern in text, null when absent (an empty pattern is found at once).
const WCHAR* FindWideText(const WCHAR* text, const WCHAR* pattern);
// A new[] copy; null for a null text or when memory is short.
[[nodiscard]] WCHAR* DuplicateWideText(const WCHAR* text);
// Null and empty texts are equal to each other.
bool WideTextEquals(const WCHAR* a, const WCHAR* b);

// Skips blanks, tabs and line feeds (a carriage return ends the number), one optional sign,
// then decimal digits up to the first other character. Overflow wraps.
int ParseDecimalText(const WCHAR* text);
// Skips blanks, tabs and line feeds, then the digits 0-9 and a-f; any other character,
// an upper-case letter too, ends the number. Overflow wraps.
unsigned ParseHexText(const WCHAR* text);

}  // namespace qd
