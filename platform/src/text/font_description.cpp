// Windows descriptions of realised fonts (see font_description.h).
#include "text/font_description.h"

namespace qdwin::text {

// Translates the facts of an opened face and a chosen style into the values of Windows font
// records. FamilyBitsOf classifies the face, and both LogFontPitchAndFamily and MakeTextMetrics
// build on it, although the two records encode pitch in opposite ways. Sizes come from the
// SizedFont in device units and pass through DeviceScale into logical ones. The name helpers share
// one threshold for bold, so style and full names agree.
uint8_t FamilyBitsOf(const FontFile& file) {
  if (file.IsSymbol()) return FF_DECORATIVE;
  const FaceTables& t = file.Tables();
  // Pitch is tested ahead of PANOSE, so a fixed-pitch face with serifs is still FF_MODERN.
  if (t.fixed_pitch) return FF_MODERN;
  if (t.panose[0] == 2) {  // Latin text: the serif style decides
    // Values 0 and 1 mean any and no fit; they decide nothing and fall through to FF_SWISS at the
    // end.
    const int serif = t.panose[1];
    if (serif >= 2 && serif <= 10) return FF_ROMAN;
    if (serif >= 11) return FF_SWISS;
  }
  if (t.panose[0] == 3) return FF_SCRIPT;
  if (t.panose[0] == 4 || t.panose[0] == 5) return FF_DECORATIVE;
  return FF_SWISS;
}

uint8_t LogFontPitchAndFamily(const FontFile& file) {
  return static_cast<uint8_t>(FamilyBitsOf(file) | (file.Tables().fixed_pitch ? FIXED_PITCH : VARIABLE_PITCH));
}

std::u16string StyleNameOf(int weight, bool italic) {
  // FW_SEMIBOLD is 600, so a medium weight of 500 is still named Regular.
  const bool bold = weight >= FW_SEMIBOLD;
  if (bold && italic) return u"Bold Italic";
  if (bold) return u"Bold";
  if (italic) return u"Italic";
  return u"Regular";
}

std::u16string FullNameOf(const std::u16string& family, int weight, bool italic) {
  if (weight < FW_SEMIBOLD && !italic) return family;
  return family + u" " + StyleNameOf(weight, italic);
}

std::u16string ScriptNameOf(uint8_t charset) {
  switch (charset) {
    case ANSI_CHARSET: return u"Western";
    case SYMBOL_CHARSET: return u"Symbol";
    case EASTEUROPE_CHARSET: return u"Central European";
    case RUSSIAN_CHARSET: return u"Cyrillic";
    case GREEK_CHARSET: return u"Greek";
    case TURKISH_CHARSET: return u"Turkish";
    case HEBREW_CHARSET: return u"Hebrew";
    case ARABIC_CHARSET: return u"Arabic";
    case BALTIC_CHARSET: return u"Baltic";
    case VIETNAMESE_CHARSET: return u"Vietnamese";
    case THAI_CHARSET: return u"Thai";
    case SHIFTJIS_CHARSET: return u"Japanese";
    case GB2312_CHARSET: return u"CHINESE_GB2312";
    case HANGUL_CHARSET: return u"Hangul";
    case CHINESEBIG5_CHARSET: return u"CHINESE_BIG5";
    default: return u"OEM/DOS";
  }
}

void CopyName(WCHAR* field, size_t capacity, const std::u16string& name) {
  size_t n = 0;
  // Stops one short of capacity; the second loop then zeroes the rest, which both terminates the
  // name and clears old contents.
  for (; n + 1 < capacity && n < name.size(); ++n) field[n] = name[n];
  for (; n < capacity; ++n) field[n] = 0;
}

TEXTMETRICW MakeTextMetrics(const TextMetricsInput& in) {
  const SizedFont& sized = *in.sized;
  const DeviceScale& scale = *in.scale;
  const DeviceMetrics& m = sized.Metrics();
  const FontFile& file = sized.File();
  const FaceTables& t = file.Tables();
  TEXTMETRICW tm{};
  tm.tmHeight = static_cast<LONG>(scale.DeviceToLogicalY(m.height));
  tm.tmAscent = static_cast<LONG>(scale.DeviceToLogicalY(m.ascent));
  tm.tmDescent = tm.tmHeight - tm.tmAscent;  // so that ascent + descent == height in any mapping
  tm.tmInternalLeading = static_cast<LONG>(scale.DeviceToLogicalY(m.internal_leading));
  tm.tmExternalLeading = static_cast<LONG>(scale.DeviceToLogicalY(m.external_leading));
  tm.tmAveCharWidth = static_cast<LONG>(scale.DeviceToLogicalX(m.average_width));
  tm.tmMaxCharWidth = static_cast<LONG>(scale.DeviceToLogicalX(m.maximum_width));
  tm.tmWeight = in.weight;
  // Raster fonts made bold by smearing overhang by a pixel; outline fonts do not.
  tm.tmOverhang = file.IsBitmap() && sized.SyntheticBold() ? static_cast<LONG>(scale.DeviceToLogicalX(1)) : 0;
  tm.tmDigitizedAspectX = scale.dpi_x;
  tm.tmDigitizedAspectY = scale.dpi_y;
  // Symbol faces report the byte range of their codes, the same 0x20 to 0xFF that FontFile maps,
  // since their OS/2 fields may give private-use values such as 0xF020.
  if (file.IsSymbol()) {
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
  } else {
    tm.tmFirstChar = static_cast<WCHAR>(t.first_char);
    tm.tmLastChar = static_cast<WCHAR>(t.last_char);
  }
  // A first character of 0x20 gives 0x1F; 0 stays 0 instead of wrapping to 0xFFFF.
  tm.tmDefaultChar = static_cast<WCHAR>(tm.tmFirstChar > 0 ? tm.tmFirstChar - 1 : 0);
  tm.tmBreakChar = 0x20;
  tm.tmItalic = in.italic ? 255 : 0;
  tm.tmUnderlined = in.underline ? 255 : 0;
  tm.tmStruckOut = in.strike_out ? 255 : 0;
  // TMPF_FIXED_PITCH set means a variable pitch, as on Windows.
  uint8_t pitch = FamilyBitsOf(file);
  // A variable-pitch outline face in FF_SWISS comes out as 0x20 | 1 | 2 | 4 = 0x27, a fixed-pitch
  // one in FF_MODERN as 0x36.
  if (!t.fixed_pitch) pitch |= TMPF_FIXED_PITCH;
  if (!file.IsBitmap()) pitch |= TMPF_VECTOR | TMPF_TRUETYPE;
  tm.tmPitchAndFamily = pitch;
  tm.tmCharSet = in.charset;
  return tm;
}

TEXTMETRICW MakeTextMetrics(const FontObject& object, const SizedFont& sized, const DeviceScale& scale) {
  const LOGFONTW& lf = object.logfont;
  // A 400 face emboldened for a request of 700 reports 700; without synthesis the face's own
  // weight is reported, whatever was asked.
  const int weight = object.synthetic_bold ? lf.lfWeight : object.face->weight;
  return MakeTextMetrics({&sized, &scale, object.charset, weight, lf.lfItalic != 0 || object.face->italic,
                          lf.lfUnderline != 0, lf.lfStrikeOut != 0});
}

}  // namespace qdwin::text
