// LoadStringW: a module's string table is the QD_STRING_TABLE_EXPORT function the resource
// compiler put into it; entries are sorted by id, so the lookup is a binary search.
#include <algorithm>

#include "qdwin/kernel.h"
#include "qdwin/resources.h"
#include "qdwin/user.h"

namespace {

const QD_STRING_RESOURCE* FindString(HINSTANCE instance, UINT id) {
  HMODULE module = instance ? instance : GetModuleHandleW(nullptr);
  if (!module) return nullptr;
  auto table_proc = reinterpret_cast<QD_STRING_TABLE_PROC>(GetProcAddress(module, QD_STRING_TABLE_EXPORT));
  if (!table_proc) return nullptr;
  UINT count = 0;
  const QD_STRING_RESOURCE* table = table_proc(&count);
  if (!table) return nullptr;
  const QD_STRING_RESOURCE* end = table + count;
  const QD_STRING_RESOURCE* found =
      std::lower_bound(table, end, id, [](const QD_STRING_RESOURCE& entry, UINT wanted) { return entry.id < wanted; });
  return found != end && found->id == id ? found : nullptr;
}

}  // namespace

QDWIN_API int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int capacity) {
  if (!buffer || capacity < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const QD_STRING_RESOURCE* entry = FindString(instance, id);
  if (!entry || entry->length == 0) {
    if (capacity > 0) buffer[0] = 0;
    else *reinterpret_cast<LPCWSTR*>(buffer) = nullptr;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (capacity == 0) {
    *reinterpret_cast<LPCWSTR*>(buffer) = entry->text;  // read-only, as on Windows
    return static_cast<int>(entry->length);
  }
  int length = static_cast<int>(std::min<UINT>(entry->length, static_cast<UINT>(capacity - 1)));
  std::copy(entry->text, entry->text + length, buffer);
  buffer[length] = 0;
  return length;
}
