// The font attribute word: how the attributes of the selection's fonts are read as one word
// (values in the low byte, "differs" bits in the high byte) and how a request in that form
// changes each font; plus the public forms the host sees.
//
// Bold means weight exactly 700; a weight of -1, an italic or strike-out byte of 255 and an
// underline byte of 255 read as mixed. Requests never leave an underline byte of exactly 4
// (words only, no line).
#pragma once

#include <cstdint>

#include "qdwin/gdi_text.h"

namespace qd {

namespace attr {
inline constexpr uint16_t kNormal = 0x01;
inline constexpr uint16_t kBold = 0x02;
inline constexpr uint16_t kItalic = 0x04;
inline constexpr uint16_t kSingle = 0x08;
inline constexpr uint16_t kStrike = 0x10;
inline constexpr uint16_t kDouble = 0x20;
inline constexpr uint16_t kWordsOnly = 0x40;
inline constexpr uint16_t kFlag8 = 0x80;
}  // namespace attr

// The internal word over the fonts; 0 for an empty list.
uint16_t ReadFontAttributes(const LOGFONTW* fonts, int count);
// Applies an internal request to every font; the toggle inverts the named attributes.
void ApplyFontAttributes(LOGFONTW* fonts, int count, uint16_t request, bool toggle);

// The read answer of QDM_GETFONTATTRIBUTES from the internal word.
uint32_t FontAttributesToPublic(uint16_t word);
// The internal word back from a read answer.
uint16_t FontAttributesFromReadAnswer(uint32_t answer);
// The internal request and its toggle flag from the public write form.
uint16_t FontAttributesFromPublic(uint32_t request, bool* toggle);

}  // namespace qd
