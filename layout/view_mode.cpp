// Switching the view mode and the scroll bar and tracking bits (see view_mode.h).
#include "layout/view_mode.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "layout/layout_bits.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/header_footer_placement.h"
#include "render/header_footer_windows.h"

namespace qd {
namespace {

// Applies one request to the instance's view_mode word, in an order that matters: the mode bits
// come first because they decide which axes scroll, and a bar is taken only on an axis that
// scrolls. Both steps report whether the text must be laid out again. SetViewMode joins the two
// answers, refreshes the document extent, and then reformats and redraws if either step asked for
// it.
bool IsWindowModeBits(uint16_t mode) { return mode == kViewModeWrapAtWindow || mode == kViewModeFixed; }

void SetBits(CEditorInstance* instance, uint16_t bits, bool on) {
  instance->view_mode = static_cast<uint16_t>(on ? instance->view_mode | bits : instance->view_mode & ~bits);
}

// Takes the mode bits; returns whether a reformat follows.
bool TakeMode(HWND window, HDC dc, CEditorInstance* instance, uint16_t mode) {
  const uint16_t old_mode = instance->view_mode & kViewModeBits;
  if (old_mode == mode) return false;
  if (old_mode == kViewModePage || mode == kViewModePage) QueueNotification(instance, QDN_VSCROLL, 0, 0);
  instance->view_mode = static_cast<uint16_t>((instance->view_mode & ~kViewModeBits) | mode);
  const bool window_mode = IsWindowModeBits(mode);
  // The scrolling bits follow from the mode alone. An axis that stops scrolling loses its bar
  // here, because TakeBars skips such an axis and could not clear it.
  SetBits(instance, kViewScrollsHorizontal, !window_mode);
  if (window_mode) SetBits(instance, kViewHorizontalBar, false);
  SetBits(instance, kViewScrollsVertical, mode != kViewModeFixed);
  if (mode == kViewModeFixed) SetBits(instance, kViewVerticalBar, false);
  QueueNotification(instance, QDN_VIEWMODECHANGED, 0, 0);
  // Lowers the zoom directly rather than through SetZoom, so this step does not resize the window
  // or queue QDN_ZOOMCHANGED. A zoom of 500 becomes 400, and the snap step is computed after that
  // assignment because it depends on the new value.
  if (window_mode && instance->zoom > kZoomLimitOfWindowModes) {
    BroadcastToHeaderFooters(window, instance, QDM_SETZOOM, kZoomLimitOfWindowModes, 0);
    instance->zoom = kZoomLimitOfWindowModes;
    instance->scroll_snap_step =
        static_cast<int16_t>(ComputeScrollSnapStep(GetEffectiveDpi(dc, instance, LOGPIXELSX), instance->zoom));
  }
  return true;
}

// A bar toggles; returns whether that needs a reformat.
bool TakeBars(CEditorInstance* instance, uint32_t f) {
  bool reformat = false;
  const auto toggle = [&](uint16_t scrolling, uint16_t bar, uint32_t on, uint32_t off, uint16_t other) {
    if ((instance->view_mode & scrolling) == 0) return;
    const uint16_t before = instance->view_mode & bar;
    if ((f & on) != 0) SetBits(instance, bar, true);
    if ((f & off) != 0) SetBits(instance, bar, false);
    // In mode 0x0400 only the vertical axis scrolls, so a change of its bar asks for a reformat;
    // where both axes scroll, it does not. Repeating the current state counts as no change, and if
    // the on and off bits are both set, off wins.
    if ((instance->view_mode & bar) != before && (instance->view_mode & other) == 0) reformat = true;
  };
  toggle(kViewScrollsHorizontal, kViewHorizontalBar, 0x0001, 0x8000, kViewScrollsVertical);
  toggle(kViewScrollsVertical, kViewVerticalBar, 0x0002, 0x4000, kViewScrollsHorizontal);
  return reformat;
}

}  // namespace

bool IsWindowMode(const CEditorInstance* instance) { return IsWindowModeBits(instance->view_mode & kViewModeBits); }

ErrorCode SetViewMode(HWND window, CEditorInstance* instance, HDC dc, uint32_t f) {
  if ((instance->style_options & layout_bits::kStyleAutoSize) != 0) return QDERR_VIEWMODE_AUTOSIZE;
  // Read before TakeMode overwrites the old mode bits.
  const bool left_page_view = (instance->view_mode & kViewModeBits) == kViewModePage &&
                              (f & kViewModeBits) != kViewModePage;
  bool reformat = TakeMode(window, dc, instance, static_cast<uint16_t>(f & kViewModeBits));
  // TakeBars stands first so that it runs even when the mode change already asked for a reformat.
  reformat = TakeBars(instance, f) || reformat;
  if ((f & 0x0004) != 0) SetBits(instance, kViewThumbTracking, true);
  if ((f & 0x2000) != 0) SetBits(instance, kViewThumbTracking, false);
  UpdateDocumentExtentFromClient(window, dc, instance, true);
  if (reformat) {
    instance->layout_request_bits |= kRequestScrollCaretIntoView | kRequestSettleCaret;
    (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatFormatOnly);
    (void)RedrawControl(window, nullptr, instance);
  }
  if (left_page_view) {
    DeactivateHeaderFooter(window, instance);
    SetFocus(window);
  }
  return kOk;
}

uint32_t GetViewModeAnswer(const CEditorInstance* instance) {
  // With mode 0x0400 and low bits 0x3 the answer is 0x00030400.
  return static_cast<uint32_t>(instance->view_mode & kViewModeBits) |
         (static_cast<uint32_t>(instance->view_mode & 0xF) << 16);
}

}  // namespace qd
