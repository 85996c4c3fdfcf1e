// Inverted rectangles through the drawing layer: the selection highlight and the edit marks
// that are removed by drawing them a second time. Coordinates pass through the output
// device when one is given.
#pragma once

#include <cstdint>

#include "layout/output_device.h"
#include "render/output_context.h"

namespace qd {

// Inverts the rectangle (GDI: InvertRect; SVG: the module's inverted rectangle). GDI's
// result; 1 on the SVG road.
BOOL Draw_InvertRect(OutputContext context, const OutputDevice* device, const RECT& rect, uint32_t target);

}  // namespace qd
