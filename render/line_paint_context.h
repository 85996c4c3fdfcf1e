// LinePaintContext: what every layer of one line's painting reads, gathered once per line by
// PaintLine. Nothing in it is owned; it lives on PaintLine's stack for one line.
//
// y values of the line record are document twips; Y() turns one into the target's
// coordinates (the line's top lands at y_offset). x values are used as they are.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/layout_pass.h"
#include "layout/line_format_record.h"
#include "layout/output_device.h"
#include "render/output_context.h"

namespace qd {

// Style option bits that painting reads.
constexpr uint32_t kStyleOpaque = 0x1;
constexpr uint32_t kStyleShowAllControlChars = 0x10;
constexpr uint32_t kStyleShowTargets = 0x100000;
// The grey-drawing state (a header or footer is being edited over the main text).
constexpr uint16_t kStateGreyDrawing = 0x10;
// Behaviour bits: protection veils fields, shading starts at a block's first line.
constexpr uint32_t kBehaviourProtected = 0x8;
constexpr uint32_t kBehaviourShadeBlockTop = 0x4;

// Control-character display bits.
constexpr uint16_t kShowSpaces = 0x001;
constexpr uint16_t kShowTabs = 0x002;
constexpr uint16_t kShowParagraphMarks = 0x004;
constexpr uint16_t kShowLineBreaks = 0x008;
constexpr uint16_t kShowOptionalHyphens = 0x080;
constexpr uint16_t kShowNoBreakSpaces = 0x100;
constexpr uint16_t kShowCellMarks = 0x200;
constexpr uint16_t kShowPaginationSquare = 0x400;
constexpr uint16_t kShowAllControlChars = 0xFFF;

constexpr ErrorCode kErrorLockedArrayMissing = 0x2E41;  // 11841

constexpr COLORREF kNoColour = 0x60000000;
constexpr COLORREF kNoHighlight = 0x80000000;

struct LinePaintContext {
  OutputContext out;
  HDC measuring_dc;
  const LineFormatRecord* line;
  TextBlockAccess* access;
  CEditorInstance* instance;
  CTextBlock* block;
  uint32_t target;
  int32_t y_offset;
  const SectionGeometry* geometry;  // may be null
  HWND window;
  const OutputDevice* device;
  bool screen_marks;       // control marks, highlights and range fields are drawn
  uint16_t display_bits;   // control-character display bits in force
  int32_t step_x, step_y;  // pixel steps of the two axes
  const int32_t* map;      // the line's position map
  int shown;               // characters in the map

  int32_t Y(int32_t document_y) const { return y_offset + (document_y - line->top); }
  // The DC whose resolution governs snapping (the formatting device for an SVG document).
  HDC MetricsDc() const { return IsSvgTarget(target) ? measuring_dc : out.dc(); }
  bool Grey() const { return (instance->state_bits & kStateGreyDrawing) != 0; }
};

// The context of a line: screen marks, display bits, steps and the map filled in.
LinePaintContext MakeLinePaintContext(OutputContext out, HDC measuring_dc, const LineFormatRecord& line,
                                      TextBlockAccess* access, CEditorInstance* instance, CTextBlock* block,
                                      uint32_t target, int32_t y_offset, const SectionGeometry* geometry,
                                      HWND window);

}  // namespace qd
