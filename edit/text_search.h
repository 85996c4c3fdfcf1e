// Matching a search pattern in the text of one block, forward and backward.
//
// Without FR_MATCHCASE the pattern comes upper-cased already, and each text character is
// upper-cased by the same per-character rule (the simple Unicode mapping, one code unit to
// one: no folding of one character into several) before it is compared. With FR_WHOLEWORD a
// match counts only when it starts a word and ends one, judged inside the same text. A match
// never reaches beyond the text: one that would is reported as cut off instead.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct TextMatch {
  int32_t start = 0;  // first character
  int32_t end = 0;    // one past the last
  bool cut_off = false;  // no match, but the pattern's beginning (end, backward) ran into the edge
};

// The upper-case form of a character, as CharUpperW gives it.
WCHAR UpperCaseOf(WCHAR c);

// The first match starting at or after `from` (0-based) in text[0, length); the text is
// zero-terminated at length. flags: FR_MATCHCASE and FR_WHOLEWORD.
bool MatchForward(const WCHAR* text, int32_t length, int32_t from, const WCHAR* pattern, int32_t pattern_length,
                  uint32_t flags, TextMatch* match);
// The last match that ends at or before `before`.
bool MatchBackward(const WCHAR* text, int32_t length, int32_t before, const WCHAR* pattern, int32_t pattern_length,
                   uint32_t flags, TextMatch* match);

}  // namespace qd
