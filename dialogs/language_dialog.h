// The language dialog (template 25): the system's locales in a sorted owner-drawn list, each
// with up to two marks for the owner's language lists, and the boxes "no language" (41) or
// "detect automatically" (42). Modal it works on the caller's record; hosted on its own copy,
// which owns the two marks and lists and applies the language with QDM_SETTEXTLANGUAGE, or,
// nested, reports its result to the opener.
#pragma once

#include <cstdint>

#include "dialogs/open_dialog.h"
#include "qdwin/windows.h"

namespace qd {

enum LanguageControl : int {
  kLanguageList = 11,
  kLanguageNoneBox = 41,
  kLanguageDetectBox = 42,
};

inline constexpr uint16_t kLanguageMixed = 0xFFFF;

#pragma pack(push, 1)
struct LanguageDialogValues {
  DialogHeader header;
  uint16_t language;  // 0 none (or detect), 0xFFFF mixed or unknown
  int32_t has_language_callback;  // nonzero: the owner detects languages (box 42)
  HBITMAP bitmaps[2];
  HGLOBAL lists[2];  // fixed blocks of 32-bit language ids ended by 0, or null
  int32_t opener_button;
  int32_t opener_result;  // 1 OK, 2 Cancel
  HWND opener_window;
};
#pragma pack(pop)

INT_PTR CALLBACK LanguageDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// The locale enumeration's callback: adds the locale's name to the list being filled.
BOOL CALLBACK FM_EnumLocales(LPWSTR locale);
// The locale identifier a locale string names: hexadecimal digits of either case after
// leading blanks, tabs and line feeds; any other character ends it.
LCID ParseLocaleString(const WCHAR* text);

LRESULT OpenLanguageDialog(LanguageDialogValues* values);

}  // namespace qd
