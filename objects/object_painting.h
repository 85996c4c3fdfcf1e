// What the line loop asks of embedded objects while it paints: the positioned objects of a
// band, the object characters of a line, and a table's repeated header row at a page top.
//
// Least form: no object is painted yet; the calls draw nothing.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;
struct LayoutPass;
struct SectionGeometry;

// Paints the window's positioned objects that meet the twips rectangle; behind 1: those
// behind the text, 0: those in front.
void PaintObjectsInRect(HWND window, CEditorInstance* instance, HDC dc, const RECT& rect, bool behind);
// Paints the objects anchored as characters in one line (metafile and SVG export).
void PaintLineObjects(HDC dc, const LineFormatRecord& record, CEditorInstance* instance, CTextBlock* block,
                      TextBlockAccess* access, LayoutPass* pass, uint32_t target);
// Paints a table's repeated header row before the line that continues the table on a page.
void PaintRepeatedHeaderRow(HWND window, CEditorInstance* instance, HDC dc, const LineFormatRecord& record,
                            CTextBlock* block, const SectionGeometry& geometry, uint32_t target, LayoutPass* pass);

}  // namespace qd
