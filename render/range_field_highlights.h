// Translucent highlights of the document's range fields over a painted line: marked ranges,
// table-of-contents fields, comments, editable regions and footnotes, in that order. Drawn on
// the screen and in exports that ask for screen marks.
#pragma once

#include <cstdint>

#include "fields/range_field_list.h"
#include "render/line_paint_context.h"

namespace qd {

constexpr uint8_t kCommentAlpha = 30;
constexpr uint8_t kRangeFieldAlpha = 60;
constexpr COLORREF kOwnCommentColour = 0x0000FF;

void PaintLineRangeFields(const LinePaintContext& context);
// One list's highlights; override_colour kNoHighlight uses each entry's colour.
void PaintRangeFieldHighlights(const LinePaintContext& context, RangeFieldList* list, bool restrict_to_users,
                               COLORREF override_colour);

}  // namespace qd
