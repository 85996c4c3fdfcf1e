// The footnote area of a page and the footnote editing window, as page layout, painting and
// printing reach them: the height a page reserves for its footnotes, painting the area, and
// opening and closing the editor.
//
// Geometry of an area, in twips from its top: the separator line 30 down, 15 thick and half
// the area's width long; the texts from 75 down; 30 free at the bottom. A page with at least
// one footnote reserves the texts' height plus 105 twips.
#pragma once

#include <cstdint>

#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct RangeFieldList;
struct SectionGeometry;

constexpr int32_t kFootnoteSeparatorTop = 30;
constexpr int32_t kFootnoteSeparatorHeight = 15;
constexpr int32_t kFootnoteTextTop = 75;
constexpr int32_t kFootnoteBottomGap = 30;
constexpr int32_t kFootnoteAreaExtra = 105;

// The window's footnote list, null when it has none.
RangeFieldList* GetFootnoteList(const CEditorInstance* instance);
bool FootnoteListHasEntries(const CEditorInstance* instance);

// The height of the texts of the footnotes whose references lie in start..end, with the
// first and last of them (0 when none).
int32_t MeasureFootnotesInRange(RangeFieldList* list, int32_t start, int32_t end, int32_t page, int32_t left,
                                int32_t right, int* first, int* last);
// Page layout: the page that begins at the line reserves its footnote area.
void ReserveFootnoteArea(const CEditorInstance* instance, const CTextBlock* top_block, int32_t top_line,
                         SectionGeometry* g);
// Page layout: the footnote area the page would reserve with the line on it, counting the
// references of its lines before the line and of the line itself; 0 without any.
int32_t FootnoteReserveWithLine(const CEditorInstance* instance, const CTextBlock* block, int32_t line_index,
                                int32_t page);
// The separator's box in an area, in the area's units (twips).
RECT FootnoteSeparatorBox(const RECT& area);
// The document y (in the text window) of the line where footnote n's text begins.
bool FootnoteTextsTop(RangeFieldList* list, int n, int32_t* y);

// The undo message of one opening of the footnote editor.
constexpr UINT kFootnoteEditMessage = 2343;
// How far below the area's top the editing window sits: the whole pixels (twips) nearest
// above the texts' 75 twips at the resolution and zoom.
int32_t FootnoteEditorOffset(int dpi, int zoom);
// Writes the edited texts back and hides the footnote editing window; 1 when an editor was open, else 0.
int CloseFootnoteEditor(RangeFieldList* list, HWND window, HDC dc, CEditorInstance* instance);
// Moves an open editing window with the window's scroll position and zoom (size kept).
void PositionFootnoteEditor(RangeFieldList* list, HWND window, CEditorInstance* instance, HDC dc);
// Opens the editing window on the page of the footnote with the id, or of the point (device
// units, null none); whether it opened for a new page.
bool OpenFootnoteEditor(HWND window, CEditorInstance* instance, uint16_t id, const POINT* point, bool caret_at_start);
// A left press (lParam: the point) unless read-only, with footnotes and their editing window:
// opens the editor on the footnote area under the point; whether it took the press.
bool TakeFootnoteAreaClick(HWND window, LPARAM lparam, CEditorInstance* instance);

}  // namespace qd
