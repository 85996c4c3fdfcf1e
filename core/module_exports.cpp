// The small exported functions of the module: its version and the document part names that
// the formula module reports.
#include "qd34.h"
#include "qdwin/kernel.h"
#include "tables/formula_module.h"

namespace qd {
namespace {

constexpr int kVersion = 3405;

// Length in characters of a name list up to and including its closing empty name; -1 when
// the list does not end within `limit` characters.
SSIZE_T NameListLength(const WCHAR* list, SIZE_T limit) {
  SIZE_T i = 0;
  while (i < limit) {
    if (list[i] == 0) return static_cast<SSIZE_T>(i + 1);  // the empty name closes the list
    while (i < limit && list[i] != 0) ++i;
    ++i;  // past the name's terminator
  }
  return -1;
}

// Copies the module's list into a fixed block the caller owns, so that nothing handed out
// points into a module that is about to be unloaded. A list in a fixed global block is
// freed here, as the other callers of the module do.
WCHAR* CopyNameList(const WCHAR* list) {
  if (!list) return nullptr;
  HGLOBAL owner = GlobalHandle(list);
  bool owned_block = owner == static_cast<HGLOBAL>(const_cast<WCHAR*>(list));
  SIZE_T limit = owned_block ? GlobalSize(owner) / sizeof(WCHAR) : static_cast<SIZE_T>(1) << 24;
  SSIZE_T length = NameListLength(list, limit);
  WCHAR* copy = nullptr;
  if (length > 0) {
    copy = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED, static_cast<SIZE_T>(length) * sizeof(WCHAR)));
    if (copy) {
      for (SSIZE_T i = 0; i < length; ++i) copy[i] = list[i];
    }
  }
  if (owned_block) GlobalFree(owner);
  return copy;
}

}  // namespace
}  // namespace qd

QD_EXPORT int QDGetVersion(void) { return qd::kVersion; }

QD_EXPORT WCHAR* QDGetDocumentPartNames(ULONG_PTR a, ULONG_PTR b, ULONG_PTR c) {
  HMODULE module = qd::LoadFormulaModule();
  if (!module) return nullptr;
  WCHAR* names = nullptr;
  auto entry = reinterpret_cast<qd::GetDocumentPartNamesProc>(GetProcAddress(module, "GetDocumentPartNames"));
  if (entry) names = qd::CopyNameList(entry(nullptr, a, b, c));
  FreeLibrary(module);
  return names;
}
