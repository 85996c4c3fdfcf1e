// StyleFormat: the complete character and paragraph format one style carries (368 bytes).
//
// A paragraph style (kind 1) and a style of the third kind (3) define every attribute; a
// character style (kind 2) defines only the character attributes named by its given bits.
// The font of a character style reads, for the font operations, as a LOGFONTW with the
// undefined markers in every attribute it leaves open.
#pragma once

#include <cstddef>
#include <cstdint>

#include "format/paragraph_format.h"
#include "qdwin/gdi_text.h"

namespace qd {

namespace style_kind {
inline constexpr uint16_t kParagraph = 1;
inline constexpr uint16_t kCharacter = 2;
inline constexpr uint16_t kThird = 3;
}  // namespace style_kind

// Which character attributes a character style defines.
namespace given {
inline constexpr uint32_t kFace = 0x1;
inline constexpr uint32_t kSize = 0x2;
inline constexpr uint32_t kWeight = 0x4;
inline constexpr uint32_t kItalic = 0x8;
inline constexpr uint32_t kUnderline = 0x10;
inline constexpr uint32_t kStrikeOut = 0x20;
inline constexpr uint32_t kBaseline = 0x40;
inline constexpr uint32_t kTextColor = 0x80;
inline constexpr uint32_t kBackground = 0x100;
inline constexpr uint32_t kLanguage = 0x200;
inline constexpr uint32_t kPosition = 0x400;
inline constexpr uint32_t kCapitals = 0x800;
inline constexpr uint32_t kSpacing = 0x1000;
inline constexpr uint32_t kScaling = 0x2000;
inline constexpr uint32_t kEffect80 = 0x4000;
}  // namespace given

// The groups of the effect word that a style compares and copies as a whole.
inline constexpr uint16_t kPositionGroup = 0x0F;
inline constexpr uint16_t kCapitalsGroup = 0x70;
inline constexpr uint16_t kEffectBit80 = 0x80;

#pragma pack(push, 1)
struct StyleFormat {
  uint16_t kind;
  uint16_t word2;  // carried unchanged into the stored record
  uint16_t word4;  // carried unchanged into the stored record
  uint32_t given_bits;
  uint32_t value10;  // carried unchanged into the stored record
  LOGFONTW font;     // height in negative twips
  int16_t baseline;
  uint32_t text_color;
  uint32_t background_color;
  uint16_t language;
  uint16_t effects;
  int16_t spacing;
  int16_t scaling;
  ParagraphFormat paragraph;
  uint16_t xml_flags;
};
#pragma pack(pop)

static_assert(sizeof(LOGFONTW) == 92);
static_assert(sizeof(StyleFormat) == 368);
static_assert(offsetof(StyleFormat, font) == 14);
static_assert(offsetof(StyleFormat, baseline) == 106);
static_assert(offsetof(StyleFormat, paragraph) == 124);
static_assert(offsetof(StyleFormat, xml_flags) == 366);

// Whether the format defines the attribute of the given bit (paragraph kinds define all).
inline bool DefinesAttribute(const StyleFormat& format, uint32_t bit) {
  return format.kind != style_kind::kCharacter || (format.given_bits & bit) != 0;
}

// The font with the undefined markers where a character style leaves an attribute open.
void StyleFontToLogFont(const StyleFormat& format, LOGFONTW* font);
// Stores each attribute that is not a marker; a character style also gains its given bit.
void LogFontToStyleFont(const LOGFONTW& font, StyleFormat* format);

// D takes each attribute that D, old and new all define and that D holds at the old value.
bool InheritCharFormatChange(StyleFormat* d, const StyleFormat& old_format, const StyleFormat& new_format);
// The same for a paragraph format; 2 when numbering is affected, 1 changed, 0 unchanged.
int InheritParagraphFormatChange(ParagraphFormat* p, const ParagraphFormat& old_format,
                                 const ParagraphFormat& new_format, bool force);

}  // namespace qd
