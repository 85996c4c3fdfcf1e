// The marks that make invisible characters visible on the screen: blanks, paragraph marks,
// line breaks, optional hyphens and no-break spaces in the run's font, tab arrows in the
// Symbol font, and the leader characters that fill a tab.
#pragma once

#include <cstdint>

#include "render/line_paint_context.h"

namespace qd {

constexpr WCHAR kMarkSpace = 183;
constexpr WCHAR kMarkParagraph = 182;
constexpr WCHAR kMarkCellEnd = 164;
constexpr WCHAR kMarkLineBreak = 172;
constexpr WCHAR kMarkOptionalHyphen = 94;
constexpr WCHAR kMarkNoBreakSpace = 176;
constexpr WCHAR kMarkTabLeftToRight = 174;
constexpr WCHAR kMarkTabRightToLeft = 172;
constexpr int32_t kTabMarkFontHeight = 160;
constexpr int32_t kTabMarkFontWeight = 700;

// The mark shown for a document character under the display bits, 0 for none.
WCHAR ControlMarkFor(WCHAR character, uint16_t display_bits, bool line_ends_cell);

// One mark per character whose display bit is set; x of each character from start_x on by
// the advances (or the single advance `count == 1` without them).
void PaintControlMarks(const LinePaintContext& context, const WCHAR* document, int count, const int32_t* advances,
                       int32_t start_x, int32_t baseline, int16_t font_id, COLORREF colour);
// An arrow for every tab of the line.
void PaintTabMarks(const LinePaintContext& context, const WCHAR* document);
// Leader characters of the kind (0x400 dots, 0x800 middle dots, 0x1000 hyphens, 0x2000
// underscores) across start_x..end_x; the remainder of the width goes before the first.
void PaintTabLeader(const LinePaintContext& context, int32_t leader_kind, int32_t start_x, int32_t end_x,
                    int32_t baseline, int16_t font_id, COLORREF colour);
// 0 below 32; else the width of the character in the DC's current font.
int32_t MeasureCharWidth(HDC dc, WCHAR character);
WCHAR LeaderCharacter(int32_t leader_kind);

}  // namespace qd
