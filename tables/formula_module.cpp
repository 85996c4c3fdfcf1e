/*
 * Builds the full path of the formula module beside the component and loads it from there,
 * answering null when any step fails.
 */
#include "tables/formula_module.h"

#include "core/file_names.h"
#include "core/module_state.h"
#include "core/wide_text.h"
#include "qdwin/kernel.h"

namespace qd {

HMODULE LoadFormulaModule() {
  constexpr int kCapacity = MAX_PATH;
  constexpr const WCHAR* kName = u"qd34_xlx.dll";
  WCHAR path[kCapacity] = {};
  if (!GetModuleDirectory(GetModuleInstance(), path, kCapacity)) return nullptr;
  // An equal sum is refused too, because the closing zero needs an element.
  if (GetWideTextLength(path) + GetWideTextLength(kName) >= kCapacity) return nullptr;
  AppendWideText(path, kName);
  return LoadLibraryW(path);
}

}  // namespace qd
