// Text drawn as glyph outlines into an SVG document (each character a path, repeated
// characters referring to the first one). Least form until page export lands: it draws
// nothing and answers 0, so an export that asks for outlines shows no text rather than text
// of the wrong kind.
#pragma once

#include <cstdint>

#include "qdsvggen.h"
#include "qdwin/types.h"

namespace qd {

BOOL DrawTextAsOutlines(HSVGDOC document, HDC measuring_dc, const WCHAR* text, int count, const int32_t* advances,
                        int32_t x, int32_t y, COLORREF colour, UINT alignment, int16_t font_id,
                        uint16_t size_percent);

}  // namespace qd
