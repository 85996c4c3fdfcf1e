// Sizes and resource ids of the language dialog's marks.
#include "format/language_dialog_marks.h"

#include "core/window_helpers.h"
#include "qdwin/user.h"

namespace qd {

void LanguageListBitmapIds(int check_mark_height, int ids[2]) {
  const int base = check_mark_height <= 23 ? 301 : (check_mark_height < 32 ? 1301 : 2301);
  ids[0] = base;
  ids[1] = base + 1;
}

int LanguageCheckMarkHeight(HWND window, const CEditorInstance* instance) {
  UINT dpi = instance->resolution_override != 0 ? static_cast<UINT>(instance->resolution_override) : 0;
  if (dpi == 0 && window != nullptr) dpi = GetWindowDpi(window);
  if (dpi == 0) dpi = static_cast<UINT>(instance->screen_resolution);
  return GetSystemMetricDpiAware(SM_CYMENUCHECK, dpi);
}

HBITMAP LoadLanguageListBitmap(int /*id*/) { return nullptr; }

}  // namespace qd
