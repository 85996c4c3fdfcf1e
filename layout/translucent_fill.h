// A rectangle filled with a colour at a constant opacity (selection highlight and the like).
#pragma once

#include "qdwin/types.h"

namespace qd {

// AlphaBlends a solid pixel-sized fill onto the logical rectangle; AlphaBlend's result.
BOOL FillRectTranslucent(HDC dc, const RECT& rect, COLORREF colour, UINT opacity);

}  // namespace qd
