// Pages of the page view and walks over them.
//
// Pages are not stored: a page is the run of lines whose entries carry its number, and its
// first line has kLineBeginsPage. Outside page view every line lies on page 1 and the page
// count is 1. A page position is a (block, 1-based line) pair. Page numbers never fall
// along the document, so a walk may skip a whole block by its last line's page.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "layout/page_info.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Back to the nearest line of the same page that begins it; unchanged when there is none.
void SeekFirstLineOfPage(CTextBlock** block, int32_t* line);
// 1 and the first line of a higher page number after the position; 0 (unchanged) when none.
int SeekNextPage(CTextBlock** block, int32_t* line);
// 1 and the page's last line: the line before the next page's first, or the document's last
// line. 0 when the next page begins at line 1 of the first block.
int SeekLastLineOfPage(const CEditorInstance* instance, CTextBlock** block, int32_t* line);
// The highest column used on the line's page, up to the next line that begins a section.
int GetPageColumnCount(const CTextBlock* block, int32_t line);
// 1 outside page view; else the page of the last block's last line (0 without a table).
int32_t GetPageCount(const CEditorInstance* instance);
// The number shown on the page after numbering restarts; out: the pages of its numbering
// range, whether its section restarted numbering, and the page count. Outputs may be null.
int32_t GetPageNumberInfo(const CEditorInstance* instance, int32_t page, int32_t* pages_in_range,
                          int32_t* restarted, int32_t* page_count);
// Document y of the page's top: its first line's top less that line's header extent; 0
// outside page view, for a page below 1 or a page without lines.
int32_t GetPageTop(const CEditorInstance* instance, int32_t page);
// Document y of the first line of the line's page; -1 without a table.
int32_t GetPageTopOfLine(const CEditorInstance* instance, CTextBlock* block, int32_t line);
// 1 and the record (its first two bytes untouched); 0 outside page view, for a page below 1,
// a page without lines, a failing geometry, or a next page that starts before this one.
int GetPageInfo(const CEditorInstance* instance, int32_t page, PageInfoRecord* record);
// Bits 0xC0000000 of the section flags at the page's first character; 0x40000000 outside page
// view, for pages out of range and on error (0x2E41 without section entries, else 0xA845).
uint32_t GetPageAttributes(const CEditorInstance* instance, int32_t page, ErrorCode* error);

// The first line carrying the page number, or null (line 0) when no line does.
CTextBlock* FindPageFirstLine(const CEditorInstance* instance, int32_t page, int32_t* line);

}  // namespace qd
