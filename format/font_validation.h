// Checking fonts against the fonts installed on the formatting device: which fonts the
// window's font option filters accept, the replacement of a missing face, the snapping of a
// height to an available size, the validation of the whole font list with the host's
// substitution callback, and the installed face list.
//
// What stays true: a replaced face is always one the filter accepts in the record's charset
// or in DEFAULT_CHARSET; fonts created for a check are deselected and deleted before return.
#pragma once

#include <cstdint>

#include "qdwin/gdi_text.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The host's substitution callback: (old face, new face buffer of 32, installed face list).
using FontSubstitutionCallback = int (*)(const WCHAR* old_face, WCHAR* new_face, const WCHAR* faces);

inline constexpr uint16_t kFilterScalable = 0x1;
inline constexpr uint16_t kFilterEmbeddable = 0x2;
inline constexpr uint16_t kFilterTrueType = 0x4;
inline constexpr uint16_t kFilterMask = kFilterScalable | kFilterEmbeddable | kFilterTrueType;

// 1 accepted, 0 rejected.
int IsFontAccepted(DWORD font_type, const LOGFONTW* font, HDC dc, uint16_t filter);
// 1 the face exists as given, 2 it was replaced, 0 no acceptable font exists.
int ResolveFaceName(HDC dc, LOGFONTW* font, uint16_t filter);
// True when the height changed.
bool SnapFontHeight(HDC dc, LOGFONTW* font);
// 0 failure, 1 nothing changed, 2 something changed.
int ValidateFontList(HDC dc, LOGFONTW* fonts, int count, uint16_t filter, FontSubstitutionCallback callback);
// A fixed block of zero-terminated strings with a final extra zero: the face names (face
// null), sorted by code units, or the sizes of one face in points as text. Null on failure.
HGLOBAL ListInstalledFaceNames(HDC dc, const WCHAR* face, uint16_t filter);

}  // namespace qd
