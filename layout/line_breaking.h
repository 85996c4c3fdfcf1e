// Line breaking: one line of a paragraph laid out into a LineFormatRecord on the formatting
// device's information context, in twips at zoom 100, so that lines break the same way on
// the screen and on paper.
//
// Breaks come at blanks and tabs, at optional hyphens (shown as a hyphen when used), at
// breaks and paragraph marks, after East Asian break characters on multi-byte systems, and
// inside a word through the host's hyphenation callback. A hyphen in the text is no break.
#pragma once

#include <cstdint>

#include "format/paragraph_format.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;
struct SectionGeometry;
struct LayoutPass;

// Lays the record's line out (it starts at record->line_start). Always completes.
void FormatLine(HDC ic, LineFormatRecord* record, CEditorInstance* instance, CTextBlock* block,
                TextBlockAccess* access, SectionGeometry* geometry, HWND window, HDC dc, LayoutPass* pass);

// The width of the mark drawn for the character that ends the record's line.
int32_t MeasureEndMark(HDC ic, const CEditorInstance* instance, const CTextBlock* block,
                       const LineFormatRecord& record, const WCHAR* text);

struct AheadCaches;
struct CellLayoutInfo;

// Breaks the record's line in the box of the geometry (or of the cell): 1, or 0 when not even
// the first character of a word fits between text-flow rectangles. *overflow (may be null)
// receives how far an overlong word or a cell passed the line.
int BreakLine(HDC ic, LineFormatRecord* record, CEditorInstance* instance, CTextBlock* block,
              TextBlockAccess* access, const SectionGeometry* geometry, const CellLayoutInfo* cell,
              int32_t* overflow);

// Breaks the record's line as FormatLine first breaks it outside table cells and text-flow
// rectangles, from copies of the word width and metrics caches alone and without the
// information context, so that worker threads may break lines ahead of a pass (see
// layout/lines_ahead.h). previous_keeps_with_next stands for PreviousLineKeepsWithNext.
// False when the caches could not answer; the record then means nothing.
// `formats` is the calling thread's own memo of the paragraph format read last.
struct AheadFormatMemo {
  bool held;
  uint16_t id;
  ParagraphFormat format;
};
// *end_mark_width: the width of the line's end mark as FormatLine measures it for a line
// outside table cells, or -1 when the copies cannot answer.
bool BreakLineAhead(const AheadCaches& caches, uint64_t signature, LineFormatRecord* record,
                    CEditorInstance* instance, CTextBlock* block, TextBlockAccess* access,
                    const SectionGeometry* geometry, bool previous_keeps_with_next, AheadFormatMemo* formats,
                    int32_t* end_mark_width);
// Whether the block's stored line before line_index keeps with the next one.
bool PreviousLineKeepsWithNext(const CTextBlock& block, uint32_t line_index);
// The x distance from x to where a list paragraph's text begins after its label, or 0 when
// it would begin at or beyond the right limit; *label_start gets where the label begins.
int32_t MeasureListLabelAdvance(CTextBlock* block, uint16_t paragraph, HDC ic, const ParagraphFormat& format,
                                int32_t left_bound, int32_t x, int32_t right_limit, int16_t font_id,
                                const RECT* flow_rects, int flow_count, int32_t* label_start);

// Where the line after the record's begins: behind the blank or break character that ends
// it, or at its end when it ends inside a word.
int NextLineStart(const LineFormatRecord& record, const WCHAR* text, int length);

// Behaviour and style bits line breaking reads.
constexpr uint32_t kBehaviourSpaceBeforeFirst = 0x4;
constexpr uint32_t kBehaviourDecimalCells = 0x80;
constexpr uint32_t kStyleClipWords = 0x10000;

}  // namespace qd
