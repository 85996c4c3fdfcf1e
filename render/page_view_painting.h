// Page view painting: the desk around and between pages, the page frame lines, the shadows
// (theme gradients, or the classic two lines without a theme object), the header and footer
// areas and the dashed boundary of the header or footer being edited, with its label.
//
// Everything painted here is excluded from the clip afterwards, so the text painting that
// follows cannot overwrite it. The DC's mapping is restored on every path.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/output_device.h"
#include "render/output_context.h"

namespace qd {

constexpr COLORREF kDeskWithoutThemeColour = 0xD9D9D9;
constexpr COLORREF kBottomShadeColour = 0x383838;
constexpr COLORREF kBoundaryLineColour = 0xE8BD9B;
constexpr COLORREF kBoundaryLabelFill = 0xF5E5C3;

struct PageShadowSizes {
  int top_left;      // pixels above and left of the page
  int bottom_right;  // pixels below and right of it
};
// Both 0 without a theme object (the classic shadow is drawn as lines instead).
PageShadowSizes GetPageShadowSizes(int zoom, bool with_theme);

// The label string id of a header (part 0) or footer (part 1) boundary, 0 for none; the
// same-as-previous bit that goes with it in *same_as_previous (0 for none).
int GetBoundaryLabelId(uint32_t kind_bits, int32_t page_in_section, int32_t page_number, int part,
                       uint32_t* same_as_previous);

// The boundary label of the page's header or footer in the window's language, with the
// section suffix in documents of several sections; its length (0: no label). *show_same
// says whether "Same as Previous" goes at the right.
int GetBoundaryLabelText(const CEditorInstance* instance, const SectionGeometry& geometry, int part,
                         int section_count, WCHAR* text, int capacity, bool* show_same);

// The colours a page view uses for view colour `index` 0..4.
COLORREF GetPageViewColour(const CEditorInstance* instance, int index);

void PaintPageView(HWND window, CEditorInstance* instance, HDC dc, const RECT& paint);

// The dashed boundary and its labels over area (device units of the target at resolution r).
void PaintHeaderFooterBoundary(CEditorInstance* instance, OutputContext out, const OutputDevice* device,
                               const RECT& area, const SectionGeometry& geometry, int part, int resolution,
                               uint32_t target);

// True when the page frame shows on this page of its section.
bool PageFrameShown(const SectionGeometry& geometry);
// The whole page frame as four bars (printing and export).
void PaintPageFrame(const SectionGeometry& geometry, OutputContext out, const OutputDevice* device,
                    const RECT& frame, const int32_t widths[4], uint32_t target);

}  // namespace qd
