// What the selection highlight asks of the selection: whether a character range of a block
// lies in the selection, the translucent highlight rectangle, and the caret placed at the
// remembered x while a line is laid out.
//
// Least form in one place: a selection of table cells is treated as a text selection, and
// the caret keeps its offset when placed by x (vertical caret movement is not built yet).
#pragma once

#include <cstdint>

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

// One translucent highlight rectangle.
void DrawSelectionHighlightRect(OutputContext context, const OutputDevice* device, const RECT& rect,
                                uint32_t target);

// Places the caret inside the line being laid out (the line's position map in `positions`)
// and writes its point; 0 when it cannot.
int GetLineSelectionExtent(const LineFormatRecord* record, CEditorInstance* instance, const CTextBlock* block,
                           const int32_t* positions, const WCHAR* text, POINT* point);

}  // namespace qd
