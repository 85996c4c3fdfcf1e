// The default font of a new window and the check of fonts against the installed catalogue.
//
// Least form of the font list: validation asks the catalogue for each face and puts the
// default face in place of one that is missing; nothing else of the font list exists yet.
#pragma once

#include "core/errors.h"
#include "qdwin/gdi_text.h"

namespace qd {

struct CEditorInstance;

inline constexpr ErrorCode kValidateFailed = 0x3147;  // no usable font

// Height -240, weight 400, the screen's system charset, proof quality; "Courier New" (fixed
// pitch) or "Arial" for the ANSI and default charsets, an empty face for any other.
void GetDefaultLogFont(HWND window, bool fixed_pitch, LOGFONTW* font);
// True when a face was replaced; *code (when given) is 0 or kValidateFailed.
bool ValidateLogFonts(CEditorInstance* instance, int count, LOGFONTW* fonts, ErrorCode* code);
// Whether the catalogue lists the face.
bool IsFaceInstalled(const WCHAR* face);

}  // namespace qd
