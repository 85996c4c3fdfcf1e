// Breaking a word that does not fit through the host's hyphenation callback.
//
// The host's answer is checked: only 1 <= k < word length with k <= the number of characters
// that fit counts; anything else means no hyphenation, so a bad answer can never end a line
// outside its word or beyond its right limit.
#pragma once

#include <cstdint>

#include "layout/text_measuring.h"
#include "qdwin/types.h"

namespace qd {

// Style bit of automatic hyphenation, set with QDM_SETHYPHENATION with the callback.
constexpr uint32_t kStyleAutoHyphenation = 0x200;

struct CEditorInstance;
struct CTextBlock;

// The offset inside the word (word_start..word_end, 0-based) at which the line breaks, or
// -1 for none; *width receives the first part's width with the hyphen drawn after it (none
// when that part already ends with a hyphen or dash).
int HyphenateWord(MeasureContext* context, const CEditorInstance* instance, const CTextBlock* block,
                  int word_start, int word_end, int32_t x, int32_t right_limit, uint16_t run, int32_t* width,
                  LineMetrics* metrics);

// 45, 8208, 8211 and 8212: a hyphen or dash after which no hyphen is drawn.
bool IsHyphenOrDash(WCHAR c);
// The width of the hyphen character (45) in the font of the given run.
int32_t HyphenWidth(MeasureContext* context, uint16_t run, LineMetrics* metrics);

}  // namespace qd
