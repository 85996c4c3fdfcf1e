// The two marks the language dialog draws before the languages of the owner's two lists, in
// the size that matches the system's check marks, and the owner message that supplies the
// lists.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "dialogs/language_dialog.h"
#include "qdwin/types.h"

namespace qd {

// Owner message: wParam 0 or 1 asks for language list 1 or 2 (a fixed block of 32-bit ids
// ended by 0, which the window frees), or null.
inline constexpr UINT kOwnerLanguageLists = 2086;

// The resource ids of the two marks for a check-mark height in pixels.
void LanguageListBitmapIds(int check_mark_height, int ids[2]);
// The check-mark height at the window's resolution (its override when it has one).
int LanguageCheckMarkHeight(HWND window, const CEditorInstance* instance);
// The check-mark height at `dpi`, or at the window's own resolution when `dpi` is 0.
int CheckMarkHeightAt(HWND window, UINT dpi);
// The module's mark with the resource id, or null.
HBITMAP LoadLanguageListBitmap(int id);
// Puts the two marks for the check-mark height in the record.
void LoadLanguageListMarks(int check_mark_height, LanguageDialogValues* values);
// Frees the marks and lists the record still holds; a hosted dialog that took them has
// cleared them.
void FreeLanguageDialogExtras(LanguageDialogValues* values);

}  // namespace qd
