/*
 * Each source answers with a character count, and a count of 0 is what sends a request on to the
 * core module under its unshifted id. LoadLocalizedString makes both decisions, while
 * LoadInstanceString just supplies the window's own settings. One HANDLE parameter carries either
 * a function pointer or a module handle, and only the language code tells which, so the two values
 * must stay paired through every call.
 */
#include "core/localized_strings.h"

#include <cassert>

#include "core/editor_instance.h"
#include "core/module_state.h"
#include "core/wide_text.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr UINT kGermanIdOffset = 1000;

bool IsGermanLanguageCode(uint16_t code) { return code == 41 || code == 43 || code == 49; }

// A null module ends here because LoadStringW would take it to mean the executable's own resources
// and could return an unrelated text.
int LoadFromModule(HMODULE module, UINT string_id, WCHAR* buffer, int capacity) {
  if (!module) return 0;
  int length = LoadStringW(module, string_id, buffer, capacity);
  return length > 0 ? length : 0;
}

// The host's callback fills the buffer; an empty answer falls back to the core module.
int LoadFromCallback(UINT string_id, WCHAR* buffer, int capacity, HANDLE callback) {
  // The callback's return value is ignored and the length is measured in the buffer, so a callback
  // that writes nothing must leave an empty string behind.
  for (int i = 0; i < capacity; ++i) buffer[i] = 0;
  if (callback) {
    auto text_callback = reinterpret_cast<TextCallback>(callback);
    // Capacity 256 and id 37 give 0x01000025. The id has to fit in 16 bits, or its upper bits
    // would change the capacity the host reads.
    text_callback((static_cast<UINT>(capacity) << 16) | string_id, buffer);
    buffer[capacity - 1] = 0;  // a callback that filled the whole buffer still gets a terminator
  }
  return GetWideTextLength(buffer);
}

int LoadFromLanguage(UINT string_id, WCHAR* buffer, int capacity, uint16_t language_code, HANDLE module) {
  if (module) return LoadFromModule(static_cast<HMODULE>(module), string_id, buffer, capacity);
  // The shift applies to the core module alone: id 12 becomes 1012 for code 49 and stays 12 for
  // code 44, while a host module is always asked for 12.
  UINT localized_id = IsGermanLanguageCode(language_code) ? string_id + kGermanIdOffset : string_id;
  return LoadFromModule(GetModuleInstance(), localized_id, buffer, capacity);
}

}  // namespace

int LoadLocalizedString(UINT string_id, WCHAR* buffer, int capacity, uint16_t language_code,
                        HANDLE module_or_callback) {
  assert(buffer);
  if (capacity <= 0) return 0;
  int length = language_code == kCallbackLanguageCode
                   ? LoadFromCallback(string_id, buffer, capacity, module_or_callback)
                   : LoadFromLanguage(string_id, buffer, capacity, language_code, module_or_callback);
  if (length > 0) return length;
  // LoadFromModule leaves the buffer unwritten when it has no module, so the empty result is
  // prepared first.
  buffer[0] = 0;
  return LoadFromModule(GetModuleInstance(), string_id, buffer, capacity);
}

int LoadInstanceString(const CEditorInstance* instance, UINT string_id, WCHAR* buffer, int capacity) {
  assert(instance);
  return LoadLocalizedString(string_id, buffer, capacity, instance->language_code, instance->string_module);
}

HANDLE AddModuleReference(HANDLE module, uint16_t language_code) {
  if (language_code == kCallbackLanguageCode || !module) return module;
  WCHAR path[MAX_PATH];
  DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), path, MAX_PATH);
  // A path that does not fit is cut off and reported with the full buffer size, so a length of
  // MAX_PATH must not be used for loading.
  if (length == 0 || length >= MAX_PATH) return module;
  // Resource modules are held as data only, as QDM_SETRESOURCELANGUAGE loaded them.
  HMODULE reference = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  return reference ? reference : module;
}

}  // namespace qd
