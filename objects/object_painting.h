// What the line loop asks of embedded objects while it paints: the positioned objects of a
// band and the object characters of a line.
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

// Paints the window's positioned objects that meet the twips rectangle; behind 1: those
// behind the text, 0: those in front.
void PaintObjectsInRect(HWND window, CEditorInstance* instance, HDC dc, const RECT& rect, bool behind);
// Paints the objects anchored as characters in one line (metafile and SVG export).
void PaintLineObjects(HDC dc, const LineFormatRecord& record, CEditorInstance* instance, CTextBlock* block,
                      TextBlockAccess* access, LayoutPass* pass, uint32_t target);

}  // namespace qd
