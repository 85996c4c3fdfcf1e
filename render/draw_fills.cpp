/*
 * Most fills here come down to Draw_PatRect, which paints with whatever brush or SVG fill is
 * current. Draw_FillRect and Draw_Frame therefore select a brush, paint and restore it, in that
 * order, and Draw_SolidBox only settles the colour before calling Draw_FillRect. FillSolidRect and
 * Draw_AlphaRect go their own way: one makes a brush for FillRect, the other blends.
 */
#include "render/draw_fills.h"

#include "layout/translucent_fill.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/device_mapping.h"
#include "render/draw_pens_brushes.h"
#include "store/char_run.h"

namespace qd {

BOOL Draw_PatRect(OutputContext context, const OutputDevice* device, int32_t x, int32_t y, int32_t width,
                  int32_t height, uint32_t target) {
  const int32_t left = MapXToDevice(device, x);
  const int32_t top = MapYToDevice(device, y);
  // Width and height are scaled as lengths, so a bar of a given thickness has the same device
  // thickness wherever it stands.
  const int32_t w = MapWidthToDevice(device, width);
  const int32_t h = MapHeightToDevice(device, height);
  if (IsSvgTarget(target)) {
    const RECT rect = {left, top, left + w, top + h};
    (void)SVG_DrawRectangle(context.svg(), &rect);
    return TRUE;
  }
  return PatBlt(context.dc(), left, top, w, h, PATCOPY);
}

void Draw_FillRect(OutputContext context, const OutputDevice* device, COLORREF colour, const RECT& rect,
                   uint32_t target) {
  HBRUSH previous = Draw_SelectBrush(context, colour, target);
  (void)Draw_PatRect(context, device, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, target);
  Draw_RestoreBrush(context, previous, target);
}

void FillSolidRect(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (!brush) return;
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

void Draw_SolidBox(OutputContext context, const OutputDevice* device, int32_t x, int32_t y, int32_t width,
                   int32_t height, bool grey, COLORREF colour, uint32_t target) {
  // Grey is tested first and so wins over the automatic colour as well.
  if (grey) {
    colour = kGreyBoxColour;
  } else if (colour == kAutomaticColor) {
    colour = GetSysColor(COLOR_WINDOWTEXT);
  }
  Draw_FillRect(context, device, colour, RECT{x, y, x + width, y + height}, target);
}

// The bars overlap in the corners, which doesn't show because the fill is opaque. For a rectangle
// from 0,0 to 100,50 and a thickness of 2, the right bar starts at x 98 and the bottom one at y
// 48.
void Draw_Frame(OutputContext context, const OutputDevice* device, COLORREF colour, const RECT& rect,
                int32_t thickness, uint32_t target) {
  const int32_t width = rect.right - rect.left;
  const int32_t height = rect.bottom - rect.top;
  HBRUSH previous = Draw_SelectBrush(context, colour, target);
  (void)Draw_PatRect(context, device, rect.left, rect.top, thickness, height, target);
  (void)Draw_PatRect(context, device, rect.right - thickness, rect.top, thickness, height, target);
  (void)Draw_PatRect(context, device, rect.left, rect.top, width, thickness, target);
  (void)Draw_PatRect(context, device, rect.left, rect.bottom - thickness, width, thickness, target);
  Draw_RestoreBrush(context, previous, target);
}

BOOL Draw_AlphaRect(OutputContext context, const OutputDevice* device, const RECT& rect, COLORREF colour,
                    uint8_t alpha, uint32_t target) {
  // Here the edges are mapped, not the lengths, so the size may differ by a pixel from what
  // Draw_PatRect gives for the same rectangle.
  const RECT mapped = MapRectToDevice(device, rect);
  if (IsSvgTarget(target)) {
    (void)SetSvgFill(context.svg(), colour, alpha);
    (void)SVG_DrawRectangle(context.svg(), &mapped);
    return TRUE;
  }
  return FillRectTranslucent(context.dc(), mapped, colour, alpha);
}

}  // namespace qd
