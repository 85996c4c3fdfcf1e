// Marks drawn over a painted line: the pagination square before a paragraph's first line,
// the I-beams of document targets and the wavy lines of proofing marks.
#pragma once

#include "render/line_paint_context.h"

namespace qd {

constexpr int32_t kPaginationSquareSize = 45;
constexpr COLORREF kTargetMarkColour = 0xAAAAAA;

// A black square left of the text start when the line carries pagination bits.
void PaintPaginationSquare(const LinePaintContext& context);
void PaintTargetMarks(const LinePaintContext& context);
void PaintProofingMarks(const LinePaintContext& context);

}  // namespace qd
