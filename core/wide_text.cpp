/*
 * Walks zero-terminated texts one code unit at a time to compare, copy, measure, search and parse
 * them, without locale rules or case folding. The functions share no state, and only
 * DuplicateWideText allocates; the copy and append functions rely on the caller for enough room.
 * Searching and duplicating are built on the comparison, length and copy functions here.
 */
#include "core/wide_text.h"

#include <cassert>
#include <new>

namespace qd {
namespace {

bool IsParseSpace(WCHAR ch) { return ch == u' ' || ch == u'\t' || ch == u'\n'; }

const WCHAR* SkipParseSpace(const WCHAR* text) {
  while (IsParseSpace(*text)) ++text;
  return text;
}

int Sign(int difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

}  // namespace

int CompareWideText(const WCHAR* a, const WCHAR* b) {
  assert(a && b);
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  // If one text ends first, its terminator is compared with the other's character: ab against abc
  // gives 0 minus c, so -1.
  return Sign(static_cast<int>(*a) - static_cast<int>(*b));
}

int CompareAnsiText(const char* a, const char* b) {
  assert(a && b);
  while (*a != 0 && *a == *b) {
    ++a;
    ++b;
  }
  // The casts make bytes from 0x80 up negative whatever the sign of plain char: 0xE4 counts as -28
  // and sorts before a (97), and even before the terminator.
  return Sign(static_cast<int>(static_cast<signed char>(*a)) - static_cast<int>(static_cast<signed char>(*b)));
}

int CompareWideTextN(const WCHAR* a, const WCHAR* b, int count) {
  assert(count <= 0 || (a && b));
  for (int i = 0; i < count; ++i) {
    if (a[i] != b[i]) return static_cast<int>(a[i]) - static_cast<int>(b[i]);
    if (a[i] == 0) break;
  }
  return 0;
}

WCHAR* CopyWideText(WCHAR* destination, const WCHAR* source) {
  assert(destination && source);
  WCHAR* out = destination;
  while ((*out++ = *source++) != 0) {
  }
  return destination;
}

char* CopyAnsiText(char* destination, const char* source) {
  assert(destination && source);
  char* out = destination;
  while ((*out++ = *source++) != 0) {
  }
  return destination;
}

WCHAR* AppendWideText(WCHAR* text, const WCHAR* tail) {
  // The buffer must have room for both lengths plus one terminator.
  CopyWideText(text + GetWideTextLength(text), tail);
  return text;
}

int GetWideTextLength(const WCHAR* text) {
  if (!text) return 0;
  int length = 0;
  while (text[length] != 0) ++length;
  return length;
}

int GetAnsiTextLength(const char* text) {
  if (!text) return 0;
  int length = 0;
  while (text[length] != 0) ++length;
  return length;
}

const WCHAR* FindWideText(const WCHAR* text, const WCHAR* pattern) {
  assert(text && pattern);
  int pattern_length = GetWideTextLength(pattern);
  for (; *text != 0; ++text) {
    // Where the pattern is longer than the rest of text, the comparison ends at the terminator, so
    // nothing beyond it is read.
    if (CompareWideTextN(text, pattern, pattern_length) == 0) return text;
  }
  return pattern_length == 0 ? text : nullptr;
}

WCHAR* DuplicateWideText(const WCHAR* text) {
  if (!text) return nullptr;
  int length = GetWideTextLength(text);
  WCHAR* copy = new (std::nothrow) WCHAR[static_cast<size_t>(length) + 1];
  if (!copy) return nullptr;
  return CopyWideText(copy, text);
}

bool WideTextEquals(const WCHAR* a, const WCHAR* b) {
  bool a_empty = !a || *a == 0;
  bool b_empty = !b || *b == 0;
  if (a_empty || b_empty) return a_empty && b_empty;
  return CompareWideText(a, b) == 0;
}

int ParseDecimalText(const WCHAR* text) {
  assert(text);
  text = SkipParseSpace(text);
  bool negative = *text == u'-';
  if (*text == u'-' || *text == u'+') ++text;
  // Unsigned arithmetic, so that the overflow the callers accept wraps instead of being undefined.
  unsigned value = 0;
  for (; *text >= u'0' && *text <= u'9'; ++text) value = value * 10 + static_cast<unsigned>(*text - u'0');
  // Negating as unsigned also covers the lowest int: 2147483648 keeps its bits and becomes
  // -2147483648. Text without digits gives 0.
  return static_cast<int>(negative ? 0u - value : value);
}

unsigned ParseHexText(const WCHAR* text) {
  assert(text);
  text = SkipParseSpace(text);
  unsigned value = 0;
  for (;; ++text) {
    if (*text >= u'0' && *text <= u'9') {
      value = value * 16 + static_cast<unsigned>(*text - u'0');
    } else if (*text >= u'a' && *text <= u'f') {
      value = value * 16 + static_cast<unsigned>(*text - u'a' + 10);
    } else {
      // An x ends the number, so 0x10 gives 0, while 1f gives 1 * 16 + 15 = 31.
      return value;
    }
  }
}

}  // namespace qd
