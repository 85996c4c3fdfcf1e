// The selection highlight: the band between two positions highlighted or un-highlighted
// directly on the screen, the whole selection shown or removed, the hit tests against the
// selection, and the caret placed at CaretGoalX while a line is laid out.
//
// Inversion (the default) is its own inverse, so drawing a band twice restores the pixels;
// the translucent highlight (behaviour bit 0x10000) is removed by repainting the band from
// the layout. A line's rectangles are those the line painter highlights, so the painted
// and the inverted highlight always cancel. Blocks and lines outside the client area are
// neither measured nor drawn; lines wholly inside the band are not measured. Cell columns
// come with the tables: a selection of table cells is treated as a text selection.
#pragma once

#include <cstdint>
#include <vector>

#include "core/editor_instance.h"
#include "layout/output_device.h"
#include "render/output_context.h"

namespace qd {

struct CTextBlock;
struct LineFormatRecord;

constexpr COLORREF kSelectionHighlightColour = 0x703010;
constexpr uint8_t kSelectionHighlightAlpha = 96;

// The two ends of the selection in the order the caller knows it: the caret first when
// caret_first is set. An anchor never set stands at the caret.
struct SelectionEnds {
  const CTextBlock* start_block;
  int start_offset;
  const CTextBlock* end_block;
  int end_offset;
};
SelectionEnds OrderSelectionEnds(const CEditorInstance* instance, bool caret_first);

// Whether the 0-based offsets from..to of the block meet the selection, whose start is the
// caret when caret_first is set and the anchor otherwise. A selected part that ends exactly
// at `from` meets it; one that starts at `to` does not.
bool LineIntersectsSelection(const CEditorInstance* instance, const CTextBlock* block, int from, int to,
                             bool caret_first);

// Highlights (remove 0) or un-highlights the text from start to end (in either order). A
// position with line 0 has its line looked up; one without a block is found from its
// point. Column limits (0 none) restrict a cell selection to columns.
void InvertSelectionRange(HWND window, HDC dc, CEditorInstance* instance, const CaretPosition& start,
                          const CaretPosition& end, int start_column, int end_column, int remove);
// For a non-empty selection draws (show 1) or removes (show 0) the highlight of all of it.
void ShowSelectionHighlight(HWND window, HDC dc, CEditorInstance* instance, int show);
// The highlight rectangles (device units of a DC in the layout mapping) of the characters
// from..to of a line; several for mixed directions. Empty when the line cannot be measured.
std::vector<RECT> GetLineRangeRects(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, int32_t line,
                                    int from, int to);
// Whether a layout point lies on the highlight of the given line.
bool IsPointInSelection(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, int32_t line, POINT point);

// One translucent highlight rectangle.
void DrawSelectionHighlightRect(OutputContext context, const OutputDevice* device, const RECT& rect,
                                uint32_t target);

// Places the caret (and with layout request 0x4000 the anchor) at CaretGoalX inside the line
// being laid out (its position map in `positions`, its text in `text`) and writes the
// caret's point; answers 1.
int GetLineSelectionExtent(const LineFormatRecord* record, CEditorInstance* instance, CTextBlock* block,
                           const int32_t* positions, const WCHAR* text, POINT* point);

}  // namespace qd
