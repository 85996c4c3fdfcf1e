// Measuring text in all caps or small caps, and the percent-scaled font copy it uses.
//
// Small caps measure each stretch of lower-case letters upper-cased in a reduced font and
// every other stretch in the run's font; flags 4 and 8 mark each stretch's first and last
// character so that painting switches fonts at the same places.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

constexpr uint32_t kEffectAllCaps = 0x10;
constexpr uint32_t kEffectSmallCaps = 0x20;
constexpr uint32_t kEffectSmallCapsAlt = 0x40;
constexpr uint32_t kEffectCapsMask = 0x70;
constexpr uint8_t kCharStretchFirst = 0x4;
constexpr uint8_t kCharStretchLast = 0x8;

// A new font scaled by percent (1..99) and/or by numerators / denominators per axis (x for
// lfWidth, y for lfHeight); null when nothing is to be scaled or creation fails. The caller
// deletes it.
[[nodiscard]] HFONT ScaleFontByPercent(HFONT font, int percent, const int32_t* numerators,
                                       const int32_t* denominators);

// Single advances of `count` characters into `advances` and the total into *size; nonzero on
// success. `flags` (count entries) receives the stretch marks of small caps.
int MeasureCapsText(HDC dc, const WCHAR* text, int count, uint32_t effects, int16_t font_id, int small_caps_percent,
                    int32_t* advances, uint8_t* flags, SIZE* size);
// The same with the run's font given directly (MeasureCapsText looks it up in the font table).
int MeasureCapsTextInFont(HDC dc, const WCHAR* text, int count, uint32_t effects, HFONT run_font,
                          int small_caps_percent, int32_t* advances, uint8_t* flags, SIZE* size);

}  // namespace qd
