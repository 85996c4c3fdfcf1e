// One segment of equally formatted characters of a line: its background, the text, tab
// leaders, underline and strike-out, the wavy underline, control marks and highlights, in
// that order, with the colours each target asks for.
#pragma once

#include <cstdint>

#include "render/line_paint_context.h"
#include "store/char_run.h"

namespace qd {

// Segment flags.
constexpr uint32_t kSegmentVeiled = 0x1;
constexpr uint32_t kSegmentTopWindow = 0x2;
constexpr uint32_t kSegmentListLabel = 0x4;
constexpr uint32_t kSegmentAddedHyphen = 0x8;
constexpr uint32_t kSegmentOptionalHyphen = 0x10;
constexpr uint32_t kSegmentPageNumber = 0x20;
constexpr uint32_t kSegmentLeaderMask = 0x3C000000;  // the tab's leader kind << 16

constexpr uint8_t kDefaultHighlightAlpha = 60;
constexpr uint8_t kVeilAlpha = 128;

struct TextSegment {
  int32_t start_x, end_x;
  int count;
  const WCHAR* display;     // what is drawn
  const WCHAR* document;    // the same characters as stored
  const int32_t* advances;  // count advances (or null)
  int32_t baseline_offset;  // from the text top
  COLORREF text_colour;
  COLORREF background_colour;
  COLORREF highlight_colour;  // kNoHighlight for none
  uint8_t highlight_alpha;
  int16_t font_id;
  int32_t position;  // 1-based document position of the first character; 0 none
  uint32_t flags;
  uint16_t size_percent;
};

struct RunHighlight {
  COLORREF colour = kNoHighlight;
  uint8_t alpha = kDefaultHighlightAlpha;
};

RunHighlight GetRunHighlight(HWND window, const CEditorInstance* instance, const CharRun& run);
void PaintTextSegment(const LinePaintContext& context, const TextSegment& segment);

}  // namespace qd
