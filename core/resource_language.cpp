#include "core/resource_language.h"

#include "core/localized_strings.h"
#include "format/style_sheet.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

// Texts only: the host names a file, and nothing in it may run in our process.
constexpr DWORD kResourceOnly = LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE;

void ReleaseStringModule(CEditorInstance* instance) {
  if (instance->string_module != nullptr && instance->language_code != kCallbackLanguageCode) {
    FreeLibrary(static_cast<HMODULE>(instance->string_module));
  }
  instance->string_module = nullptr;
}

}  // namespace

LRESULT SetResourceLanguage(HWND window, CEditorInstance* instance, WPARAM code, LPARAM module_or_callback) {
  const auto language = static_cast<uint16_t>(code);
  HANDLE source = reinterpret_cast<HANDLE>(module_or_callback);
  if (language != kCallbackLanguageCode && module_or_callback != 0) {
    source = LoadLibraryExW(reinterpret_cast<const WCHAR*>(module_or_callback), nullptr, kResourceOnly);
    if (source == nullptr) return 0;
  }
  ReleaseStringModule(instance);
  instance->language_code = language;
  instance->string_module = source;
  RebuildDefaultStyle(window, instance);  // the default character style's name follows the language
  return 0;
}

}  // namespace qd
