/*
 * Draws the lines that belong to a run of text: underlines, strikeout and the wavy line.
 * PaintRunLines selects a brush in the line colour and leaves position and thickness to font
 * metrics, read from the outline metrics for single underline and strikeout and from the text
 * metrics for double and dotted underline. Metrics are read on the measuring DC while painting
 * goes to the output. DrawWavyLine works on its own, setting pixels on the screen and drawing pen
 * segments for other targets.
 */
#include "render/run_lines.h"

#include <algorithm>
#include <cstdlib>

#include "layout/twips_mapping.h"
#include "qdwin/gdi.h"
#include "render/draw_primitives.h"
#include "render/pixel_step.h"
#include "store/font_table.h"

namespace qd {
namespace {

// The run's font selected into the measuring DC for the scope of a metrics read.
class MeasuringFont {
 public:
  MeasuringFont(HDC dc, int16_t font_id) : dc_(dc), old_(SelectObject(dc, GetFontHandle(font_id))) {}
  ~MeasuringFont() {
    // A failed selection returned null and changed nothing, so there is nothing to put back.
    if (old_) SelectObject(dc_, old_);
  }
  MeasuringFont(const MeasuringFont&) = delete;
  MeasuringFont& operator=(const MeasuringFont&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// The bar carries no colour of its own; it relies on the brush PaintRunLines has selected.
void Bar(const LinePaintContext& context, int32_t x1, int32_t x2, int32_t y, int32_t height) {
  (void)Draw_PatRect(context.out, context.device, x1, y, x2 - x1, height, context.target);
}

void PaintOutlineLines(const LinePaintContext& context, uint32_t lines, int16_t font_id, int32_t x1, int32_t x2,
                       int32_t baseline) {
  OUTLINETEXTMETRICW metrics{};
  metrics.otmSize = sizeof metrics;
  {
    MeasuringFont font(context.measuring_dc, font_id);
    // Fonts without outline metrics, such as bitmap fonts, make this call fail, and the run then
    // gets no underline or strikeout from here.
    if (!GetOutlineTextMetricsW(context.measuring_dc, sizeof metrics, &metrics)) return;
  }
  const int32_t p = context.step_y;
  if (lines & kLineSingleUnderline) {
    const int32_t y = baseline - SnapToStep(metrics.otmsUnderscorePosition, p);
    // At least one vertical step thick, so that a thin font's line does not vanish.
    Bar(context, x1, x2, y, std::max<int32_t>(static_cast<int32_t>(metrics.otmsUnderscoreSize), p));
  }
  if (lines & kLineStrikeOut) {
    const int32_t y = baseline - metrics.otmsStrikeoutPosition;
    Bar(context, x1, x2, y, std::max<int32_t>(static_cast<int32_t>(metrics.otmsStrikeoutSize), p));
  }
}

// Two pixels set, two clear, on every row; drawn straight onto the DC.
void FillDottedBand(const LinePaintContext& context, int32_t x1, int32_t x2, int32_t y, int32_t height,
                    COLORREF colour) {
  if (IsSvgTarget(context.target)) return;
  static const WORD kRows[8] = {0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
  HDC dc = context.out.dc();
  HBITMAP pattern = CreateBitmap(8, 8, 1, 1, kRows);
  HBRUSH brush = pattern ? CreatePatternBrush(pattern) : nullptr;
  if (brush) {
    // A monochrome pattern brush takes its two colours from the DC's text and background colours,
    // so the line colour has to be the text colour during the fill.
    const COLORREF old_text = SetTextColor(dc, colour);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    (void)PatBlt(dc, x1, y, x2 - x1, height, PATCOPY);
    if (old_brush) SelectObject(dc, old_brush);
    SetTextColor(dc, old_text);
    DeleteObject(brush);
  }
  if (pattern) DeleteObject(pattern);
}

void PaintMetricLines(const LinePaintContext& context, uint32_t lines, int16_t font_id, int32_t x1, int32_t x2,
                      int32_t baseline, int32_t bottom_limit, COLORREF colour) {
  TEXTMETRICW metrics{};
  {
    MeasuringFont font(context.measuring_dc, font_id);
    if (!GetTextMetricsW(context.measuring_dc, &metrics)) return;
  }
  const int32_t p = context.step_y;
  // With a descent of 300 and a step of 15, before snapping, the first bar starts 75 below the
  // baseline, is 60 thick and is followed by a gap of 30, so the second starts at 165.
  const int32_t first = SnapToStep(baseline + metrics.tmDescent / 4, p);
  const int32_t thickness = SnapToStep(metrics.tmDescent / 5, p);
  const int32_t gap = SnapToStep(std::max<int32_t>(thickness / 2, 15), p);
  // Kept above bottom_limit. In a tight line the second bar moves up and may overlap the first.
  const int32_t second = std::min(bottom_limit - thickness, first + thickness + gap);
  if (lines & kLineDoubleUnderline) {
    Bar(context, x1, x2, first, thickness);
    Bar(context, x1, x2, second, thickness);
  } else if (lines & kLineDottedUnderline) {
    // The dotted line uses the lower position, the one of the double underline's second bar.
    FillDottedBand(context, x1, x2, second, thickness, colour);
  }
}

void WavyOnScreen(const LinePaintContext& context, int32_t x1, int32_t x2, int32_t y, COLORREF colour) {
  HDC dc = context.out.dc();
  POINT band[2] = {{x1, y}, {x2, y + kWavyBandHeight}};
  LPtoDP(dc, band, 2);
  const int width = band[1].x - band[0].x;
  const int height = band[1].y - band[0].y;
  if (height < 1 || width < 1) return;
  MappingState saved{};
  // The band is in device pixels by now, so the mapping is reset to make one unit one pixel and
  // restored at the end.
  SaveMapping(dc, &saved);
  (void)ResetMapping(dc);
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ old = brush ? SelectObject(dc, brush) : nullptr;
  // A single row has to be handled apart: the period below would be 0 and the remainder a division
  // by zero.
  if (height == 1) {
    (void)PatBlt(dc, band[0].x, band[0].y, width, 1, PATCOPY);
  } else {
    // The wave runs down and back up without repeating its end rows. Height 4 gives a period of 6
    // and the rows 0, 1, 2, 3, 2, 1.
    const int period = 2 * height - 2;
    for (int i = 0; i < width; ++i) {
      const int e = i % period;
      const int row = e < height ? e : 2 * height - e - 2;
      (void)PatBlt(dc, band[0].x + i, band[0].y + row, 1, 1, PATCOPY);
    }
  }
  if (old) SelectObject(dc, old);
  if (brush) DeleteObject(brush);
  RestoreMapping(dc, saved);
}

void WavyAsZigzag(const LinePaintContext& context, int32_t x1, int32_t x2, int32_t y, COLORREF colour) {
  const int32_t f = kWavyBandHeight;
  HPEN pen = Draw_SelectPen(context.out, colour, kWavyPenWidth, context.target);
  bool down = true;
  // Each segment starts where the last one ended. If f were 30, a width of 75 would give 30 down,
  // 30 up and a last piece 15 down.
  for (int32_t x = x1; x < x2; x += f) {
    const int32_t end = std::min(x + f, x2);
    const int32_t rise = end - x;  // slope 1: the last segment, cut to the band, rises less
    const int32_t from_y = down ? y : y + f;
    const int32_t to_y = down ? y + rise : y + f - rise;
    Draw_ScaledLine(context.out, context.device, x, from_y, end, to_y, context.target);
    down = !down;
  }
  Draw_RestorePen(context.out, pen, context.target);
}

}  // namespace

void PaintRunLines(const LinePaintContext& context, uint32_t lines, int16_t font_id, int32_t start_x,
                   int32_t end_x, int32_t baseline, int32_t bottom_limit, COLORREF colour) {
  if (end_x <= start_x) return;
  HBRUSH previous = Draw_SelectBrush(context.out, colour, context.target);
  // Single underline and strikeout may be drawn together, but either of them rules out the double
  // and dotted underlines.
  if (lines & (kLineSingleUnderline | kLineStrikeOut)) {
    PaintOutlineLines(context, lines, font_id, start_x, end_x, baseline);
  } else if (lines & (kLineDoubleUnderline | kLineDottedUnderline)) {
    PaintMetricLines(context, lines, font_id, start_x, end_x, baseline, bottom_limit, colour);
  }
  Draw_RestoreBrush(context.out, previous, context.target);
}

void DrawWavyLine(const LinePaintContext& context, int32_t x1, int32_t x2, int32_t y, COLORREF colour) {
  if (x2 <= x1) return;
  if (context.target == kDrawScreen) {
    WavyOnScreen(context, x1, x2, y, colour);
  } else {
    WavyAsZigzag(context, x1, x2, y, colour);
  }
}

}  // namespace qd
