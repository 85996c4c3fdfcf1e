// The frame messages: size limits, position changes, the non-client frame, the view margins,
// the border and the content extent.
#include "core/focus_change.h"
#include "core/message_families.h"
#include "core/window_frame.h"
#include "layout/units.h"
#include "qd34.h"
#include "core/window_dc.h"
#include "qdwin/windows.h"
#include "render/paint_control.h"

namespace qd {
namespace {

// Answers the messages that size, paint and describe the editor's frame. HandleFrameMessage picks
// the handler and passes other messages to DefWindowProcW. Both size handlers take their minimum
// from ContentExtent, widened to a window size, and their maximum width from MaxWidth. The setters
// compare with the stored value first: they answer 1 when nothing changed, and otherwise store,
// refresh the frame and answer 2.
constexpr int32_t kSizeLimit = 32000;
constexpr uint32_t kAutomaticColor = 0x40000000;
constexpr uint16_t kZoomRaisesToContent = 400;


// The content extent of the text: the largest character box, each axis only when the view
// does not fix it (the line layout refines this once it exists).
SizePair ContentExtent(const CEditorInstance* instance) {
  SizePair size = {0, 0};
  if (!(instance->view_mode & 0x8000)) size.cx += instance->max_char_width;
  if (!(instance->view_mode & 0x4000)) size.cy += instance->max_line_height;
  return size;
}

// With horizontal scrolling the limit is 32000 pixels; without it the same number counts as twips,
// so at 96 dpi and zoom 100 it comes to about 2133 pixels (32000 * 96 / 1440).
int32_t MaxWidth(HDC dc, const CEditorInstance* instance, int zoom) {
  if (instance->view_mode & kViewHorizontalScrolling) return kSizeLimit;
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 96;
  return TwipsToPixels(kSizeLimit, dpi > 0 ? dpi : 96, zoom);
}

LRESULT GetMinMaxInfo(HWND window, LPARAM lparam, const CEditorInstance* instance) {
  auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
  if (!info) return 0;
  WindowDc dc(window);
  const SizePair minimum = ContentSizeToWindowSize(dc.get(), instance, ContentExtent(instance));
  info->ptMinTrackSize.x = minimum.cx;
  info->ptMinTrackSize.y = minimum.cy;
  info->ptMaxTrackSize.x = MaxWidth(dc.get(), instance, 100);
  info->ptMaxTrackSize.y = kSizeLimit;
  return 0;
}

LRESULT PositionChanging(HWND window, LPARAM lparam, const CEditorInstance* instance) {
  auto* position = reinterpret_cast<WINDOWPOS*>(lparam);
  // With SWP_NOSIZE the system ignores cx and cy, so there is nothing to limit.
  if (!position || (position->flags & SWP_NOSIZE)) return 0;
  WindowDc dc(window);
  // Up to and including zoom 400 the window is kept large enough for the content; above that only
  // the maximum applies.
  if (instance->zoom <= kZoomRaisesToContent) {
    const SizePair minimum = ContentSizeToWindowSize(dc.get(), instance, ContentExtent(instance));
    if (position->cx < minimum.cx) position->cx = minimum.cx;
    if (position->cy < minimum.cy) position->cy = minimum.cy;
  }
  // A stored zoom of 0 means 100. The maximum is applied after the minimum, so it wins if the two
  // conflict.
  const int32_t max_width = MaxWidth(dc.get(), instance, instance->zoom ? instance->zoom : 100);
  if (position->cx > max_width) position->cx = max_width;
  if (position->cy > kSizeLimit) position->cy = kSizeLimit;
  return 0;
}

LRESULT PaintFrame(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (instance->behaviour_options & kBehaviourInactiveTextFrame) return 0;
  // The default painting comes first so that the border drawn afterwards stays on top of it.
  const LRESULT answer = DefWindowProcW(window, WM_NCPAINT, wparam, lparam);
  if (HDC dc = GetWindowDC(window)) {
    PaintBorder(window, instance, dc);
    ReleaseDC(window, dc);
  }
  return answer;
}

LRESULT GetFrame(LPARAM lparam, const CEditorInstance* instance) {
  // A null lParam skips the margins; the border width is answered either way.
  if (auto* rect = reinterpret_cast<RECT*>(lparam)) {
    rect->left = instance->frame_margins[0];
    rect->top = instance->frame_margins[1];
    rect->right = instance->frame_margins[2];
    rect->bottom = instance->frame_margins[3];
  }
  return instance->border_width;
}

LRESULT SetFrame(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  bool changed = false;
  // Read as signed, so that a negative value such as -1 leaves the border width as it is.
  const auto width = static_cast<int32_t>(wparam);
  if (width >= 0 && static_cast<uint16_t>(width) != instance->border_width) {
    instance->border_width = static_cast<uint16_t>(width);
    changed = true;
  }
  if (const auto* margins = reinterpret_cast<const int32_t*>(lparam)) {
    for (int i = 0; i < 4; ++i) {
      // -1 keeps a margin: {-1, 5, -1, -1} can change the top margin alone.
      if (margins[i] == -1 || static_cast<int16_t>(margins[i]) == instance->frame_margins[i]) continue;
      instance->frame_margins[i] = static_cast<int16_t>(margins[i]);
      changed = true;
    }
  }
  if (!changed) return 1;
  // SWP_FRAMECHANGED makes the system calculate the client area again with the new margins. The
  // zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE, and the latter also
  // makes PositionChanging return early.
  UINT flags = SWP_FRAMECHANGED | SWP_NOCOPYBITS | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  SetWindowPos(window, nullptr, 0, 0, 0, 0, flags);
  InvalidateRect(window, nullptr, TRUE);
  return 2;
}

LRESULT GetContentExtent(LPARAM lparam, const CEditorInstance* instance) {
  auto* pair = reinterpret_cast<int32_t*>(lparam);
  if (!pair) return 0;
  const SizePair extent = ContentExtent(instance);
  // The extent is added to what the caller passed in, so the pair must be initialized beforehand.
  pair[0] += extent.cx;
  pair[1] += extent.cy;
  return 1;
}

LRESULT GetBorderColor(LPARAM lparam, const CEditorInstance* instance) {
  // The automatic colour is resolved to the window text colour at the time of asking; the answer 1
  // or 2 tells the caller whether the colour is automatic or explicit.
  const bool automatic = instance->border_color == kAutomaticColor;
  if (auto* color = reinterpret_cast<COLORREF*>(lparam)) {
    *color = automatic ? GetSysColor(COLOR_WINDOWTEXT) : instance->border_color;
  }
  return automatic ? 1 : 2;
}

LRESULT SetBorderColor(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  // A non-zero wParam selects the automatic colour and lParam is then ignored. The marker
  // 0x40000000 has a non-zero high byte, so it differs from any plain RGB value.
  const uint32_t color = wparam != 0 ? kAutomaticColor : static_cast<uint32_t>(lparam);
  if (color == instance->border_color) return 1;
  instance->border_color = color;
  RecomputeFrame(window, true);
  return 2;
}

}  // namespace

LRESULT HandleFrameMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  switch (message) {
    case WM_GETMINMAXINFO:
      return GetMinMaxInfo(window, lparam, instance);
    case WM_WINDOWPOSCHANGING:
      return PositionChanging(window, lparam, instance);
    case WM_NCPAINT:
      return PaintFrame(window, wparam, lparam, instance);
    case QDM_GETFRAME:
      return GetFrame(lparam, instance);
    case QDM_SETFRAME:
      return SetFrame(window, wparam, lparam, instance);
    case QDM_GETCONTENTEXTENT:
      return GetContentExtent(lparam, instance);
    case QDM_GETBORDERCOLOR:
      return GetBorderColor(lparam, instance);
    case QDM_SETBORDERCOLOR:
      return SetBorderColor(window, wparam, lparam, instance);
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace qd
