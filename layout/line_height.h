// The height of a laid-out line: line spacing over the single height of its tallest run,
// the paragraph's spaces before and after, and the frame spaces of paragraphs whose frames
// do not merge with their neighbours'.
#pragma once

#include <cstdint>

#include "format/paragraph_format.h"

namespace qd {

struct LineFormatRecord;
struct LineMetrics;

constexpr uint16_t kFrameLeft = 0x1;
constexpr uint16_t kFrameRight = 0x2;
constexpr uint16_t kFrameTop = 0x4;
constexpr uint16_t kFrameBottom = 0x8;
constexpr uint16_t kFrameAnyLine = 0x1F;
constexpr uint16_t kFrameTriple = 0x40;
constexpr uint16_t kFrameMergeAll = 0x8F;  // four lines and the merge flag
constexpr uint16_t kParagraphExactSpacing = 0x2;
constexpr uint16_t kLineSpacingTwips = 0x8000;

// w: the frame line width (three times with 0x40) plus the frame distance.
int32_t FrameSpace(const ParagraphFormat& format);
// Two neighbouring paragraphs whose frames both hold all of 0x8F share one frame.
bool FramesMerge(const ParagraphFormat& a, const ParagraphFormat& b);
// Single height = text height + leading, then the spacing rule: a percentage below 0x8000,
// else twips, exact with paragraph flag 0x2 and at least that without it.
int32_t SpacedLineHeight(const ParagraphFormat& format, int32_t single_height);

struct LineVerticalParts {
  bool first_of_paragraph;
  bool ends_paragraph;
  bool space_before_allowed;  // not the document's very first line (or allowed anyway)
  bool top_frame;             // a top frame line that does not merge with the previous
  bool bottom_frame;          // a bottom frame line that does not merge with the next
};

// Text top, ascent, bottom and paint bottom of the record from its top.
void ApplyLineHeight(LineFormatRecord* record, const ParagraphFormat& format, const LineMetrics& metrics,
                     const LineVerticalParts& parts);

}  // namespace qd
