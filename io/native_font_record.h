// FontRecord and FontExtension: the stored form of one font of a piece (or of a style).
//
// The five measures are clamped to 16 bits (a height of 40000 is stored as 32767, negative
// heights as they are); the 8-bit name is the ANSI form of all 32 units of the face name,
// the extension the face name itself, at most 31 units and a zero.
#pragma once

#include "io/native_records.h"
#include "qdwin/gdi_text.h"

namespace qd {

// extension may be null.
void PackFontRecord(const LOGFONTW& font, FontRecord* record, FontExtension* extension);
// The face name from the extension when given, else from the 8-bit name; quality 2.
void UnpackFontRecord(const FontRecord& record, const FontExtension* extension, LOGFONTW* font);

}  // namespace qd
