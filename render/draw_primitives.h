// The drawing layer: every picture of the component (screen, printer or host DC, metafile
// page, SVG document) is drawn through these primitives. Each takes the output context first
// and the DrawTarget last; the target alone chooses GDI (1 to 3) or the SVG module (4).
// None keeps state between calls.
#pragma once

#include "render/device_mapping.h"
#include "render/draw_clipping.h"
#include "render/draw_fills.h"
#include "render/draw_pens_brushes.h"
#include "render/draw_shapes.h"
#include "render/draw_text.h"
#include "render/drawing_layer.h"
#include "render/output_context.h"
