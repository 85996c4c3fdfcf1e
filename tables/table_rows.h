// What layout asks of tables about the rows lines lie in: where a row starts and ends in the
// text, which line's bottom gives a row's top, and laying out and painting a row.
//
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct LayoutPass;
struct TextBlockAccess;

// The 0-based offset of the first character of the table row (merged cells included) that
// holds the offset; the offset itself outside tables.
int GetRowStartPosWithMerges(const CTextBlock* block, int offset);
// The 0-based offset of the end of the table row that holds the offset; the offset itself
// outside tables.
int GetRowEndPos(const CTextBlock* block, int offset);
// For the line after a table's last row: the lowest line of that row (0 the block's top);
// -1 when the line does not follow a table.
int32_t FindRowBottomLine(const CTextBlock* block, int32_t line);
// The line below which the stored line belongs now, found afresh for a row's first line and
// for the line after a table, nested ones too (lines above may have moved); its stored
// reference otherwise.
int32_t FindStoredRowReference(const CTextBlock* block, int32_t line);
// The block-relative bottom of the row that holds the line (its lowest line); 0 when unknown.
int32_t FindRowBottomOfLine(const CTextBlock* block, int32_t line);
// Aligns the cells of the row first_line..last_line to the row's height; the first line to
// repaint.
int32_t LayoutTableRowHeight(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block, int32_t first_line,
                             int32_t last_line, LayoutPass* pass);
// For a cell's last line whose row runs on into later page columns (or pages): paints the
// cell's background and side lines in each of them down to the row's end (column_bands.cpp).
void PaintTableLine(HWND window, HDC dc, HDC ic, CEditorInstance* instance, CTextBlock* block,
                    const LineFormatRecord& record, TextBlockAccess* access, uint32_t target);

}  // namespace qd
