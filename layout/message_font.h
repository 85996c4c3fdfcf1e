// The system message font: its line height for labels and a copy of its description.
#pragma once

#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

// tmHeight + tmExternalLeading of the message font in the DC, plus three times 30 twips.
[[nodiscard]] int GetMessageFontLineHeight(HDC dc, UINT dpi);
// The message font's description at the resolution (0: the system's).
void GetMessageFontLogFont(LOGFONTW* font, UINT dpi);

}  // namespace qd
