// Clipping through the drawing layer. A Draw_BeginClip (possibly followed by AddClipRect and
// ExcludeClipRect) is closed by one Draw_EndClip; a Draw_SaveClip by one Draw_RestoreClip with
// its token. Rectangles pass through the output device when one is given.
#pragma once

#include <cstdint>

#include "layout/output_device.h"
#include "render/output_context.h"

namespace qd {

constexpr int kSvgRegionKind = 3;  // what the SVG road answers for a region kind

// The region kind from GDI (0 error .. 3 complex); 3 on the SVG road.
int Draw_BeginClip(OutputContext context, const OutputDevice* device, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, uint32_t target);
int Draw_AddClipRect(OutputContext context, const OutputDevice* device, int32_t left, int32_t top, int32_t right,
                     int32_t bottom, uint32_t target);
int Draw_ExcludeClipRect(OutputContext context, const OutputDevice* device, int32_t left, int32_t top,
                         int32_t right, int32_t bottom, uint32_t target);
// Removes the clip; GDI's result, 1 on the SVG road.
int Draw_EndClip(OutputContext context, uint32_t target);
// GDI saves the whole DC state; the SVG road saves the clip. The token restores it.
int Draw_SaveClip(OutputContext context, uint32_t target);
void Draw_RestoreClip(OutputContext context, int token, uint32_t target);

}  // namespace qd
