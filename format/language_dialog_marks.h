// The two marks the language dialog draws before the languages of the owner's two lists, in
// the size that matches the system's check marks, and the owner message that supplies the
// lists.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "qdwin/types.h"

namespace qd {

// Owner message: wParam 0 or 1 asks for language list 1 or 2 (a fixed block of 32-bit ids
// ended by 0, which the window frees), or null.
inline constexpr UINT kOwnerLanguageLists = 2086;

// The resource ids of the two marks for a check-mark height in pixels.
void LanguageListBitmapIds(int check_mark_height, int ids[2]);
// The check-mark height at the window's resolution (its override when it has one).
int LanguageCheckMarkHeight(HWND window, const CEditorInstance* instance);
// The mark with the resource id; null while the module carries no bitmaps of its own.
HBITMAP LoadLanguageListBitmap(int id);

}  // namespace qd
