// Placing a laid-out line on its page or column in page view.
//
// The line being laid out (its format record) lands where the line before it ended, on the
// next column, or on a new page; its vertical fields move together. The document's first
// line always begins page 1, its top at the header extent + 567.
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

// 1 the line stays (or is the document's first line), 3 it moved to a new page or column of
// a single-column section, 4 the same in a section with columns. line_end is the offset of
// the line's end; objects_bottom (0: none) the lowest bottom of its paragraph objects.
int PlaceFormattedLineOnPage(CEditorInstance* instance, LineFormatRecord* record, const CTextBlock* block,
                             int line_end, int32_t objects_bottom, bool column_break, const SectionGeometry* geometry);

// True when the line moved to another page or column (the caller then takes the section
// geometry again and breaks the line anew).
bool PlaceFormattedLineOnPage(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                              LineFormatRecord* record, TextBlockAccess* access, SectionGeometry* geometry,
                              LayoutPass* pass);

}  // namespace qd
