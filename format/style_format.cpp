// The two ways between a style's font and the LOGFONTW of the font operations.
#include <cstring>

#include "format/style_format.h"

namespace qd {
namespace {

// Zero cannot mark these attributes as open, because 0 is a valid weight and means off for italic,
// underline and strikeout.
constexpr LONG kUndefinedWeight = -1;
constexpr BYTE kUndefinedByte = 255;

}  // namespace

void StyleFontToLogFont(const StyleFormat& format, LOGFONTW* font) {
  std::memcpy(font, &format.font, sizeof(*font));  // the format is packed
  if (format.kind != style_kind::kCharacter) return;
  // An empty face name is the marker here; pitch, family and character set are reset with it
  // because they belong to the face.
  if (!DefinesAttribute(format, given::kFace)) {
    std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
    font->lfPitchAndFamily = 0;
    font->lfCharSet = DEFAULT_CHARSET;
  }
  if (!DefinesAttribute(format, given::kSize)) font->lfHeight = 0;
  if (!DefinesAttribute(format, given::kWeight)) font->lfWeight = kUndefinedWeight;
  if (!DefinesAttribute(format, given::kItalic)) font->lfItalic = kUndefinedByte;
  if (!DefinesAttribute(format, given::kUnderline)) font->lfUnderline = kUndefinedByte;
  if (!DefinesAttribute(format, given::kStrikeOut)) font->lfStrikeOut = kUndefinedByte;
}

void LogFontToStyleFont(const LOGFONTW& font, StyleFormat* format) {
  if (format->kind != style_kind::kCharacter) {
    std::memcpy(&format->font, &font, sizeof(font));
    return;
  }
  LOGFONTW out;
  // Starts from the stored font, so attributes that arrive as markers keep their value and their
  // given bit. Bits are added here, not removed.
  std::memcpy(&out, &format->font, sizeof(out));
  if (font.lfFaceName[0] != 0) {
    std::memcpy(out.lfFaceName, font.lfFaceName, sizeof(out.lfFaceName));
    out.lfPitchAndFamily = font.lfPitchAndFamily;
    out.lfCharSet = font.lfCharSet;
    format->given_bits |= given::kFace;
  }
  // Height 0 is the marker for size. If just the weight arrives defined, as 700, then lfWeight and
  // its bit are the only things that change.
  if (font.lfHeight != 0) out.lfHeight = font.lfHeight, format->given_bits |= given::kSize;
  if (font.lfWeight != kUndefinedWeight) out.lfWeight = font.lfWeight, format->given_bits |= given::kWeight;
  if (font.lfItalic != kUndefinedByte) out.lfItalic = font.lfItalic, format->given_bits |= given::kItalic;
  if (font.lfUnderline != kUndefinedByte) {
    out.lfUnderline = font.lfUnderline;
    format->given_bits |= given::kUnderline;
  }
  if (font.lfStrikeOut != kUndefinedByte) {
    out.lfStrikeOut = font.lfStrikeOut;
    format->given_bits |= given::kStrikeOut;
  }
  std::memcpy(&format->font, &out, sizeof(out));
}

}  // namespace qd
