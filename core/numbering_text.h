// Number-to-text conversions for list and page numbers.
//
// Each writes a zero-terminated UTF-16 text into the caller's buffer and returns the buffer.
// FormatIntegerInBase and FormatAlphabeticNumber trust the buffer to be large enough (12
// characters hold any int in base 10); FormatRomanNumber never writes more than capacity
// characters, the terminator included.
#pragma once

#include "qdwin/types.h"

namespace qd {

// Digits of the absolute value ('0' plus each remainder, so bases above 10 go on past '9'),
// a '-' in front of negative values; 0 gives "0".
WCHAR* FormatIntegerInBase(int value, WCHAR* buffer, int base);
// Bijective numbering over count letters from first_letter: with 26 from 'a', 1 is "a",
// 26 "z", 27 "aa". 0 and negative numbers give an empty text.
WCHAR* FormatAlphabeticNumber(int number, WCHAR* buffer, int letter_count, WCHAR first_letter);
// 1 to 3999 as roman numerals, every other value in decimal.
WCHAR* FormatRomanNumber(int number, WCHAR* buffer, int capacity, bool lower_case);
// Reverses a zero-terminated text in place.
WCHAR* ReverseWideText(WCHAR* text);

}  // namespace qd
