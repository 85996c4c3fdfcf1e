// Character sets, ANSI code pages and keyboard layouts of languages.
//
// The code page <-> character set pairs are those of the GDI's charset translation; an
// unknown code page or language answers DEFAULT_CHARSET (1).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

inline constexpr uint8_t kDefaultCharset = 1;

uint8_t GetCharsetForCodePage(UINT code_page);
uint8_t GetCharsetForLocale(LANGID language);
// The locale's ANSI code page when it is a valid code page, else 0.
UINT GetAnsiCodePageForLocale(LANGID language);
// The first installed keyboard layout whose language maps to the character set; null when none.
HKL FindKeyboardLayoutForCharset(uint8_t charset);
// The first installed keyboard layout whose low word is the language; null when none.
HKL FindKeyboardLayoutForLanguage(LANGID language);

}  // namespace qd
