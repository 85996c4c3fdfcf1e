// Sizes and resource ids of the language dialog's marks.
#include "format/language_dialog_marks.h"

#include "core/module_state.h"
#include "core/window_helpers.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {

// Heights up to 23 use ids 301 and 302, 24 to 31 use 1301 and 1302, and from 32 on 2301 and 2302.
void LanguageListBitmapIds(int check_mark_height, int ids[2]) {
  const int base = check_mark_height <= 23 ? 301 : (check_mark_height < 32 ? 1301 : 2301);
  ids[0] = base;
  ids[1] = base + 1;
}

int LanguageCheckMarkHeight(HWND window, const CEditorInstance* instance) {
  UINT dpi = instance->resolution_override != 0 ? static_cast<UINT>(instance->resolution_override) : 0;
  if (dpi == 0 && window != nullptr) dpi = GetWindowDpi(window);
  // The screen resolution serves only when there is neither an override nor a window that reports
  // its DPI.
  if (dpi == 0) dpi = static_cast<UINT>(instance->screen_resolution);
  return GetSystemMetricDpiAware(SM_CYMENUCHECK, dpi);
}

int CheckMarkHeightAt(HWND window, UINT dpi) {
  if (dpi == 0 && window != nullptr) dpi = GetWindowDpi(window);
  // 96 is the DPI of Windows at 100 percent scaling.
  if (dpi == 0) dpi = 96;
  return GetSystemMetricDpiAware(SM_CYMENUCHECK, dpi);
}

HBITMAP LoadLanguageListBitmap(int id) { return LoadBitmapW(GetModuleInstance(), MAKEINTRESOURCEW(id)); }

// Handles already in the record are overwritten, not freed, so FreeLanguageDialogExtras has to run
// before marks are loaded a second time.
void LoadLanguageListMarks(int check_mark_height, LanguageDialogValues* values) {
  int ids[2] = {0, 0};
  LanguageListBitmapIds(check_mark_height, ids);
  for (int i = 0; i < 2; ++i) values->bitmaps[i] = LoadLanguageListBitmap(ids[i]);
}

void FreeLanguageDialogExtras(LanguageDialogValues* values) {
  // The record is packed: its handles are read and written by value.
  for (int i = 0; i < 2; ++i) {
    const HGLOBAL list = values->lists[i];
    if (list != nullptr) GlobalFree(list);
    // Clearing each handle after freeing it means a second call finds nothing left to free.
    values->lists[i] = nullptr;
    const HBITMAP bitmap = values->bitmaps[i];
    if (bitmap != nullptr) DeleteObject(bitmap);
    values->bitmaps[i] = nullptr;
  }
}

}  // namespace qd
