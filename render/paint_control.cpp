// Painting an editor window: the client area on WM_PAINT, WM_PRINTCLIENT, WM_PRINT and
// QDM_PRINTCLIENTRECT through a paint-only layout pass, and the non-client frame.
//
// Metafile DCs are left empty; the shared background bitmap of transparent controls lives
// until the last editor window goes.
#include "render/paint_control.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/window_frame.h"
#include "layout/deferred_placement.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "objects/object_painting.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/control_background.h"
#include "render/draw_fills.h"
#include "render/line_bitmap.h"
#include "render/line_paint_context.h"
#include "render/page_view_painting.h"
#include "render/shared_background.h"
#include "store/char_run.h"

namespace qd {
namespace {

constexpr uint32_t kStyleNoDisplay = 0x80;
constexpr uint32_t kStyleNoFrameOutline = 0x40000;
constexpr uint16_t kStateRoundedBorder = 0x8;
constexpr uint16_t kStateHatchedBorder = 0x20;
constexpr uint16_t kViewPageMode = 0x100;
constexpr int kTextFrameId = 32775;
constexpr COLORREF kDeskWithoutTheme = 0xD9D9D9;

// Opaque controls get their background under the lines the pass paints: no line fills its
// whole band, and the window erases nothing itself.
void FillPaintRect(HDC dc, const CEditorInstance* instance, const RECT& rect) {
  if (!(instance->style_options & kStyleOpaque) || instance->background_color == kNoColour) return;
  FillSolidRect(dc, rect, ControlBackgroundColour(instance));
}

void PaintView(HWND window, CEditorInstance* instance, HDC dc, RECT paint) {
  SharedBackground& shared = GetSharedBackground();
  if (shared.served_window == window || IsRectEmpty(&paint)) return;
  if (instance->style_options & kStyleNoDisplay) return;
  SettlePlacementForPaint(instance, dc, paint);
  // The lines of this paint share their bitmaps; none outlives it.
  const LineBitmapScope line_bitmaps;
  FillPaintRect(dc, instance, paint);
  PaintPageView(window, instance, dc, paint);
  (void)SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 2, instance);
  (void)ReformatAndDisplay(window, dc, &paint, instance, kReformatPaint);
  PaintObjectsBelowText(window, instance, dc, paint);
  instance->cached_background_block = nullptr;
  instance->cached_background_line = 0;
}

// A host parent that does not clip its children paints over them: its pending paint behind
// the window goes first, or it would cover what the window paints now (the window's own
// update area stays pending for the nested paint that follows the parent's). An editor parent
// (of a header, footer or frame window) paints its nested windows itself, and its paint would
// write the nested window's page numbers in the middle of the nested window's own work.
void PaintParentFirst(HWND window) {
  HWND parent = GetParent(window);
  if (!parent || (GetWindowLongW(parent, GWL_STYLE) & WS_CLIPCHILDREN) != 0 || IsEditorWindow(parent)) return;
  if (GetWindowThreadProcessId(parent, nullptr) != GetCurrentThreadId()) return;
  RECT pending{};
  if (!GetUpdateRect(parent, &pending, FALSE)) return;
  RECT behind{};
  GetWindowRect(window, &behind);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&behind), 2);
  RECT meet{};
  if (IntersectRect(&meet, &pending, &behind)) UpdateWindow(parent);
}

bool IsMetafileDc(HDC dc) {
  const DWORD type = GetObjectType(dc);
  return type == OBJ_METADC || type == OBJ_ENHMETADC;
}

// The client rectangle in window coordinates.
RECT ClientInWindow(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  RECT frame{};
  GetWindowRect(window, &frame);
  OffsetRect(&client, -frame.left, -frame.top);
  return client;
}

void FillScrollCorner(HWND window, HDC dc, const RECT& client) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  if ((style & (WS_HSCROLL | WS_VSCROLL)) != (WS_HSCROLL | WS_VSCROLL)) return;
  const int width = GetSystemMetrics(SM_CXVSCROLL);
  const int height = GetSystemMetrics(SM_CYHSCROLL);
  const bool left = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LEFTSCROLLBAR) != 0;
  const RECT corner = left ? RECT{client.left - width, client.bottom, client.left, client.bottom + height}
                           : RECT{client.right, client.bottom, client.right + width, client.bottom + height};
  FillSolidRect(dc, corner, GetSysColor(COLOR_BTNFACE));
}

void PaintHatchedRing(HDC dc, const RECT& outer) {
  static const WORD kRows[8] = {0x33, 0xCC, 0xCC, 0x33, 0x33, 0xCC, 0xCC, 0x33};
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kRows);
  HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
  if (brush) FillRect(dc, &outer, brush);
  if (brush) DeleteObject(brush);
  if (pattern) DeleteObject(pattern);
}

void PaintPlainRing(HDC dc, const RECT& outer, const CEditorInstance* instance, SizePair border) {
  if (instance->background_color != kNoColour) FillSolidRect(dc, outer, ControlBackgroundColour(instance));
  const bool double_line = (instance->behaviour_options2 & kBehaviour2ThickBorder) != 0;
  const int size = std::max<int>(border.cx, 1);
  const int width = std::max(double_line ? size / 3 : size, 1);
  const COLORREF colour =
      instance->border_color == kAutomaticColor ? GetSysColor(COLOR_WINDOWFRAME) : instance->border_color;
  HPEN pen = CreatePen(PS_INSIDEFRAME, width, colour);
  HGDIOBJ old_pen = pen ? SelectObject(dc, pen) : nullptr;
  HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, outer.left, outer.top, outer.right, outer.bottom);
  if (double_line) {
    const int inset = 2 * size / 3;
    Rectangle(dc, outer.left + inset, outer.top + inset, outer.right - inset, outer.bottom - inset);
  }
  if (old_brush) SelectObject(dc, old_brush);
  if (old_pen) SelectObject(dc, old_pen);
  if (pen) DeleteObject(pen);
}

void PaintFrame(HWND window, CEditorInstance* instance, HDC dc) {
  const bool bordered = (instance->style_options & kStyleBorder) != 0;
  const bool outlined_frame = GetDlgCtrlID(window) == kTextFrameId && !(instance->style_options & kStyleNoFrameOutline);
  if (!(instance->style_options & kStyleOpaque) && !bordered && !outlined_frame) return;
  RECT frame{};
  GetWindowRect(window, &frame);
  OffsetRect(&frame, -frame.left, -frame.top);
  const RECT client = ClientInWindow(window);
  FillScrollCorner(window, dc, client);
  ExcludeClipRect(dc, client.left, client.top, client.right, client.bottom);
  if (!bordered && !outlined_frame) return;
  const SizePair border = GetBorderSize(instance, dc);
  RECT inner = frame;
  InflateRect(&inner, -std::max<int>(border.cx, 1), -std::max<int>(border.cy, 1));
  const bool page_view = (instance->view_mode & kViewPageMode) != 0;
  if (page_view) {
    FillSolidRect(dc, inner, kDeskWithoutTheme);
  } else if (instance->background_color != kNoColour) {
    FillSolidRect(dc, inner, ControlBackgroundColour(instance));
  }
  ExcludeClipRect(dc, inner.left, inner.top, inner.right, inner.bottom);
  if (!bordered) {
    FillRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  } else if (instance->state_bits & kStateHatchedBorder) {
    PaintHatchedRing(dc, frame);
  } else if (instance->state_bits & kStateRoundedBorder) {
    DrawRoundedFrame(dc, frame, border.cx, ControlBackgroundColour(instance), instance->border_color, instance->zoom);
  } else {
    PaintPlainRing(dc, frame, instance, border);
  }
}

}  // namespace

LRESULT PaintControl(HWND window, CEditorInstance* instance, HDC dc, const RECT* rect) {
  const int32_t scroll_x = instance->scroll_x;
  const int32_t scroll_y = instance->scroll_y;
  if (!dc) {
    PaintParentFirst(window);
    PAINTSTRUCT paint{};
    HDC paint_dc = BeginPaint(window, &paint);
    if (paint_dc) PaintView(window, instance, paint_dc, paint.rcPaint);
    EndPaint(window, &paint);
    return 0;
  }
  if (IsMetafileDc(dc)) return 0;
  const int saved = SaveDC(dc);
  RECT paint{};
  if (rect) {
    paint = *rect;
    SetViewportOrgEx(dc, -rect->left, -rect->top, nullptr);
  } else {
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{};
    GetViewportOrgEx(dc, &origin);
    OffsetRect(&client, origin.x, origin.y);
    DPtoLP(dc, reinterpret_cast<POINT*>(&client), 2);
    IntersectClipRect(dc, client.left, client.top, client.right, client.bottom);
    GetClipBox(dc, &paint);
  }
  PaintView(window, instance, dc, paint);
  RestoreDC(dc, saved);
  instance->scroll_x = scroll_x;
  instance->scroll_y = scroll_y;
  return 0;
}

void PaintBorder(HWND window, CEditorInstance* instance, HDC dc) {
  HDC used = dc ? dc : GetWindowDC(window);
  if (!used) return;
  const int saved = SaveDC(used);
  PaintFrame(window, instance, used);
  RestoreDC(used, saved);
  if (!dc) ReleaseDC(window, used);
}

void DeleteSharedDrawingObject() {
  DeleteSharedBackground();
  DeleteLineBitmap();
}

}  // namespace qd
