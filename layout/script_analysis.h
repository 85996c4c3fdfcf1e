// Script analysis of right-to-left runs: their items and directions, the places at which a
// justified line may be stretched (kashida places in Arabic), and the character sets that
// inserted text gets after bidirectional analysis.
//
// Only runs whose font has a right-to-left character set are analysed; the script layer does
// the itemising, shaping and justification.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/script.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

constexpr int kDirectionLeftToRight = 1;
constexpr int kDirectionRightToLeft = 2;
constexpr int kAnalyzeJustifyPlaces = 0x10;
constexpr int kAnalyzeDirections = kDirectionRightToLeft;
constexpr int kAnalyzeJustified = kDirectionRightToLeft | kAnalyzeJustifyPlaces;  // 18

constexpr int kFirstItemCapacity = 16;

// The items of the text with the base direction (2 right-to-left), followed by the
// terminating item; a GMEM_FIXED buffer the caller frees with GlobalFree, or null. The buffer
// starts at 16 items and doubles, never beyond one item per character plus one.
SCRIPT_ITEM* ItemizeText(const WCHAR* text, int count, int* item_count, int direction);
// Marks item bounds (0x4, 0x8), left-to-right items (0x20) and, with mode bit 0x10, the
// justification places (0x10) of the n characters; the low two bits of mode are the base
// direction, which every character gets when the text cannot be itemised. Always true.
bool AnalyzeRunDirections(HDC ic, const WCHAR* text, int n, int32_t* flags, int mode);
// The same with the instance's formatting context (its currently selected font).
bool AnalyzeRunDirections(CEditorInstance* instance, const WCHAR* text, int n, int32_t* flags, int mode);
// Sets 0x10 on the characters of one right-to-left item that receive justification width,
// never on blanks. Shaping with the context's font; on any failure nothing is marked.
void MarkJustifyGlyphs(HDC ic, const WCHAR* text, int count, SCRIPT_ANALYSIS* analysis, int32_t* flags);
// After `count` characters were inserted at the block offset inside run `run` (1-based): each
// item whose direction differs from the run font's gets a font of a matching character set
// (177 Hebrew, 178 Arabic, 0 for left-to-right) and the language of an installed keyboard
// layout for it. The first error of the run update.
[[nodiscard]] ErrorCode ApplyScriptFonts(CEditorInstance* instance, CTextBlock* block, int block_offset,
                                         uint16_t run, const WCHAR* text, int count);

}  // namespace qd
