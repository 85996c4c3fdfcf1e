// GetStringTypeW: character type words from the Unicode character database (ICU), one per
// UTF-16 code unit as on Windows, so a surrogate half gets no class of its own.
#include <unicode/uchar.h>
#include <unicode/uscript.h>

#include "qdwin/kernel.h"

namespace qdwin::kernel {
namespace {

// Classifies UTF-16 code units one at a time and writes one mask of C3_ bits for each into the
// caller's array. GetStringTypeW checks the arguments and then calls Ctype3 per unit, which asks
// ICU about that unit alone and collects the answers as bits. Nothing is kept between units or
// calls.
bool IsSurrogate(WCHAR ch) { return ch >= 0xD800 && ch <= 0xDFFF; }

// The tests are independent and their bits add up: halfwidth katakana U+FF76 gets C3_KATAKANA,
// C3_HALFWIDTH and C3_ALPHA together, while a unit that passes none gets 0.
WORD Ctype3(WCHAR ch) {
  if (IsSurrogate(ch)) return 0;
  WORD type = 0;
  const int8_t category = u_charType(ch);
  if (category == U_NON_SPACING_MARK) type |= C3_NONSPACING;
  if (u_hasBinaryProperty(ch, UCHAR_DIACRITIC)) type |= C3_DIACRITIC;
  if (category == U_MATH_SYMBOL || category == U_CURRENCY_SYMBOL || category == U_MODIFIER_SYMBOL ||
      category == U_OTHER_SYMBOL) {
    type |= C3_SYMBOL;
  }
  UErrorCode status = U_ZERO_ERROR;
  const UScriptCode script = uscript_getScript(ch, &status);
  if (U_SUCCESS(status) && script == USCRIPT_KATAKANA) type |= C3_KATAKANA;
  if (U_SUCCESS(status) && script == USCRIPT_HIRAGANA) type |= C3_HIRAGANA;
  const int width = u_getIntPropertyValue(ch, UCHAR_EAST_ASIAN_WIDTH);
  if (width == U_EA_HALFWIDTH) type |= C3_HALFWIDTH;
  // Wide characters such as U+4E00 count as fullwidth too; narrow, neutral and ambiguous ones get
  // no width bit.
  if (width == U_EA_FULLWIDTH || width == U_EA_WIDE) type |= C3_FULLWIDTH;
  if (u_hasBinaryProperty(ch, UCHAR_IDEOGRAPHIC)) type |= C3_IDEOGRAPH;
  if (ch == 0x0640) type |= C3_KASHIDA;
  if (u_isUAlphabetic(ch)) type |= C3_ALPHA;
  return type;
}

}  // namespace
}  // namespace qdwin::kernel

using namespace qdwin::kernel;

QDWIN_API BOOL GetStringTypeW(DWORD info_type, LPCWSTR text, int length, LPWORD types) {
  if (text == nullptr || types == nullptr || length == 0 || length < -1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (info_type != CT_CTYPE3) {
    SetLastError(ERROR_INVALID_FLAGS);
    return FALSE;
  }
  if (length == -1) length = lstrlenW(text);
  for (int i = 0; i < length; ++i) types[i] = Ctype3(text[i]);
  return TRUE;
}
