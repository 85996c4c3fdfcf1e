// Header rows that repeat at the top of every page a table continues on (row option 8 on the
// table's first rows): where they lie, and painting them above a continued row.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LayoutPass;
struct LineFormatRecord;
struct TextBlockAccess;

#pragma pack(push, 1)
struct HeaderRowExtent {
  const CTextBlock* header_block;  // where the header rows start
  const CTextBlock* body_block;    // the block of the first row after them
  uint16_t header_first;           // offset of the header's first character
  uint16_t body_first;             // offset of that row's first character
};
static_assert(sizeof(HeaderRowExtent) == 20);
#pragma pack(pop)

// True when the table of the line starts with repeated header rows and the line is not in
// one itself; then the document y of the header's top and of the first body row's top (on
// the header's page and column), and the extent when asked for.
bool FindRepeatedHeaderRow(const CEditorInstance* instance, const CTextBlock* block, int32_t line,
                           int32_t* header_top, int32_t* body_top, HeaderRowExtent* extent);

// Paints the header rows of the line's table in the room reserved above the line, from
// whichever blocks hold them, with the objects of those rows: on the screen over the erased
// band; on the printer the band joins the clip first and leaves it afterwards, so the lines
// below do not paint over it. Whether it painted.
bool PaintRepeatedHeaderRow(HWND window, CEditorInstance* instance, HDC dc, HDC ic, const LineFormatRecord& record,
                            CTextBlock* block, TextBlockAccess* access, LayoutPass* pass, uint32_t target);

}  // namespace qd
