// The structure markers that page export writes around what a line paints: paragraph, field
// and language brackets, document targets. The painters call them at the segments that begin
// and end what they bracket.
#pragma once

#include "fields/range_field_list.h"
#include "render/line_paint_context.h"
#include "store/char_run.h"

namespace qd {

void WriteParagraphStartMarker(const LinePaintContext& context);
void WriteParagraphEndMarker(const LinePaintContext& context);
void WriteFieldStartMarker(const LinePaintContext& context, const CharRun& run);
void WriteFieldEndMarker(const LinePaintContext& context, const CharRun& run);
// The segment's first (last) 1-based block position: a stretch of one language opens at the
// segment that starts its first run and closes at the one that ends its last run.
void WriteLanguageStartMarker(const LinePaintContext& context, const CharRun& run, int32_t segment_first);
void WriteLanguageEndMarker(const LinePaintContext& context, const CharRun& run, int32_t segment_last);
void WriteTargetMarker(const LinePaintContext& context, const RangeFieldEntry& target, POINT at);
// SVG: a footnote reference starting at the document position opens a bracket carrying its
// footnote's text; one ending at the position closes it.
void WriteFootnoteReferenceStart(const LinePaintContext& context, int32_t position);
void WriteFootnoteReferenceEnd(const LinePaintContext& context, int32_t end);

}  // namespace qd
