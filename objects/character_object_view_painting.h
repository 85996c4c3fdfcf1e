// Objects placed as characters in a window whose own object windows do not show there: a
// header, footer or footnote window painted into a page of the page view. Each is painted by
// the view painter, as the main text's object windows show themselves on the screen, at the
// place its line gives it.
#pragma once

#include "objects/object_record.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// One object at its scroll-relative rectangle in twips, through the DC's twips mapping, with
// the strike of a tracked deletion over it (kNoStrikeColour for none).
void PaintCharacterObjectInView(CEditorInstance* instance, HDC dc, uint16_t id, const ObjectRecord& record,
                                const RECT& rect, COLORREF strike);

}  // namespace qd
