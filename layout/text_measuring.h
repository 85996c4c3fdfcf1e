// Measuring text on the formatting device's information context: single runs, spans across
// runs, and character ranges with inline objects and field placeholders.
//
// Widths are twips; advances are single (not cumulative). A run's letter spacing is added
// once per character and no advance goes below 0.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

// One run's characters in its font (font table id): GetTextExtentExPointW on the context,
// or the caps measuring for the caps effects. `flags` (count entries, may be null) receives
// the small-caps stretch marks. Nonzero on success.
int MeasureTextRun(HDC ic, const WCHAR* text, int count, uint32_t effects, int16_t font_id,
                   int small_caps_percent, int32_t* advances, uint8_t* flags, SIZE* size);

}  // namespace qd
