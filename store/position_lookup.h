// Position lookups: document positions to blocks and back, document-wide numbers, and the
// searches over a block's sorted arrays.
//
// A document position is a 0-based character index over all blocks. Walking from the first
// block, a position equal to or beyond the length of a block that has a successor belongs
// to a later block; positions beyond the end give the last block at its length. Indexes
// returned by the searches are 1-based; offsets 0-based.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "store/text_block.h"

namespace qd {

CTextBlock* FindBlockAtPos(const CEditorInstance* instance, int32_t position, uint16_t* offset);
// The number becomes the index in the block; the walk stops at the last block.
CTextBlock* FindBlockOfLine(const CEditorInstance* instance, int32_t* number);
CTextBlock* FindBlockOfParagraph(const CEditorInstance* instance, int32_t* number);
CTextBlock* FindBlockOfProofingItem(const CEditorInstance* instance, int32_t* number);
CTextBlock* FindBlockOfTableCell(const CEditorInstance* instance, int32_t number, int32_t* index);
int32_t GetDocLineNumber(const CEditorInstance* instance, const CTextBlock* block, int32_t index);
int32_t GetDocParagraphNumber(const CEditorInstance* instance, const CTextBlock* block, int32_t index);
int32_t GetDocCellNumber(const CEditorInstance* instance, const CTextBlock* block, int32_t index);
int32_t GetParagraphNumberInBlock(const CEditorInstance* instance, const CTextBlock* block, uint16_t offset);
int32_t GetParagraphNumberAtPos(const CEditorInstance* instance, int32_t position);
CTextBlock* FindBlockOfPage(const CEditorInstance* instance, uint16_t page, int32_t* line);
CTextBlock* FindBlockAtY(const CEditorInstance* instance, int32_t y);

// The first run whose last position is at or after the position (the last run when none);
// with flag 0 an empty run right after a run that ends there is preferred.
uint16_t FindRunAtPos(const CharRun* runs, int position, uint16_t count, int flag);
// The first entry whose end lies after the offset, capped at the count.
uint16_t FindParagraphAtPos(const ParagraphEntry* entries, int offset, uint16_t count);
uint16_t FindSectionAtPos(const SectionEntry* entries, int offset, uint16_t count);
uint16_t FindParagraphAtPosInBlock(const CTextBlock* block, int offset);
// The line whose first character is at or before the offset and whose successor starts
// after it; 0 at or beyond the trailing entry's first character.
int32_t FindLineAtPos(const LineEntry* lines, int offset, int32_t count);
int32_t FindLineAtPosInBlock(const CTextBlock* block, int offset);
int32_t FindLastLineUpToParagraph(const LineEntry* lines, uint16_t paragraph, int32_t count);
int32_t FindParagraphFirstLine(const LineEntry* lines, int32_t line);
int32_t FindParagraphLastLine(const LineEntry* lines, int32_t line, int32_t count);
int GetParagraphStartInBlock(const CTextBlock* block, int offset);

bool IsParagraphStart(const CTextBlock* block, int offset);
bool IsAfterBreakChar(const CTextBlock* block, int offset);
bool IsSeparatorInBlock(const CTextBlock* block, int offset);
bool IsPageBreakBefore(const CEditorInstance* instance, const CTextBlock* block, int offset,
                       bool with_column_breaks);

// Point hit test: the block and 1-based line at a document point (x, y) in twips; mode 1, 2
// or 3 chooses between the line above and below a gap.
CTextBlock* FindBlockLineAtPoint(const CEditorInstance* instance, POINT point, int32_t* line, int mode);
// The block offset of the character boundary under a document point (twips), -1 when the
// point is not on the text of a line showing characters. Without a block the line comes from
// FindBlockLineAtPoint (mode 1) and *line receives it. The line is measured again (with dc as
// the display when given) and *x, when asked, receives the boundary's x. *status, when asked,
// receives a failure to lock or measure the line (the answer is then -1).
int32_t CharIndexAtPoint(HWND window, POINT point, HDC dc, CEditorInstance* instance, CTextBlock* block,
                         int32_t* line, int32_t* x, ErrorCode* status = nullptr);

}  // namespace qd
