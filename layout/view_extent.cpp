// The extent the view scrolls over: the document width that layout breaks lines at, the
// document height, which scroll bars are needed, and the positions kept inside the range.
//
// The scroll bars of the window are the platform's: showing one shrinks the client area.
// While the extent is updated style option 0x4000000 is held, so the WM_SIZE a bar change
// causes does not lay the document out again in the middle.
#include <algorithm>

#include "core/editor_instance.h"
#include "core/instance_lifetime.h"
#include "core/notifications.h"
#include "core/window_helpers.h"
#include "format/section_geometry.h"
#include "format/section_width_cache.h"
#include "layout/deferred_placement.h"
#include "layout/document_extent.h"
#include "layout/scrolling.h"
#include "layout/text_flow.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "objects/object_layout.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "store/block_tops.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Turns the client size and the document size into scroll bars, ranges and positions, all in
// twips. UpdateDocumentHeight measures the bottom of the document and, when it has changed, runs
// UpdateDocumentExtent. That settles the document size first, lets NeededBars choose the bars and
// shrink the visible size by them, and then applies each axis with the reduced size, so the order
// of these steps matters. A position is either stored directly in scroll_x or scroll_y, or reached
// through the scrolling functions.
constexpr uint32_t kStyleUpdatingExtent = 0x4000000;
// The least room, in twips, that normal view keeps below the text and below the lowest object.
constexpr int32_t kHeightReserve = 300;

int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }
bool InPageView(const CEditorInstance* instance) { return (instance->view_mode & kViewModePage) != 0; }

// The section width common to the document: text width, or page width in page view; the
// widest one when the sections differ.
int32_t CommonSectionWidth(const CEditorInstance* instance) {
  int32_t width = 0;
  // On failure the current width is returned, so UpdateDocumentExtent sees no change and queues no
  // notification.
  if (GetCommonSectionWidth(instance, !InPageView(instance), &width) != kOk) return instance->document_width;
  return width;
}

int32_t SnapDown(int32_t value, int32_t step) {
  // A step of 0 or 1 means no snapping, which also keeps the division below from dividing by zero.
  if (step <= 1) return value;
  int32_t snapped = value / step * step;
  // Division truncates towards zero, so a negative value needs one more step: -100 with step 15
  // gives -90 first, then -105. Page view has such positions, left of the page edge.
  if (snapped > value) snapped -= step;
  return snapped;
}

struct Bars {
  bool horizontal;
  bool vertical;
};

// Each needed bar takes its size from the other direction; the test runs twice.
Bars NeededBars(const CEditorInstance* instance, int32_t* w, int32_t* h, int32_t scroll_width, int32_t bw,
                int32_t bh) {
  const bool horizontal_scrolling = (instance->view_mode & kViewScrollsHorizontal) != 0;
  Bars bars{false, false};
  // Take a width of 9000, a scroll width of 8900, a bar of 255 and a document that is too tall.
  // Round one asks for the vertical bar only; round two tests 8745 and adds the horizontal one.
  // Two rounds settle it, since a second bar takes more room and cannot make the first
  // unnecessary.
  for (int round = 0; round < 2; ++round) {
    const int32_t width = *w - (bars.vertical ? bw : 0);
    const int32_t height = *h - (bars.horizontal ? bh : 0);
    bars.horizontal = horizontal_scrolling && (instance->view_mode & kViewHorizontalBar) != 0 && width < scroll_width;
    bars.vertical = (instance->view_mode & kViewVerticalBar) != 0 && height < instance->document_height;
  }
  // Subtracted only after the loop, which starts from the full sizes in each round; from here on
  // the caller's w and h are the visible area.
  if (bars.vertical) *w -= bw;
  if (bars.horizontal) *h -= bh;
  return bars;
}

void ApplyHorizontal(HWND window, HDC dc, CEditorInstance* instance, const Bars& bars, int32_t w,
                     int32_t scroll_width, bool direct) {
  const int32_t step = SnapStepTwips(dc, instance);
  const bool page = InPageView(instance);
  int32_t position = 0;
  if ((instance->view_mode & kViewScrollsHorizontal) != 0 && bars.horizontal) {
    const int32_t low = page ? -kPageViewMargin : 0;
    // In page view x = 0 is the page's left edge, and scroll_width includes a margin on both
    // sides. The range therefore starts one margin to the left of 0, and the highest position puts
    // the right margin's end at the window's right edge.
    const int32_t high = scroll_width - w - (page ? kPageViewMargin : 0);
    position = SnapDown(std::max(low, std::min(instance->scroll_x, high)), step);
    const int32_t minimum = page ? -kPageViewMargin : 0;
    const int32_t maximum = page ? scroll_width - kPageViewMargin : scroll_width;
    SetScrollBarInfo(window, SB_HORZ, position, minimum, maximum, w, TRUE);
  } else {
    ResetScrollBar(window, SB_HORZ, TRUE);
    // A page that fits is centred and cannot be scrolled.
    if (page && (instance->view_mode & kViewScrollsHorizontal) != 0 && w >= scroll_width) {
      // With a scroll width of 12000 in a window of 15000 the first term is -1500; the negative
      // position moves the page right, leaving 1500 twips on either side of its margins.
      position = SnapDown((scroll_width - w) / 2 - kPageViewMargin, step);
    }
  }
  // A direct store moves nothing on the screen by itself.
  if (direct || (instance->style_options & kStyleNoDisplay) != 0) {
    instance->scroll_x = position;
  } else if (position != instance->scroll_x) {
    // Carries out any outstanding paint at the old position before the scroll.
    UpdateWindow(window);
    (void)ScrollHorizontally(window, instance, dc, kScrollSetExactly, position, nullptr, false, kNotifyQueued);
  }
}

void ApplyVertical(HWND window, HDC dc, CEditorInstance* instance, const Bars& bars, int32_t h, bool direct) {
  if (bars.vertical) {
    // scroll_y may still lie beyond a document that has become shorter; the steps below correct
    // it.
    SetScrollBarInfo(window, SB_VERT, instance->scroll_y, 0, instance->document_height, h, TRUE);
  } else {
    ResetScrollBar(window, SB_VERT, TRUE);
  }
  // A document shorter than the view gives 0, so the view returns to the top.
  const int32_t limit = std::max(instance->document_height - h, 0);
  if (instance->scroll_y <= limit) return;
  if (direct || (instance->style_options & kStyleNoDisplay) != 0) {
    const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
    // Whole pixels: the twips of the pixel count the limit covers.
    instance->scroll_y = PixelsToTwips(TwipsToPixels(limit, dpi, Zoom(instance)), dpi, Zoom(instance));
    // Rounding to the nearest pixel can overshoot. At 96 dpi and zoom 100 a limit of 1000 twips is
    // 67 pixels, or 1005 twips, so the limit itself is used; a limit of 995 gives 66 pixels and
    // 990 twips.
    if (instance->scroll_y > limit) instance->scroll_y = limit;
    if (bars.vertical) SetScrollPosAndPage(window, SB_VERT, instance->scroll_y, h, TRUE);
  } else {
    (void)ScrollVertically(window, instance, dc, kScrollToPosition, limit, nullptr, false, kNotifyQueued);
  }
}

int32_t ClientHeightTwips(HWND window, HDC dc, const CEditorInstance* instance) {
  RECT client{};
  GetClientRect(window, &client);
  return PixelsToTwips(client.bottom - client.top, GetEffectiveDpi(dc, instance, LOGPIXELSY), Zoom(instance));
}

// Page view: the bottom of the last page, from the geometry at the end of the last block.
int32_t PageViewHeight(const CEditorInstance* instance, int32_t fallback) {
  const CTextBlock* last = instance->last_block;
  if (last == nullptr) return fallback;
  int32_t pages = 0;
  int32_t bottom = 0;
  if (PendingDocumentEnd(instance, &pages, &bottom)) return bottom;
  SectionGeometry geometry{};
  // Success alone is not enough: page_bottom is used only when the vertical part is marked as
  // filled.
  if (GetSectionGeometry(instance, last, last->length, 0, kGeometryVertical, last->line_count, 0, &geometry) != kOk ||
      (geometry.filled & kGeometryVertical) == 0) {
    return fallback;
  }
  return geometry.page_bottom;
}

int32_t NormalViewHeight(HWND window, HDC dc, const CEditorInstance* instance) {
  const int32_t client = ClientHeightTwips(window, dc, instance);
  // Leaves half a client height below the text: text ending at 10000 in a client of 6000 gives
  // 13000.
  int64_t height = int64_t{GetTextEndY(instance)} + std::max(client / 2, kHeightReserve);
  // Short text is raised to the client height plus the reserve: text ending at 1000 in a client of
  // 6000 gives 4000 above and 6300 here.
  height = std::max(height, int64_t{client} + kHeightReserve);
  const CTextBlock* last = instance->last_block;
  if (last != nullptr) {
    const int32_t objects = GetMaxObjectBottom(instance, last, 1, last->length + 1);
    // The object bottom is relative to its block, so the block's top is added, in 64 bits to avoid
    // overflow.
    if (objects != 0) height = std::max(height, int64_t{BlockTop(instance, last)} + objects + kHeightReserve);
  }
  const int32_t flowing = GetPositionedObjectsBottom(window, instance);
  if (flowing != 0) height = std::max(height, int64_t{flowing} + kHeightReserve);
  return SaturateToInt32(height);
}

}  // namespace

void UpdateDocumentExtent(HWND window, HDC dc, CEditorInstance* instance, int32_t client_width,
                          int32_t client_height, bool set_directly) {
  // Remembers whether the bit was already set, so that a call made while it is held does not
  // release it at the end.
  const uint32_t held = instance->style_options & kStyleUpdatingExtent;
  instance->style_options |= kStyleUpdatingExtent;
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const UINT window_dpi = GetWindowDpi(window);
  // Each shown bar gives back exactly what it takes from the client area, so the sizes do
  // not change when a bar comes or goes.
  const DWORD style = static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE));
  const int bar_width = GetSystemMetricDpiAware(SM_CXVSCROLL, window_dpi);
  const int bar_height = GetSystemMetricDpiAware(SM_CYHSCROLL, window_dpi);
  // With a 17-pixel bar showing, a client width of 783 counts as 800, the same as without the bar.
  if ((style & WS_VSCROLL) != 0) client_width += bar_width;
  if ((style & WS_HSCROLL) != 0) client_height += bar_height;
  int32_t w = PixelsToTwips(client_width, dpi_x, Zoom(instance));
  int32_t h = PixelsToTwips(client_height, dpi_y, Zoom(instance));
  const int32_t bw = PixelsToTwips(bar_width, dpi_x, Zoom(instance));
  const int32_t bh = PixelsToTwips(bar_height, dpi_y, Zoom(instance));
  // A direction that does not scroll takes its document size from the window. This has to be
  // settled before NeededBars compares against it.
  if ((instance->view_mode & kViewScrollsHorizontal) == 0 && instance->document_width != w) {
    instance->document_width = w;
    QueueNotification(instance, QDN_DOCUMENTWIDTHCHANGED, 0, 0);
  }
  if ((instance->view_mode & kViewScrollsVertical) == 0 && instance->document_height != h) {
    instance->document_height = h;
    QueueNotification(instance, QDN_DOCUMENTHEIGHTCHANGED, 0, 0);
  }
  int32_t scroll_width = instance->document_width;
  if ((instance->view_mode & kViewScrollsHorizontal) != 0) {
    const int32_t width = CommonSectionWidth(instance);
    if (width != instance->document_width) {
      instance->document_width = width;
      QueueNotification(instance, QDN_DOCUMENTWIDTHCHANGED, 0, 0);
    }
    scroll_width = InPageView(instance) ? SaturateToInt32(int64_t{width} + 2 * kPageViewMargin) : width;
  }
  // Changes w and h as well: both calls below expect the sizes left beside the bars.
  const Bars bars = NeededBars(instance, &w, &h, scroll_width, bw, bh);
  ApplyHorizontal(window, dc, instance, bars, w, scroll_width, set_directly);
  ApplyVertical(window, dc, instance, bars, h, set_directly);
  // Clears the bit, then puts back the state it had on entry.
  instance->style_options = (instance->style_options & ~kStyleUpdatingExtent) | held;
}

void UpdateDocumentExtentFromClient(HWND window, HDC dc, CEditorInstance* instance, bool set_directly) {
  RECT client{};
  GetClientRect(window, &client);
  // The client rectangle leaves out bars that are showing; UpdateDocumentExtent adds them back.
  UpdateDocumentExtent(window, dc, instance, client.right - client.left, client.bottom - client.top, set_directly);
}

void UpdateDocumentHeight(HWND window, CEditorInstance* instance, HDC dc) {
  const bool page = InPageView(instance);
  const int32_t height = page ? PageViewHeight(instance, instance->document_height)
                              : NormalViewHeight(window, dc, instance);
  if (height == instance->document_height) return;
  // Stored before the extent update, which reads it to choose the vertical bar and to limit
  // scroll_y.
  instance->document_height = height;
  // Page view stores the positions directly, without scrolling the window, and so redraws the
  // whole control afterwards; normal view scrolls to them.
  UpdateDocumentExtentFromClient(window, dc, instance, page);
  if (page) (void)RedrawControl(window, nullptr, instance);
  QueueNotification(instance, QDN_DOCUMENTHEIGHTCHANGED, 0, 0);
}

}  // namespace qd
