// Line height and vertical spaces.
#include "layout/line_height.h"

#include <algorithm>

#include "layout/line_format_record.h"
#include "layout/text_measuring.h"

namespace qd {

// A line width of 20 with a distance of 60 gives 80, or 20 * 3 + 60 = 120 with the triple bit.
int32_t FrameSpace(const ParagraphFormat& format) {
  const int32_t lines = (format.frame_flags & kFrameTriple) ? 3 : 1;
  return format.frame_line_width * lines + format.frame_distance;
}

bool FramesMerge(const ParagraphFormat& a, const ParagraphFormat& b) {
  // Comparing with the whole mask demands every bit of it; a plain bit test would also merge
  // frames that have just one line.
  return (a.frame_flags & kFrameMergeAll) == kFrameMergeAll && (b.frame_flags & kFrameMergeAll) == kFrameMergeAll;
}

int32_t SpacedLineHeight(const ParagraphFormat& format, int32_t single_height) {
  // Read as unsigned, so that the bit 0x8000 puts a value above the percentages.
  const uint16_t spacing = static_cast<uint16_t>(format.line_spacing);
  // Spacing 150 over a single height of 276 gives 414; the product is taken in 64 bits and the
  // division truncates.
  if (spacing < kLineSpacingTwips) return static_cast<int32_t>(int64_t{spacing} * single_height / 100);
  const int32_t twips = spacing & 0x7FFF;
  if (format.flags & kParagraphExactSpacing) return twips;
  return std::max(twips, single_height);
}

void ApplyLineHeight(LineFormatRecord* record, const ParagraphFormat& format, const LineMetrics& metrics,
                     const LineVerticalParts& parts) {
  const int32_t single = MetricsTextHeight(metrics) + metrics.leading;
  const int32_t w = FrameSpace(format);
  const int32_t before = parts.first_of_paragraph && parts.space_before_allowed ? format.space_before : 0;
  const int32_t top_frame = parts.first_of_paragraph && parts.top_frame ? w : 0;
  const int32_t after = parts.ends_paragraph ? format.space_after : 0;
  const int32_t bottom_frame = parts.ends_paragraph && parts.bottom_frame ? w : 0;
  // A percentage scales the single height alone, so the paragraph's spaces and frames are added
  // after it.
  const int32_t height = SpacedLineHeight(format, single) + before + top_frame + after + bottom_frame;
  record->text_height = static_cast<uint16_t>(std::clamp<int32_t>(MetricsTextHeight(metrics), 0, 0xFFFF));
  // The leading lies above the text, so extra height from the line spacing falls below it.
  record->text_top = record->top + before + top_frame + metrics.leading;
  record->ascent = static_cast<int16_t>(std::clamp<int32_t>(metrics.ascent, -32768, 32767));
  record->bottom = record->top + height;
  record->paint_bottom = record->bottom;
}

}  // namespace qd
