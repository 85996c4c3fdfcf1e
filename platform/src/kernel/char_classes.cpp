// Character classes and case mapping by the Unicode character database (ICU), one UTF-16
// code unit at a time as on Windows: a surrogate is no letter and maps to itself, and case
// mapping never changes a string's length (so ß stays ß in upper case).
#include <unicode/uchar.h>

#include "qdwin/kernel.h"

namespace qdwin::kernel {
namespace {

bool IsSurrogate(WCHAR ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

WCHAR SimpleUpper(WCHAR ch) {
  if (IsSurrogate(ch)) return ch;
  UChar32 mapped = u_toupper(ch);
  return mapped <= 0xFFFF ? static_cast<WCHAR>(mapped) : ch;
}

WCHAR SimpleLower(WCHAR ch) {
  if (IsSurrogate(ch)) return ch;
  UChar32 mapped = u_tolower(ch);
  return mapped <= 0xFFFF ? static_cast<WCHAR>(mapped) : ch;
}

DWORD MapBuffer(LPWSTR text, DWORD length, WCHAR (*map)(WCHAR)) {
  if (!text) return 0;
  for (DWORD i = 0; i < length; ++i) text[i] = map(text[i]);
  return length;
}

// A pointer below 0x10000 carries one character in its low word instead of a string.
LPWSTR MapString(LPWSTR text, WCHAR (*map)(WCHAR)) {
  auto value = reinterpret_cast<uintptr_t>(text);
  if ((value >> 16) == 0) return reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(map(static_cast<WCHAR>(value))));
  for (LPWSTR p = text; *p; ++p) *p = map(*p);
  return text;
}

}  // namespace
}  // namespace qdwin::kernel

using namespace qdwin::kernel;

QDWIN_API BOOL IsCharAlphaW(WCHAR ch) { return !IsSurrogate(ch) && u_isUAlphabetic(ch) ? TRUE : FALSE; }
QDWIN_API BOOL IsCharAlphaNumericW(WCHAR ch) {
  return !IsSurrogate(ch) && (u_isUAlphabetic(ch) || u_isdigit(ch)) ? TRUE : FALSE;
}
QDWIN_API BOOL IsCharUpperW(WCHAR ch) { return u_isupper(ch) ? TRUE : FALSE; }
QDWIN_API BOOL IsCharLowerW(WCHAR ch) { return u_islower(ch) ? TRUE : FALSE; }
QDWIN_API DWORD CharUpperBuffW(LPWSTR text, DWORD length) { return MapBuffer(text, length, SimpleUpper); }
QDWIN_API DWORD CharLowerBuffW(LPWSTR text, DWORD length) { return MapBuffer(text, length, SimpleLower); }
QDWIN_API LPWSTR CharUpperW(LPWSTR text) { return MapString(text, SimpleUpper); }
QDWIN_API LPWSTR CharLowerW(LPWSTR text) { return MapString(text, SimpleLower); }
