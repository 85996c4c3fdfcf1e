/*
 * Rebuilds one line from its stored layout and paints it, either straight to a DC or through a
 * bitmap. RepaintLineFromLayout locks the block, loads and measures the line, then paints
 * background, objects and text in layers with the line's top at y 0. PaintAreaOffscreen sets up a
 * memory DC in the same twips mapping, lets RepaintLineFromLayout draw there and copies the result
 * when it reports success.
 */
#include "render/offscreen_line.h"

#include "core/editor_instance.h"
#include "format/section_geometry.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_table.h"
#include "layout/text_flow.h"
#include "layout/twips_mapping.h"
#include "objects/object_painting.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/control_background.h"
#include "render/draw_fills.h"
#include "render/line_paint_context.h"
#include "render/line_painting.h"
#include "render/range_field_highlights.h"
#include "store/char_run.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr int32_t kBackgroundOverlap = 15;  // twips below the line, so rows of lines meet

void FillLineBackground(HDC dc, const CEditorInstance* instance, const LineFormatRecord& record) {
  if (instance->background_color == kNoColour) return;
  const COLORREF colour = ControlBackgroundColour(instance);
  Draw_FillRect(dc, nullptr, colour,
                RECT{record.box_left, 0, record.box_right, record.bottom - record.top + kBackgroundOverlap},
                kDrawScreen);
}

}  // namespace

bool RepaintLineFromLayout(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, int32_t line) {
  if (!block || line < 1 || line > block->line_count) return false;
  TextBlockAccess access{};
  if (LockTextBlock(block, &access, true) != kOk) return false;
  LineFormatRecord record{};
  record.line_index = static_cast<uint32_t>(line);
  SectionGeometry geometry{};
  LoadLineState(&access, &record, block, instance, &geometry);
  if (record.flags & kLineTextFlow) (void)CollectTextFlowRects(window, instance, block, &record, &access);
  HDC ic = GetFormattingIC(instance);
  // The position buffer must hold the shown characters before MeasureLine writes to it. A failure
  // of either skips the painting, but the releases below still run and the result is false.
  const bool measured = GrowPositionBuffer(&access, ShownCount(record)) == kOk &&
                        MeasureLine(dc, ic, &record, instance, block, &access) == kOk;
  if (measured) {
    const RECT band = {record.box_left, record.top, record.box_right, record.paint_bottom};
    FillLineBackground(dc, instance, record);
    // The DC's y starts at the line's top.
    const POINT line_origin{0, instance->scroll_y - record.top};
    // Painting order is stacking order: this pass puts objects under the text, the pass with false
    // at the end puts the others over text and range fields.
    PaintObjectsInRect(window, instance, dc, band, true, line_origin);
    PaintLine(dc, ic, record, &access, instance, block, kDrawScreen, 0, &geometry, window);
    PaintLineRangeFields(
        MakeLinePaintContext(dc, ic, record, &access, instance, block, kDrawScreen, 0, &geometry, window));
    PaintObjectsInRect(window, instance, dc, band, false, line_origin);
  }
  ReleaseFormattingIC(ic);
  FreeTextFlowRects(&access);
  UnlockTextBlock(block, &access);
  return measured;
}

int PaintAreaOffscreen(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, int32_t line,
                       const RECT& rect, POINT device_point) {
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  // The bitmap is sized in pixels, so the logical rectangle is converted first; an empty or
  // reversed result paints nothing.
  LPtoDP(dc, corners, 2);
  const int width = corners[1].x - corners[0].x;
  const int height = corners[1].y - corners[0].y;
  if (width <= 0 || height <= 0) return 0;
  HDC memory = CreateCompatibleDC(dc);
  // Made compatible with the target: a new memory DC holds a monochrome bitmap, and one compatible
  // with it would be monochrome too.
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, width, height) : nullptr;
  int painted = 0;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    (void)SetTwipsMapping(memory, instance->scroll_x, instance->zoom, 2, instance);
    // The negated origin moves device point (40, 120) of the mapping to pixel (0, 0) of the
    // bitmap.
    SetViewportOrgEx(memory, -device_point.x, -device_point.y, nullptr);
    if (RepaintLineFromLayout(window, instance, memory, block, line)) {
      // The corners are already device pixels, so the target's mapping is set aside for the copy
      // and restored after it.
      MappingState saved{};
      SaveMapping(dc, &saved);
      (void)ResetMapping(dc);
      BitBlt(dc, corners[0].x, corners[0].y, width, height, memory, 0, 0, SRCCOPY);
      RestoreMapping(dc, saved);
      painted = 1;
    }
    // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
    // first.
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  if (memory) DeleteDC(memory);
  return painted;
}

}  // namespace qd
