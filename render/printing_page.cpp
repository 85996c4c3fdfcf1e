// Rendering one page of the page layout into a printer or host DC: background and frame,
// page frame, headers and footers, the text body and the objects, each placed from the
// page's section geometry. The window's zoom and vertical scroll position change only for
// the duration of the call.
#include <algorithm>

#include "core/editor_instance.h"
#include "core/window_frame.h"
#include "layout/layout_bits.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/pages.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "objects/object_painting.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/control_background.h"
#include "render/draw_fills.h"
#include "render/footnote_area_drawing.h"
#include "render/printing.h"
#include "render/printing_page_parts.h"
#include "store/block_tops.h"
#include "store/text_block.h"

namespace qd {
namespace {

// This value contains the automatic bit 0x40000000 too, so it has to be compared as a whole, and
// before that bit is tested; otherwise "none" would count as automatic.
constexpr uint32_t kBackgroundNone = 0x60000000;
constexpr uint32_t kColourAutomatic = 0x40000000;
constexpr uint32_t kStyleFramed = 0x8;
constexpr uint32_t kStyleNoGreyOutline = 0x40000;
constexpr uint32_t kBehaviour2DoubleFrame = 0x80000;  // second behaviour word
constexpr uint16_t kStateRoundedBorder = 0x8;

// The window's zoom and vertical scroll position, given back when the scope ends.
class ViewScope {
 public:
  explicit ViewScope(CEditorInstance* instance)
      : instance_(instance), zoom_(instance->zoom), scroll_y_(instance->scroll_y) {}
  // Runs on each way out of RenderPrintPage, including its early returns of 0, so the window does
  // not keep the print zoom or the page's scroll position.
  ~ViewScope() {
    instance_->zoom = zoom_;
    instance_->scroll_y = scroll_y_;
  }
  ViewScope(const ViewScope&) = delete;
  ViewScope& operator=(const ViewScope&) = delete;

 private:
  CEditorInstance* instance_;
  uint16_t zoom_;
  int32_t scroll_y_;
};

// Turns a logical distance into device units. The viewport origin is set to zero around LPtoDP so
// that the result holds the scaled distance without the DC's current shift, and is then put back.
POINT DevicePoint(HDC dc, int x, int y) {
  POINT origin{};
  SetViewportOrgEx(dc, 0, 0, &origin);
  POINT p{x, y};
  LPtoDP(dc, &p, 1);
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
  return p;
}

// PS_INSIDEFRAME keeps the pen's whole width within the rectangle, and the hollow brush leaves
// what is already painted inside untouched. The old pen goes back before DeleteObject, because GDI
// does not delete an object that is still selected.
void Outline(HDC dc, const RECT& rect, int width, COLORREF colour) {
  HPEN pen = CreatePen(PS_INSIDEFRAME, width, colour);
  HGDIOBJ old_pen = SelectObject(dc, pen);
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

bool HasRoundedBorder(const CEditorInstance* instance) { return (instance->state_bits & kStateRoundedBorder) != 0; }

void PaintBackground(HDC dc, const RECT& rect, const CEditorInstance* instance, uint32_t flags, int transparency) {
  const uint32_t colour = instance->background_color;
  if ((instance->style_options & layout_bits::kStyleOwnBackground) == 0 || colour == kBackgroundNone) return;
  const bool automatic = (colour & kColourAutomatic) != 0;
  // An automatic background is left to the paper unless the caller asks for the fill or passes a
  // transparency.
  if (automatic && (flags & QDPAGE_FILL_BACKGROUND) == 0 && transparency == 0) return;
  if (transparency >= 255) return;
  RECT area = rect;
  // With a rounded border the fill is held in by the border's width on all four sides, which
  // leaves that band to the frame painted next.
  if (HasRoundedBorder(instance)) InflateRect(&area, -instance->border_width, -instance->border_width);
  const COLORREF fill = ResolveAutomaticColour(colour, COLOR_WINDOW);
  // Transparency is the reverse of alpha: 55 gives 200. Values of 255 and above have already
  // returned and zero or less fills solid, so the cast sees 1 to 254.
  if (transparency <= 0) {
    FillSolidRect(dc, area, fill);
  } else {
    (void)Draw_AlphaRect(dc, nullptr, area, fill, static_cast<uint8_t>(255 - transparency), kDrawPrinter);
  }
}

// At most one of three frames is drawn: the rounded border, the plain or double frame, or the thin
// grey outline for a window without a border printed as on the screen.
void PaintWindowFrame(HDC dc, const RECT& rect, const CEditorInstance* instance, uint32_t flags) {
  const int w = instance->border_width;
  if (HasRoundedBorder(instance)) {
    // The DC is in twips already: the frame's pen is not scaled again.
    DrawRoundedFrame(dc, rect, w, ResolveAutomaticColour(instance->background_color, COLOR_WINDOW),
                     ResolveAutomaticColour(instance->border_color, COLOR_WINDOWTEXT), 100);
  } else if ((instance->style_options & kStyleFramed) != 0 && w > 0) {
    const COLORREF colour = ResolveAutomaticColour(instance->border_color, COLOR_WINDOWTEXT);
    Outline(dc, rect, w, colour);
    if ((instance->behaviour_options2 & kBehaviour2DoubleFrame) != 0) {
      // Outer line, gap and inner line are each w wide. With w = 15 the outer line covers 0 to 15
      // and the inner one 30 to 45, which is why MoveByFrameMargins moves by 3 * w.
      const RECT inner{rect.left + 2 * w, rect.top + 2 * w, rect.right - 2 * w, rect.bottom - 2 * w};
      Outline(dc, inner, w, colour);
    }
  } else if (w == 0 && (flags & QDPAGE_AS_ON_SCREEN) != 0 && (instance->style_options & kStyleNoGreyOutline) == 0) {
    // A pen of width 0 is one device pixel wide whatever the mapping.
    Outline(dc, rect, 0, 0xC0C0C0);
  }
}

// The shift stays on the DC after the return, so what the caller paints next lands inside the
// frame until the origin is set again or the DC is restored.
void MoveByFrameMargins(HDC dc, const CEditorInstance* instance) {
  int left = instance->frame_margins[0];
  int top = instance->frame_margins[1];
  const int w = instance->border_width;
  if ((instance->style_options & kStyleFramed) != 0 && w > 0) {
    const int extra = (instance->behaviour_options2 & kBehaviour2DoubleFrame) != 0 ? 3 * w : w;
    left += extra;
    top += extra;
  }
  if (left == 0 && top == 0) return;
  const POINT d = DevicePoint(dc, left, top);
  OffsetViewportOrgEx(dc, d.x, d.y, nullptr);
}

// On a printer DC device (0, 0) is the corner of the printable area, not of the paper. The negated
// offsets move the origin back to the paper's corner; a metafile has no such margin.
POINT PhysicalOffsets(HDC dc, uint32_t flags, bool landscape) {
  if ((flags & QDPAGE_NO_PHYSICAL_OFFSETS) != 0 || GetObjectType(dc) == OBJ_ENHMETADC) return POINT{0, 0};
  int x = GetDeviceCaps(dc, PHYSICALOFFSETX);
  int y = GetDeviceCaps(dc, PHYSICALOFFSETY);
  if (landscape) std::swap(x, y);
  return POINT{-x, -y};
}

// Objects drawn as on the screen carry their frames and outlines.
ObjectPage PrinterPage(HDC dc, uint32_t flags) {
  return ObjectPage{dc, kDrawPrinter, nullptr, 0, (flags & QDPAGE_AS_ON_SCREEN) != 0 ? kPaintObjectFrames : 0u, POINT{}};
}

}  // namespace

int ClampPrintZoom(int zoom) { return std::clamp(zoom, kPrintZoomMin, kPrintZoomMax); }

// Paints from back to front, so the order of the calls matters. Objects take two passes: the one
// here, with true, comes before the text, and the one in PaintPrintBand, with false, comes after
// it. Without a geometry the header and footer objects are skipped.
void PaintPageUnderlay(HWND window, HDC dc, const RECT& rect, CEditorInstance* instance, uint32_t flags,
                       int transparency, const SectionGeometry* geometry) {
  PaintBackground(dc, rect, instance, flags, transparency);
  PaintWindowFrame(dc, rect, instance, flags);
  MoveByFrameMargins(dc, instance);
  if (geometry != nullptr) PaintHeaderFooterObjects(window, dc, instance, *geometry, rect);
  if (instance->object_count != 0 || instance->positioned_object_count != 0) {
    PaintObjectsInZOrder(window, instance, PrinterPage(dc, flags), rect, true);
  }
}

// Returns what the reformat reports, or 0 when QDPAGE_NO_BODY leaves out the text; the objects are
// painted in both cases. The text is laid out in one rectangle while the objects use the band,
// which may be larger.
int32_t PaintPrintBand(HWND window, HDC dc, const RECT& text, CEditorInstance* instance, uint32_t flags,
                       const RECT& band) {
  int32_t reached = 0;
  if ((flags & QDPAGE_NO_BODY) == 0) {
    const int saved = SaveDC(dc);
    // The reformat call gets no page flags, so they are handed over as request bits on the
    // instance before it runs.
    if ((flags & QDPAGE_COLOUR) != 0) instance->layout_request_bits |= kRequestPrintInColour;
    if ((flags & QDPAGE_AS_ON_SCREEN) != 0) instance->layout_request_bits |= 0x1000;
    reached = ReformatAndDisplay(window, dc, &text, instance, kReformatPrintBand);
    RestoreDC(dc, saved);
  }
  if (instance->object_count != 0 || instance->positioned_object_count != 0) {
    PaintObjectsInZOrder(window, instance, PrinterPage(dc, flags), band, false);
  }
  return reached;
}

// Returns 0 when the page or its geometry cannot be found, which is before the DC is touched, and
// 1 once the page has been painted, even if a header or footer failed.
int RenderPrintPage(HDC dc, HWND window, const QDPAGERENDERREQUEST* request, CEditorInstance* instance) {
  ViewScope view(instance);
  const int zoom = ClampPrintZoom(request->zoom);
  instance->zoom = static_cast<uint16_t>(zoom);
  int32_t line = 0;
  // Lines count from 1 within their block, so a line below 1 means there is nothing to print.
  CTextBlock* block = FindPageFirstLine(instance, request->page, &line);
  if (block == nullptr || line < 1) return 0;
  const LineEntry& first = block->Line(static_cast<uint32_t>(line));
  // Scrolling to the page's first line makes document y values relative to the top of the page's
  // text. PaintHeaderFooterObjects also relies on this.
  instance->scroll_y = BlockTop(instance, block) + first.top;
  SectionGeometry g{};
  if (GetSectionGeometry(instance, block, first.first_char, 0, kGeometryHorizontal | kGeometryVertical | kGeometryColumnFromLine, line, 0, &g) !=
      kOk) {
    return 0;
  }
  const int saved = SaveDC(dc);
  SetTwipsMapping(dc, 0, zoom, 2, instance);
  const POINT d = PhysicalOffsets(dc, request->flags, g.landscape != 0);
  const RECT text{0, 0, g.text_right - g.text_left, g.text_bottom - g.text_top};
  // Both rectangles measure y from the top of the text, so the page starts above zero: page top 0,
  // text top 1440 and page bottom 15840 give -1440 to 14400.
  const RECT page{0, g.page_top - g.text_top, g.page_right - g.page_left, g.page_bottom - g.text_top};
  POINT old{};
  GetViewportOrgEx(dc, &old);
  const POINT text_origin = DevicePoint(dc, 0, g.text_top - g.page_top);
  SetViewportOrgEx(dc, text_origin.x + d.x, text_origin.y + d.y, nullptr);
  PaintPageUnderlay(window, dc, page, instance, request->flags, 0, &g);
  // The origin is set outright, which also drops the shift left by MoveByFrameMargins. The frame,
  // headers, footers and footnotes that follow are placed from the page's corner.
  SetViewportOrgEx(dc, old.x + d.x, old.y + d.y, nullptr);
  PaintPrintedPageFrame(dc, instance, g);
  if ((request->flags & QDPAGE_NO_HEADERS_FOOTERS) == 0) {
    ErrorCode rc = PrintHeaderFooter(window, dc, instance, g, g.header_window, g.header_top, g.text_top, request);
    // The footer is tried only if the header succeeded, so at most one error is reported, and the
    // page carries on either way.
    if (rc == kOk) rc = PrintHeaderFooter(window, dc, instance, g, g.footer_window, g.footer_top, g.footer_bottom, request);
    if (rc != kOk) ReportErrorDeferred(window, rc);
  }
  PaintFootnoteArea(window, instance, dc, g, request);
  // Back to the top of the text, from which both rectangles given to PaintPrintBand are measured.
  SetViewportOrgEx(dc, text_origin.x + d.x, text_origin.y + d.y, nullptr);
  (void)PaintPrintBand(window, dc, text, instance, request->flags, page);
  RestoreDC(dc, saved);
  return 1;
}

}  // namespace qd
