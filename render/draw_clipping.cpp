/*
 * Each call maps its rectangle to device units first and then branches on the target, either to
 * the SVG module or to the DC's clip region. Beginning replaces the current clip, while adding and
 * excluding modify it, so they belong after a begin. Ending drops the clip altogether instead of
 * returning to an earlier one; code that must keep an outer clip brackets its work with save and
 * restore.
 */
#include "render/draw_clipping.h"

#include "qdwin/gdi.h"
#include "render/device_mapping.h"

namespace qd {
namespace {

RECT Mapped(const OutputDevice* device, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return MapRectToDevice(device, RECT{left, top, right, bottom});
}

int SelectRectRegion(HDC dc, const RECT& rect, int mode) {
  HRGN region = CreateRectRgnIndirect(&rect);
  if (!region) return 0;  // ERROR
  // GDI works with a copy of the region, so ours can and must be deleted right after selecting it.
  const int kind = mode == RGN_COPY ? SelectClipRgn(dc, region) : ExtSelectClipRgn(dc, region, mode);
  DeleteObject(region);
  return kind;
}

}  // namespace

int Draw_BeginClip(OutputContext context, const OutputDevice* device, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, uint32_t target) {
  const RECT rect = Mapped(device, left, top, right, bottom);
  if (IsSvgTarget(target)) {
    (void)SVG_BeginClippingRegion(context.svg(), &rect);
    return kSvgRegionKind;
  }
  return SelectRectRegion(context.dc(), rect, RGN_COPY);
}

int Draw_AddClipRect(OutputContext context, const OutputDevice* device, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, uint32_t target) {
  const RECT rect = Mapped(device, left, top, right, bottom);
  if (IsSvgTarget(target)) {
    (void)SVG_AddClippingRegion(context.svg(), &rect);
    return kSvgRegionKind;
  }
  return SelectRectRegion(context.dc(), rect, RGN_OR);
}

int Draw_ExcludeClipRect(OutputContext context, const OutputDevice* device, int32_t left, int32_t top,
                         int32_t right, int32_t bottom, uint32_t target) {
  const RECT rect = Mapped(device, left, top, right, bottom);
  if (IsSvgTarget(target)) {
    (void)SVG_ExcludeClippingRegion(context.svg(), &rect);
    return kSvgRegionKind;
  }
  return ExcludeClipRect(context.dc(), rect.left, rect.top, rect.right, rect.bottom);
}

int Draw_EndClip(OutputContext context, uint32_t target) {
  if (IsSvgTarget(target)) {
    (void)SVG_EndClippingRegion(context.svg());
    return 1;
  }
  // A null region removes clipping entirely, including any clip that was set before the matching
  // begin.
  return SelectClipRgn(context.dc(), nullptr);
}

// The token is a clip handle of the SVG module or a SaveDC level, so it only has meaning when
// restored with the same target.
int Draw_SaveClip(OutputContext context, uint32_t target) {
  if (IsSvgTarget(target)) return SVG_GetCurrentClippingRegion(context.svg());
  return SaveDC(context.dc());
}

// On a DC this also undoes other state changed since the save, such as selected pens, brushes and
// fonts. Objects selected in between should be put back by their own restore first.
void Draw_RestoreClip(OutputContext context, int token, uint32_t target) {
  if (IsSvgTarget(target)) {
    (void)SVG_SetCurrentClippingRegion(context.svg(), token);
    return;
  }
  (void)RestoreDC(context.dc(), token);
}

}  // namespace qd
