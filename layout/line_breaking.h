// Line breaking: one line of a paragraph laid out into a LineFormatRecord on the formatting
// device's information context, in twips at zoom 100, so that lines break the same way on
// the screen and on paper.
//
// Breaks come at blanks and tabs, at optional hyphens (shown as a hyphen when used), at
// breaks and paragraph marks, after East Asian break characters on multi-byte systems, and
// inside a word through the host's hyphenation callback. A hyphen in the text is no break.
#pragma once

#include <cstdint>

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

}  // namespace qd
