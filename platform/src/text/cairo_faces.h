// cairo font faces for drawing: one per (font file, synthetic bold, synthetic italic),
// made on first use from the file itself and kept for the life of the process (a process
// table guarded by its mutex). cairo opens its own FreeType face, so drawing never contends
// with measuring for a FreeType face.
#pragma once

#include <cairo.h>

#include "text/font_file.h"

namespace qdwin::text {

cairo_font_face_t* CairoFaceFor(const FontFile& file, bool synthetic_bold, bool synthetic_italic);

}  // namespace qdwin::text
