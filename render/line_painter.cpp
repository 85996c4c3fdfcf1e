// One line at its place: on the printer and the screen the viewport is moved to the line,
// exports paint at absolute y; the screen's lines after typing go through a bitmap per line.
#include "render/line_painter.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_format_record.h"
#include "layout/line_loop.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects/object_painting.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/control_background.h"
#include "render/draw_fills.h"
#include "render/draw_text.h"
#include "render/line_bitmap.h"
#include "render/line_paint_context.h"
#include "render/line_painting.h"
#include "render/range_field_highlights.h"
#include "render/shared_background.h"
#include "store/char_run.h"
#include "store/text_block.h"

namespace qd {
namespace {

int32_t DpiY(HDC dc, const CEditorInstance* instance) { return GetEffectiveDpi(dc, instance, LOGPIXELSY); }

// Pixels from the vertical scroll position to a document y at the zoom; 0x7FFFFFFF when the
// distance does not fit.
int32_t PixelsFromScroll(HDC dc, const CEditorInstance* instance, int32_t y) {
  // The subtraction is done in 64 bits because two 32-bit positions can lie further apart than 32
  // bits hold: 2147483647 less a scroll position of -1 is already one too many.
  const int64_t twips = static_cast<int64_t>(y) - instance->scroll_y;
  if (twips > INT32_MAX || twips < INT32_MIN) return INT32_MAX;
  return TwipsToPixels(static_cast<int32_t>(twips), DpiY(dc, instance), instance->zoom);
}

void PaintRangeFieldsOf(OutputContext out, HDC measuring_dc, const LineFormatRecord& record, TextBlockAccess* access,
                        CEditorInstance* instance, CTextBlock* block, uint32_t target, int32_t y_offset,
                        const SectionGeometry* geometry, HWND window) {
  // PaintLine keeps its context to itself, so the same arguments build a second one here for the
  // range fields.
  const LinePaintContext context = MakeLinePaintContext(out, measuring_dc, record, access, instance, block, target,
                                                        y_offset, geometry, window);
  PaintLineRangeFields(context);
}

bool IsOpaque(const CEditorInstance* instance) { return (instance->style_options & kStyleOpaque) != 0; }

// The parent repaints the line's rectangle (client pixels of the window) while the window is
// marked as served; the parent's pending update area survives the repaint.
void RepaintParentBehind(HWND window, const RECT& rect) {
  HWND parent = GetParent(window);
  if (!parent) return;
  RECT in_parent = rect;
  MapWindowPoints(window, parent, reinterpret_cast<POINT*>(&in_parent), 2);
  RECT pending{};
  const BOOL had_pending = GetUpdateRect(parent, &pending, FALSE);
  // Emptying the parent's update area first limits the repaint below to this line's rectangle. The
  // area saved above is a bounding rectangle, and it is invalidated again at the end.
  ValidateRect(parent, nullptr);
  SharedBackground& shared = GetSharedBackground();
  shared.served_window = window;
  RedrawWindow(parent, &in_parent, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  // UpdateWindow has the parent paint before it returns, so served_window is set for just that
  // paint and the new pixels are there when the caller copies them. Clearing the mark earlier
  // would hide it from the parent's painting.
  UpdateWindow(parent);
  shared.served_window = nullptr;
  if (had_pending && !IsRectEmpty(&pending)) InvalidateRect(parent, &pending, TRUE);
}

// The line's device rectangle in the window DC (x mapped by the DC, y from the scroll
// position), cut to the client area.
RECT LineDeviceRect(HWND window, HDC dc, const LineFormatRecord& record, const CEditorInstance* instance) {
  // Only x goes through the DC's mapping, so the y of both points is a dummy. The DC must still be
  // in twips here.
  POINT x[2] = {{record.box_left, 0}, {record.box_right, 0}};
  LPtoDP(dc, x, 2);
  RECT line = {x[0].x, PixelsFromScroll(dc, instance, record.top), x[1].x,
               PixelsFromScroll(dc, instance, record.paint_bottom)};
  RECT client{};
  GetClientRect(window, &client);
  RECT cut{};
  // IntersectRect empties the result when the line lies outside the client area, which
  // PaintLineBuffered sees as a width and height of 0.
  IntersectRect(&cut, &line, &client);
  return cut;
}

// Fills the line bitmap with what lies behind the text: the control's background, or for a
// transparent control the parent's pixels, fetched once per line into the shared bitmap.
bool PrepareLineBackground(HWND window, HDC dc, HDC memory, const RECT& rect, const LineFormatRecord& record,
                           CTextBlock* block, CEditorInstance* instance) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // A window without a parent has nothing to show through: it paints its own background.
  if (IsOpaque(instance) || GetParent(window) == nullptr) {
    // Without a background colour nothing is filled. BackgroundCoversLine answers false for this
    // case, so the bitmap comes new and black instead of holding an earlier line's pixels.
    if (instance->background_color != kNoColour) {
      Draw_FillRect(memory, nullptr, ControlBackgroundColour(instance), RECT{0, 0, width, height}, kDrawScreen);
    }
    return true;
  }
  SharedBackground& shared = GetSharedBackground();
  // The parent is asked to repaint only when the block, the line index or the size differs from
  // what was fetched last; typing on in the same line reuses the shared bitmap.
  const bool cached = instance->cached_background_block == block &&
                      instance->cached_background_line == record.line_index && shared.bitmap &&
                      shared.width == width && shared.height == height;
  if (!cached) {
    RepaintParentBehind(window, rect);
    if (!ReplaceSharedBackground(dc, width, height)) return false;
    HDC copy = CreateCompatibleDC(dc);
    if (!copy) return false;
    HGDIOBJ old = SelectObject(copy, shared.bitmap);
    // The parent's repaint has to come before this copy, which reads its result from the window's
    // DC. The rectangle is in client pixels, so the DC must be without its twips mapping, as
    // PaintLineBuffered leaves it.
    BitBlt(copy, 0, 0, width, height, dc, rect.left, rect.top, SRCCOPY);
    // A bitmap can be selected into one DC at a time, so it is released here before the second
    // copy DC below takes it.
    SelectObject(copy, old);
    DeleteDC(copy);
  }
  HDC copy = CreateCompatibleDC(dc);
  if (!copy) return false;
  HGDIOBJ old = SelectObject(copy, shared.bitmap);
  BitBlt(memory, 0, 0, width, height, copy, 0, 0, SRCCOPY);
  SelectObject(copy, old);
  DeleteDC(copy);
  instance->cached_background_block = block;
  instance->cached_background_line = record.line_index;
  return true;
}

// True when PrepareLineBackground paints every pixel of the line bitmap.
bool BackgroundCoversLine(HWND window, const CEditorInstance* instance) {
  // This condition has to match the one in PrepareLineBackground. If it answered true where that
  // function leaves pixels unpainted, a kept bitmap would show parts of the line painted into it
  // before.
  if (IsOpaque(instance) || GetParent(window) == nullptr) return instance->background_color != kNoColour;
  return true;
}

// Paints the layers over the prepared background: a first pass of objects, the text, the range
// fields, then a second pass of objects. Objects work in pixels and text in twips, so the mapping
// is set after the first pass and reset before the second.
void PaintIntoBitmap(HWND window, HDC memory, HDC measuring_dc, const RECT& rect, int32_t line_top_pixels,
                     const LineFormatRecord& record, TextBlockAccess* access, CEditorInstance* instance,
                     CTextBlock* block, const SectionGeometry* geometry) {
  const RECT twips = {record.box_left, record.top, record.box_right, record.paint_bottom};
  // Objects are placed in client pixels; the bitmap starts at the line's corner.
  const POINT into_bitmap{-rect.left, -rect.top};
  PaintObjectsInRect(window, instance, memory, twips, true, POINT{}, into_bitmap);
  (void)SetTwipsMapping(memory, instance->scroll_x, instance->zoom, 2, instance);
  // The bitmap's corner is the cut rectangle's corner, not the line's. For a line starting 15
  // pixels above the client area, line_top_pixels is -15 and rect.top 0, so the origin lies at -15
  // and the hidden part falls outside the bitmap. This replaces the viewport origin, so it has to
  // follow the mapping call.
  SetViewportOrgEx(memory, -rect.left, line_top_pixels - rect.top, nullptr);
  PaintLine(memory, measuring_dc, record, access, instance, block, kDrawScreen, 0, geometry, window);
  PaintRangeFieldsOf(memory, measuring_dc, record, access, instance, block, kDrawScreen, 0, geometry, window);
  (void)ResetMapping(memory);
  PaintObjectsInRect(window, instance, memory, twips, false, POINT{}, into_bitmap);
}

}  // namespace

void PaintLineAt(HWND window, HDC dc, HDC measuring_dc, const LineFormatRecord& record, TextBlockAccess* access,
                 CEditorInstance* instance, CTextBlock* block, uint32_t target, const SectionGeometry* geometry) {
  if (target == kDrawMetafile || target == kDrawSvg) {
    // Exports have no viewport to move, so the scrolled position goes into y_offset in twips: top
    // 5000 with scroll_y 1200 gives 3800. The clamp keeps a far distance from wrapping round.
    const int32_t y_offset = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(record.top) - instance->scroll_y, INT32_MIN, INT32_MAX));
    // An SVG document travels in the DC argument of the line loop.
    const OutputContext out = target == kDrawSvg ? OutputContext(reinterpret_cast<HSVGDOC>(dc)) : OutputContext(dc);
    PaintLine(out, measuring_dc, record, access, instance, block, target, y_offset, geometry, window);
    if (instance->layout_request_bits & kRequestScreenMarks) {
      PaintRangeFieldsOf(out, measuring_dc, record, access, instance, block, target, y_offset, geometry, window);
    }
    // The end marks need section geometry, and they read access->text, so a caller that passes
    // geometry to an export must pass access too.
    if (geometry) DrawLineEndMarks(window, dc, instance, block, record, access->text, *geometry, target);
    return;
  }
  MappingState saved{};
  SaveMapping(dc, &saved);
  if (target == kDrawScreen) (void)SetTwipsMapping(dc, instance->scroll_x, instance->zoom, 2, instance);
  // The shift is added to the origin the DC already has, and y_offset is 0 below because the
  // viewport now carries the line's place. Without the restore at the end the shifts would add up
  // from line to line.
  OffsetViewportOrgEx(dc, 0, PixelsFromScroll(dc, instance, record.top), nullptr);
  PaintLine(dc, measuring_dc, record, access, instance, block, target, 0, geometry, window);
  if (target == kDrawScreen || (instance->layout_request_bits & kRequestScreenMarks)) {
    PaintRangeFieldsOf(dc, measuring_dc, record, access, instance, block, target, 0, geometry, window);
  }
  RestoreMapping(dc, saved);
}

// Measures the line while the DC is still in twips, switches it to pixels, composes background,
// objects and text in a memory DC and copies the result in one step. The caller's mapping is put
// back at the end.
ErrorCode PaintLineBuffered(HWND window, HDC dc, HDC measuring_dc, const LineFormatRecord& record,
                            TextBlockAccess* access, CEditorInstance* instance, CTextBlock* block,
                            const SectionGeometry* geometry) {
  MappingState saved{};
  SaveMapping(dc, &saved);
  const RECT rect = LineDeviceRect(window, dc, record, instance);
  const int32_t line_top = PixelsFromScroll(dc, instance, record.top);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // A line outside the client area ends here, before any GDI object is made and before the DC's
  // mapping is changed.
  if (width <= 0 || height <= 0) return kOk;
  HDC memory = CreateCompatibleDC(dc);
  (void)ResetMapping(dc);
  // The bitmap is made to match dc, not memory: a new memory DC holds a one-bit bitmap, and one
  // compatible with it would be monochrome.
  HBITMAP bitmap = memory ? TakeLineBitmap(dc, width, height, BackgroundCoversLine(window, instance)) : nullptr;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // If the background cannot be prepared nothing is copied, and the screen keeps what it showed.
    if (PrepareLineBackground(window, dc, memory, rect, record, block, instance)) {
      PaintIntoBitmap(window, memory, measuring_dc, rect, line_top, record, access, instance, block, geometry);
      (void)ResetMapping(memory);
      BitBlt(dc, rect.left, rect.top, width, height, memory, 0, 0, SRCCOPY);
    }
    // The bitmap must leave the DC before it is handed back, since GiveBackLineBitmap may delete
    // it and GDI does not delete a selected bitmap. It is handed back after a failed background
    // too, or its slot would stay lent.
    SelectObject(memory, old);
    GiveBackLineBitmap(bitmap);
  }
  if (memory) DeleteDC(memory);
  RestoreMapping(dc, saved);
  return kOk;
}

void RedrawParentBand(HWND window, const RECT& band) {
  RECT client{};
  GetClientRect(window, &client);
  RECT cut{};
  if (!IntersectRect(&cut, &band, &client)) return;
  HWND parent = GetParent(window);
  if (!parent) return;
  MapWindowPoints(window, parent, reinterpret_cast<POINT*>(&cut), 2);
  // This only invalidates: the parent repaints when it next handles its paint message, unlike
  // RepaintParentBehind, which waits for the pixels.
  RedrawWindow(parent, &cut, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void EraseBand(HWND window, HDC dc, CEditorInstance* instance, int32_t left, int32_t right, int32_t top,
               int32_t bottom) {
  if (top >= bottom) return;
  if (right <= 0) {
    RECT client{};
    GetClientRect(window, &client);
    right = DeviceToLogicalWidth(dc, client.right);
  }
  const int32_t top_pixels = PixelsFromScroll(dc, instance, top);
  const int32_t bottom_pixels = PixelsFromScroll(dc, instance, bottom);
  if (!IsOpaque(instance)) {
    // RedrawParentBand takes client pixels, so x is converted here; y already is in pixels.
    POINT x[2] = {{left, 0}, {right, 0}};
    LPtoDP(dc, x, 2);
    RedrawParentBand(window, RECT{x[0].x, top_pixels, x[1].x, bottom_pixels});
    return;
  }
  if (instance->background_color == kNoColour) return;
  // The rectangle mixes units on purpose: x is logical and y in pixels, which is how the DC is
  // mapped.
  Draw_FillRect(dc, nullptr, ControlBackgroundColour(instance), RECT{left, top_pixels, right, bottom_pixels},
                kDrawScreen);
}

}  // namespace qd
