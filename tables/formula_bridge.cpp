#include "tables/formula_bridge.h"

#include "core/editor_instance.h"
#include "qdwin/kernel.h"
#include "tables/formula_module.h"

namespace qd {
namespace {

using ValidateFormulaProc = uint16_t (*)(const WCHAR* formula, int32_t* position, int16_t notation);
using ValidateNumberFormatProc = uint16_t (*)(const WCHAR* format, int32_t* position);
using ListProc = HGLOBAL (*)();

// The entry point, loading the module into the slot first; null while either is missing.
template <typename Proc>
Proc EntryPoint(HMODULE* slot, const char* name) {
  if (*slot == nullptr) *slot = LoadFormulaModule();
  if (*slot == nullptr) return nullptr;
  return reinterpret_cast<Proc>(GetProcAddress(*slot, name));
}

}  // namespace

uint32_t CallValidateFormula(CEditorInstance* instance, const WCHAR* formula, int notation, int32_t* position) {
  *position = 0;
  const auto proc = EntryPoint<ValidateFormulaProc>(&instance->formula_module, "ValidateFormula");
  if (proc == nullptr) return kFormulaModuleMissing;
  return proc(formula, position, static_cast<int16_t>(notation));
}

uint32_t CallValidateNumberFormat(CEditorInstance* instance, const WCHAR* format, int32_t* position) {
  *position = 0;
  const auto proc = EntryPoint<ValidateNumberFormatProc>(&instance->formula_module, "ValidateNumberFormat");
  if (proc == nullptr) return kFormulaModuleMissing;
  return proc(format, position);
}

HGLOBAL CallGetSupportedFormulaFunctions(CEditorInstance* instance) {
  const auto proc = EntryPoint<ListProc>(&instance->formula_module, "GetSupportedFormulaFunctions");
  return proc != nullptr ? proc() : nullptr;
}

HGLOBAL CallGetSupportedNumberFormats(CEditorInstance* instance) {
  const auto proc = EntryPoint<ListProc>(&instance->formula_module, "GetSupportedNumberFormats");
  return proc != nullptr ? proc() : nullptr;
}

void RebuildFormulaLinks(CEditorInstance* /*instance*/, const SelectionRange* /*range*/,
                         const TableReferenceChange* /*change*/) {}

}  // namespace qd
