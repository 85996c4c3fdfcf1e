// The footnote area of a page and the footnote editing window, as page layout and printing
// reach them: closing an open editor before the view changes, and painting a printed page's
// footnote area.
//
// Least form: no footnote text window or editing window exists yet, so no editor is ever
// open and an area has nothing to paint. The footnote list itself (range-field list kind 6)
// is real, and so is the answer whether it has entries.
#pragma once

#include <cstdint>

#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct RangeFieldList;

// The window's footnote list, null when it has none.
RangeFieldList* GetFootnoteList(const CEditorInstance* instance);
bool FootnoteListHasEntries(const CEditorInstance* instance);

// Hides the footnote editing window; 1 when an editor was open, else 0.
int CloseFootnoteEditor(RangeFieldList* list, HWND window, HDC dc, CEditorInstance* instance);
// Opens the editing window on the page of the footnote with the id, or of the point (device
// units, null none); whether it opened for a new page.
bool OpenFootnoteEditor(HWND window, CEditorInstance* instance, uint16_t id, const POINT* point, bool caret_at_start);

// Paints footnotes first .. last of a printed page into the area (twips of the DC's mapping).
void PaintFootnoteArea(RangeFieldList* list, HWND window, CEditorInstance* instance, HDC dc, const RECT& area,
                       int32_t first, int32_t last, const QDPAGERENDERREQUEST* request);

}  // namespace qd
