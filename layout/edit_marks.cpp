// The small marks that layout and editing leave on the screen: bars over hidden characters,
// the overflow sign, dotted break lines, the drop line of drag and drop.
//
// On the screen the DC's mapping is saved, set to twips at the zoom (origin at the
// horizontal scroll position) and restored before returning; y values arrive as document y
// and are drawn less the vertical scroll position. Marks that are drawn in device pixels
// reset the mapping after converting their points. Inverted marks vanish when drawn twice.
#include <algorithm>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"
#include "core/owner_road.h"
#include "layout/caret.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/draw_fills.h"
#include "render/draw_pens_brushes.h"
#include "render/drawing_layer.h"

namespace qd {
namespace {

constexpr int32_t kHiddenBarWidth = 30;
constexpr int32_t kOverflowSide = 120;
constexpr int32_t kMetafileDotSide = 15;
constexpr uint16_t kViewScrollsVertically = 0x4000;
constexpr UINT kNotifyPlaceHostedPopup = 2087;  // QDN_PLACEHOSTEDPOPUP
constexpr WPARAM kPopupKindDropLine = 2;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kWhite = 0xFFFFFF;

// The white plus of the overflow sign, offsets from the square's top left.
constexpr RECT kOverflowPlus[] = {{45, 15, 75, 45}, {15, 45, 105, 75}, {45, 75, 75, 105}};

struct MarkContext {
  HWND window;
  HDC dc;
  CEditorInstance* instance;
  uint32_t target;
  bool screen;
};

// One device pixel at 96 dpi, in device pixels of the DC's horizontal resolution.
int32_t DotSidePixels(const MarkContext& mark) {
  return std::max(1, MulDiv(1, GetEffectiveDpi(mark.dc, mark.instance, LOGPIXELSX), 96));
}

POINT ToDevice(HDC dc, int32_t x, int32_t y) {
  POINT point{x, y};
  LPtoDP(dc, &point, 1);
  return point;
}

void DrawHiddenBar(const MarkContext& mark, int32_t left, int32_t y, int32_t height) {
  const RECT bar{left, y, SaturateToInt32(int64_t{left} + kHiddenBarWidth), SaturateToInt32(int64_t{y} + height)};
  (void)Draw_InvertRect(mark.dc, mark.instance->output_device, bar, mark.target);
}

// The view in the mark's coordinates.
RECT ViewRect(const MarkContext& mark) {
  if (!mark.screen) {
    const CEditorInstance* instance = mark.instance;
    return RECT{instance->scroll_x, 0, SaturateToInt32(int64_t{instance->scroll_x} + instance->document_width),
                instance->document_height};
  }
  RECT client{};
  GetClientRect(mark.window, &client);
  POINT corners[2] = {{client.left, client.top}, {client.right, client.bottom}};
  DPtoLP(mark.dc, corners, 2);
  return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

void DrawOverflowMark(const MarkContext& mark) {
  CEditorInstance* instance = mark.instance;
  if ((instance->view_mode & kViewScrollsVertically) != 0) return;
  const RECT view = ViewRect(mark);
  // Sits on the view's bottom edge, centred across the view.
  const int32_t left = SaturateToInt32((int64_t{view.left} + view.right) / 2 - kOverflowSide / 2);
  const int32_t top = SaturateToInt32(int64_t{view.bottom} - kOverflowSide);
  Draw_FillRect(mark.dc, instance->output_device, kBlack, RECT{left, top, left + kOverflowSide, top + kOverflowSide},
                mark.target);
  for (const RECT& piece : kOverflowPlus) {
    const RECT placed{left + piece.left, top + piece.top, left + piece.right, top + piece.bottom};
    Draw_FillRect(mark.dc, instance->output_device, kWhite, placed, mark.target);
  }
  instance->layout_request_bits ^= kRequestOverflowMark;
}

// Black squares of side b every 2b from x over the width, their bottoms on y; a second row
// 2b higher for a section break.
void DrawDottedLine(const MarkContext& mark, int32_t x, int32_t y, int32_t width, bool second_row) {
  int32_t side = kMetafileDotSide;
  int32_t from = x;
  int32_t to = SaturateToInt32(int64_t{x} + width);
  int32_t base = y;
  const OutputDevice* device = mark.instance->output_device;
  if (mark.screen) {
    // The screen draws in whole pixels.
    side = DotSidePixels(mark);
    const POINT start = ToDevice(mark.dc, x, y);
    const POINT end = ToDevice(mark.dc, to, y);
    from = start.x;
    to = end.x;
    base = start.y;
    ResetMapping(mark.dc);
    device = nullptr;
  }
  HBRUSH previous = Draw_SelectBrush(mark.dc, kBlack, mark.target);
  for (int64_t left = from; left < to; left += 2 * int64_t{side}) {
    const int32_t l = static_cast<int32_t>(left);
    (void)Draw_PatRect(mark.dc, device, l, base - side, side, side, mark.target);
    if (second_row) (void)Draw_PatRect(mark.dc, device, l, base - 3 * side, side, side, mark.target);
  }
  Draw_RestoreBrush(mark.dc, previous, mark.target);
}

// The drop line: inverted squares down the client height, or in hosted display the host is
// told where the line goes (y 1 shows it).
void DrawDropLine(const MarkContext& mark, int32_t x, int32_t show) {
  if (!mark.screen) return;
  CEditorInstance* instance = mark.instance;
  const int32_t side = DotSidePixels(mark);
  const int32_t device_x = ToDevice(mark.dc, x, 0).x;
  RECT client{};
  GetClientRect(mark.window, &client);
  if ((instance->behaviour_options & kBehaviourHostedDisplay) != 0) {
    if (show != 1 || instance->top_control_window == nullptr) return;
    RECT line{device_x, client.top, device_x + side, client.bottom};
    MapWindowPoints(mark.window, instance->top_control_window, reinterpret_cast<POINT*>(&line), 2);
    (void)NotifyOwner(instance, kNotifyPlaceHostedPopup, kPopupKindDropLine, reinterpret_cast<LPARAM>(&line));
    return;
  }
  ResetMapping(mark.dc);
  for (int64_t top = client.top; top < client.bottom; top += 2 * int64_t{side}) {
    PatBlt(mark.dc, device_x, static_cast<int>(top), side, side, DSTINVERT);
  }
}

}  // namespace

void DrawEditMark(HWND window, HDC dc, CEditorInstance* instance, int32_t x, int32_t y, int32_t extent, int kind,
                  uint32_t target) {
  const MarkContext mark{window, dc, instance, target, target == kDrawScreen};
  MappingState saved{};
  int32_t view_y = y;
  if (mark.screen) {
    SaveMapping(dc, &saved);
    SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 2, instance);
    view_y = SaturateToInt32(int64_t{y} - instance->scroll_y);
  }
  switch (kind) {
    case kMarkHiddenAtStart:
      DrawHiddenBar(mark, x, view_y, extent);
      break;
    case kMarkHiddenAtEnd:
      DrawHiddenBar(mark, SaturateToInt32(int64_t{x} - kHiddenBarWidth), view_y, extent);
      break;
    case kMarkOverflow:
      DrawOverflowMark(mark);
      break;
    case kMarkBreakLine:
    case kMarkSectionBreak:
      DrawDottedLine(mark, x, view_y, extent, kind == kMarkSectionBreak);
      break;
    case kMarkDropLine:
      DrawDropLine(mark, x, y);
      break;
    case kMarkAnchorLeft:
    case kMarkAnchorRight:
      // The anchor sign of a selected positioned object comes with object painting; no
      // object can be selected yet.
      break;
    default:
      break;
  }
  if (mark.screen) RestoreMapping(dc, saved);
}

}  // namespace qd
