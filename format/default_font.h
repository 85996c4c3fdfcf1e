// The default font of a new window and the check of fonts against the installed catalogue.
//
// Validation runs the caller's records through the window's font list: each face is checked
// against the formatting device with the window's font filters and substitution callback,
// and each height snapped to an available size.
#pragma once

#include "core/errors.h"
#include "qdwin/gdi_text.h"

namespace qd {

struct CEditorInstance;

inline constexpr ErrorCode kValidateAppendFailed = 0x1143;    // no memory for the records
inline constexpr ErrorCode kValidateCopyBackFailed = 0x3144;  // the records could not be copied back
inline constexpr ErrorCode kValidateFailed = 0x3147;          // no usable font

// Height -240, weight 400, the screen's system charset, proof quality; "Courier New" (fixed
// pitch) or "Arial" for the ANSI and default charsets, an empty face for any other.
void GetDefaultLogFont(HWND window, bool fixed_pitch, LOGFONTW* font);
// True when a face or a size was replaced; *code (when given) is 0 or one of the three codes.
bool ValidateLogFonts(CEditorInstance* instance, int count, LOGFONTW* fonts, ErrorCode* code);
// Whether the catalogue lists the face.
bool IsFaceInstalled(const WCHAR* face);

}  // namespace qd
