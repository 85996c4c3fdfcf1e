/*
 * Reaches the formula module's exports through a slot and a loaded flag that the caller supplies,
 * with no editor instance involved. One template fills an empty slot and looks up the export by
 * name; each function then forwards its arguments, or gives a fixed answer when there is no entry
 * point.
 */
#include "tables/formula_module_calls.h"

#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "tables/formula_bridge.h"
#include "tables/formula_module.h"

namespace qd {
namespace {

using ValidateFormulaProc = uint16_t (*)(const WCHAR* formula, int32_t* position, int16_t notation);
using ValidateNumberFormatProc = uint16_t (*)(const WCHAR* format, int32_t* position);
using ListProc = HGLOBAL (*)();
using ConvertFormulaProc = uint16_t (*)(const WCHAR* formula, uint32_t cell, uint16_t columns, int16_t to,
                                        BSTR* result);

template <typename Proc>
Proc EntryPoint(HMODULE* slot, bool* loaded, const char* name) {
  if (*slot == nullptr) {
    *slot = LoadFormulaModule();
    // The flag is only ever raised here, so the caller clears it once and can pass it through
    // several calls. A slot that was already filled leaves it alone, which tells the caller
    // whether the handle is its own to free.
    if (*slot != nullptr) *loaded = true;
  }
  if (*slot == nullptr) return nullptr;
  return reinterpret_cast<Proc>(GetProcAddress(*slot, name));
}

}  // namespace

uint32_t ValidateFormulaIn(HMODULE* slot, bool* loaded, const WCHAR* formula, int r1c1, int32_t* position) {
  *position = 0;
  const auto proc = EntryPoint<ValidateFormulaProc>(slot, loaded, "ValidateFormula");
  if (proc == nullptr) return kFormulaModuleMissing;
  return proc(formula, position, static_cast<int16_t>(r1c1));
}

uint32_t ValidateNumberFormatIn(HMODULE* slot, bool* loaded, const WCHAR* format, int32_t* position) {
  *position = 0;
  const auto proc = EntryPoint<ValidateNumberFormatProc>(slot, loaded, "ValidateNumberFormat");
  if (proc == nullptr) return kFormulaModuleMissing;
  return proc(format, position);
}

HGLOBAL FormulaFunctionsIn(HMODULE* slot, bool* loaded) {
  const auto proc = EntryPoint<ListProc>(slot, loaded, "GetSupportedFormulaFunctions");
  return proc != nullptr ? proc() : nullptr;
}

HGLOBAL NumberFormatsIn(HMODULE* slot, bool* loaded) {
  const auto proc = EntryPoint<ListProc>(slot, loaded, "GetSupportedNumberFormats");
  return proc != nullptr ? proc() : nullptr;
}

uint32_t ConvertFormulaIn(HMODULE* slot, bool* loaded, const WCHAR* formula, uint32_t cell, uint16_t columns, int to,
                          WCHAR** result) {
  *result = nullptr;
  const auto proc = EntryPoint<ConvertFormulaProc>(slot, loaded, "ConvertFormula");
  if (proc == nullptr) return kFormulaModuleMissing;
  const uint16_t status = proc(formula, cell, columns, static_cast<int16_t>(to), result);
  // Unlike CallConvertFormula, which hands back a text beside an error status, this call frees it,
  // so a non-null *result goes only with status 0.
  if (status != 0 && *result != nullptr) {
    SysFreeString(*result);  // a failed conversion's text is not ours to show
    *result = nullptr;
  }
  return status;
}

}  // namespace qd
