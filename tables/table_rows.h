// What layout asks of tables about the rows lines lie in: where a row starts and ends in the
// text, which line's bottom gives a row's top, and laying out and painting a row.
//
// Least form: no table exists in the text yet, so no line lies in a row: a position is its
// own row start and end, no line gives a row bottom (-1), and row layout does nothing.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct LayoutPass;

// The 0-based offset of the first character of the table row (merged cells included) that
// holds the offset; the offset itself outside tables.
int GetRowStartPosWithMerges(const CTextBlock* block, int offset);
// The 0-based offset of the end of the table row that holds the offset; the offset itself
// outside tables.
int GetRowEndPos(const CTextBlock* block, int offset);
// The lowest-ending line of the table row above the line; -1 when none.
int32_t FindRowBottomLine(const CTextBlock* block, int32_t line);
// Lays out the height of the row first_line..last_line; the first line to repaint.
int32_t LayoutTableRowHeight(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block, int32_t first_line,
                             int32_t last_line, LayoutPass* pass);
// Paints the table parts (cell frames and shading) of one line.
void PaintTableLine(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block, const LineFormatRecord& record,
                    uint32_t target);

}  // namespace qd
