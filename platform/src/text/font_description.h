// How a realised font describes itself in Windows records: TEXTMETRICW, pitch and family
// bits, style and script names. Shared by the metric calls and the enumeration.
#pragma once

#include <string>

#include "qdwin/gdi.h"
#include "text/font_object.h"

namespace qdwin::text {

// FF_ROMAN, FF_SWISS, FF_MODERN or FF_DECORATIVE from the face's PANOSE and pitch.
uint8_t FamilyBitsOf(const FontFile& file);
// LOGFONTW.lfPitchAndFamily of a face: family bits | FIXED_PITCH or VARIABLE_PITCH.
uint8_t LogFontPitchAndFamily(const FontFile& file);
// "Regular", "Bold", "Italic" or "Bold Italic".
std::u16string StyleNameOf(int weight, bool italic);
// The family name with the style, "Arial Bold"; just the family for the regular style.
std::u16string FullNameOf(const std::u16string& family, int weight, bool italic);
// elfScript of a character set: "Western", "Hebrew", ...
std::u16string ScriptNameOf(uint8_t charset);

// TEXTMETRICW of a sized font used in a charset, in logical units of scale.
struct TextMetricsInput {
  const SizedFont* sized;
  const DeviceScale* scale;
  uint8_t charset;
  int weight;  // the weight reported (the requested one for a synthetic bold)
  bool italic, underline, strike_out;
};
TEXTMETRICW MakeTextMetrics(const TextMetricsInput& input);
// The same for the font selected into a DC.
TEXTMETRICW MakeTextMetrics(const FontObject& object, const SizedFont& sized, const DeviceScale& scale);

// Copies a name into a fixed WCHAR field, always terminated.
void CopyName(WCHAR* field, size_t capacity, const std::u16string& name);

}  // namespace qdwin::text
