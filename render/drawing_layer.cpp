/*
 * Inverts one rectangle, mapped to the device first, on GDI or SVG; the SVG road returns TRUE
 * whatever the module answers.
 */
#include "render/drawing_layer.h"

#include "qdwin/gdi.h"
#include "render/device_mapping.h"

namespace qd {

BOOL Draw_InvertRect(OutputContext context, const OutputDevice* device, const RECT& rect, uint32_t target) {
  const RECT mapped = MapRectToDevice(device, rect);
  if (IsSvgTarget(target)) {
    (void)SVG_InvertRectangle(context.svg(), &mapped);
    return TRUE;
  }
  return InvertRect(context.dc(), &mapped);
}

}  // namespace qd
