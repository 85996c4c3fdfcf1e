#include "core/numbering_text.h"

#include <cassert>

#include "core/wide_text.h"

namespace qd {
namespace {

constexpr int kRomanMaximum = 3999;
// The longest numeral below 4000 is MMMDCCCLXXXVIII (15 letters).
constexpr int kRomanTextLimit = 16;
// Letters of each digit, as indexes into unit (0), five (1) and ten (2).
constexpr const char* kRomanDigitPatterns[10] = {"", "0", "00", "000", "01", "1", "10", "100", "1000", "02"};

// Copies as much of text as fits, always terminated when capacity allows one character.
WCHAR* CopyWithinCapacity(WCHAR* buffer, int capacity, const WCHAR* text) {
  if (capacity <= 0) return buffer;
  int i = 0;
  for (; i < capacity - 1 && text[i] != 0; ++i) buffer[i] = text[i];
  buffer[i] = 0;
  return buffer;
}

}  // namespace

WCHAR* ReverseWideText(WCHAR* text) {
  assert(text);
  int length = GetWideTextLength(text);
  for (int i = 0, j = length - 1; i < j; ++i, --j) {
    WCHAR ch = text[i];
    text[i] = text[j];
    text[j] = ch;
  }
  return text;
}

WCHAR* FormatIntegerInBase(int value, WCHAR* buffer, int base) {
  assert(buffer && base >= 2);
  // The magnitude in unsigned arithmetic: the absolute value of INT_MIN does not fit an int.
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  int length = 0;
  do {
    buffer[length++] = static_cast<WCHAR>(u'0' + magnitude % static_cast<unsigned>(base));
    magnitude /= static_cast<unsigned>(base);
  } while (magnitude != 0);
  if (value < 0) buffer[length++] = u'-';
  buffer[length] = 0;
  return ReverseWideText(buffer);
}

WCHAR* FormatAlphabeticNumber(int number, WCHAR* buffer, int letter_count, WCHAR first_letter) {
  assert(buffer && letter_count > 0);
  int length = 0;
  while (number > 0) {
    buffer[length++] = static_cast<WCHAR>(first_letter + (number - 1) % letter_count);
    number = (number - 1) / letter_count;
  }
  buffer[length] = 0;
  return ReverseWideText(buffer);
}

WCHAR* FormatRomanNumber(int number, WCHAR* buffer, int capacity, bool lower_case) {
  assert(buffer);
  WCHAR text[kRomanTextLimit];
  if (number < 1 || number > kRomanMaximum) {
    FormatIntegerInBase(number, text, 10);
    return CopyWithinCapacity(buffer, capacity, text);
  }
  const char* letters = lower_case ? "ivxlcdm" : "IVXLCDM";
  // Built backwards from the lowest digit: each digit's letters go in front of the higher
  // digits' letters, so writing them reversed into the tail and reversing once gives the text.
  int length = 0;
  for (int place = 0; number > 0; ++place, number /= 10) {
    const char* pattern = kRomanDigitPatterns[number % 10];
    for (int i = GetAnsiTextLength(pattern) - 1; i >= 0; --i) {
      text[length++] = static_cast<WCHAR>(letters[place * 2 + (pattern[i] - '0')]);
    }
  }
  text[length] = 0;
  ReverseWideText(text);
  return CopyWithinCapacity(buffer, capacity, text);
}

}  // namespace qd
