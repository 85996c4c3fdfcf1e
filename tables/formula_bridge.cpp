/*
 * Each call looks up one export of the formula module by name through the instance's module slot,
 * forwards its arguments and hands back what the export answered. The slot is filled by the first
 * call that finds it empty and then kept, while the export itself is looked up again on each call.
 * Results go into locals that start as null, so an export that sets nothing yields null. Statuses
 * and positions are cleared before the lookup, so a null result with status 0 can mean that the
 * module is absent.
 */
#include "tables/formula_bridge.h"

#include "core/editor_instance.h"
#include "qdwin/kernel.h"
#include "tables/formula_module.h"

namespace qd {
namespace {

using ValidateFormulaProc = uint16_t (*)(const WCHAR* formula, int32_t* position, int16_t notation);
using ValidateNumberFormatProc = uint16_t (*)(const WCHAR* format, int32_t* position);
using ListProc = HGLOBAL (*)();
using ConvertFormulaProc = uint16_t (*)(const WCHAR* formula, int32_t cell, int32_t columns, int16_t mode, WCHAR** result);
using InputCellsProc = uint16_t (*)(int32_t cell, const WCHAR* formula, int32_t columns, int32_t total_rows,
                                    HGLOBAL* list);
using ResultProc = uint16_t (*)(int32_t cell, const WCHAR* formula, const WCHAR* number_format, int32_t columns,
                                int32_t total_rows, const WCHAR* input, int32_t length, WCHAR** result);
using UpdateReferencesProc = uint16_t (*)(const WCHAR* formula, int32_t cell, int32_t columns, int32_t first,
                                          int32_t last, int32_t inserted, WCHAR** result);

// The entry point, loading the module into the slot first; null while either is missing.
template <typename Proc>
Proc EntryPoint(HMODULE* slot, const char* name) {
  if (*slot == nullptr) *slot = LoadFormulaModule();
  if (*slot == nullptr) return nullptr;
  // GetProcAddress answers null for an unknown name and the cast keeps it null, so callers test
  // one pointer for both failures. The cast checks nothing: Proc has to match the export's real
  // signature.
  return reinterpret_cast<Proc>(GetProcAddress(*slot, name));
}

}  // namespace

uint32_t CallValidateFormula(CEditorInstance* instance, const WCHAR* formula, int notation, int32_t* position) {
  *position = 0;
  const auto proc = EntryPoint<ValidateFormulaProc>(&instance->formula_module, "ValidateFormula");
  if (proc == nullptr) return kFormulaModuleMissing;
  // The 16-bit code is widened, so the module's codes share one number range with
  // kFormulaModuleMissing; a 9 from the module itself would look the same.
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

WCHAR* CallConvertFormula(CEditorInstance* instance, const WCHAR* formula, int32_t cell, int32_t columns, int16_t mode,
                          uint16_t* status) {
  // A null status is accepted here; the three calls below write through theirs without a test.
  if (status != nullptr) *status = 0;
  const auto proc = EntryPoint<ConvertFormulaProc>(&instance->formula_module, "ConvertFormula");
  if (proc == nullptr) return nullptr;
  WCHAR* result = nullptr;
  const uint16_t rc = proc(formula, cell, columns, mode, &result);
  if (status != nullptr) *status = rc;
  // The text is handed over as the export left it, even beside a nonzero status, so the caller
  // frees any non-null result whatever the status says.
  return result;
}

HGLOBAL CallGetFormulaInputCells(CEditorInstance* instance, int32_t cell, const WCHAR* formula, int32_t columns,
                                 int32_t total_rows, uint16_t* status) {
  *status = 0;
  const auto proc = EntryPoint<InputCellsProc>(&instance->formula_module, "GetFormulaInputCells");
  if (proc == nullptr) return nullptr;
  HGLOBAL list = nullptr;
  *status = proc(cell, formula, columns, total_rows, &list);
  // A list can come back together with a status. LinkFormulaCell counts on this and frees such a
  // list before it asks again with the row count.
  return list;
}

WCHAR* CallGetFormulaResult(CEditorInstance* instance, int32_t cell, const WCHAR* formula, const WCHAR* number_format,
                            int32_t columns, int32_t total_rows, const WCHAR* input, int32_t length, uint16_t* status) {
  *status = 0;
  const auto proc = EntryPoint<ResultProc>(&instance->formula_module, "GetFormulaResult");
  if (proc == nullptr) return nullptr;
  WCHAR* result = nullptr;
  *status = proc(cell, formula, number_format, columns, total_rows, input, length, &result);
  return result;
}

WCHAR* CallUpdateCellReferences(CEditorInstance* instance, const WCHAR* formula, int32_t cell, int32_t columns,
                                int32_t first, int32_t last, int32_t inserted, uint16_t* status) {
  *status = 0;
  const auto proc = EntryPoint<UpdateReferencesProc>(&instance->formula_module, "UpdateCellReferences");
  if (proc == nullptr) return nullptr;
  WCHAR* result = nullptr;
  *status = proc(formula, cell, columns, first, last, inserted, &result);
  // The moved formula is a separate string; the one passed in stays with the cell until
  // UpdateFormulaReferences has made its own copy.
  return result;
}

}  // namespace qd
