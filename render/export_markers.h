// The structure markers that page export writes around what a line paints: paragraph, field
// and language brackets, document targets. Least form until page export lands: the painters
// call these at the right places and nothing is written yet.
#pragma once

#include "fields/range_field_list.h"
#include "render/line_paint_context.h"
#include "store/char_run.h"

namespace qd {

void WriteParagraphStartMarker(const LinePaintContext& context);
void WriteParagraphEndMarker(const LinePaintContext& context);
void WriteFieldStartMarker(const LinePaintContext& context, const CharRun& run);
void WriteFieldEndMarker(const LinePaintContext& context, const CharRun& run);
void WriteLanguageStartMarker(const LinePaintContext& context, const CharRun& run);
void WriteLanguageEndMarker(const LinePaintContext& context, const CharRun& run);
void WriteTargetMarker(const LinePaintContext& context, const RangeFieldEntry& target, POINT at);

}  // namespace qd
