// The East Asian line-break rules: a line may break after closing punctuation, and after an
// ideograph or kana unless closing punctuation follows it. Line breaking applies them only
// when the system's ANSI code page is multi-byte.
#pragma once

#include "qdwin/types.h"

namespace qd {

// `c` points into zero-terminated text; the rules may look at the next character.
bool IsClosingPunctuation(const WCHAR* c);
bool IsIdeographicOrKana(const WCHAR* c);
bool IsBreakAfterChar(const WCHAR* c);
// Whether the start-up test found a multi-byte ANSI code page.
bool UseEastAsianBreaks();

}  // namespace qd
