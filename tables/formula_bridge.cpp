#include "tables/formula_bridge.h"

namespace qd {

uint32_t CallValidateFormula(const WCHAR* /*formula*/, int /*notation*/, int32_t* position) {
  *position = 0;
  return kFormulaModuleMissing;
}

uint32_t CallValidateNumberFormat(const WCHAR* /*format*/, int32_t* position) {
  *position = 0;
  return kFormulaModuleMissing;
}

void RebuildFormulaLinks(CEditorInstance* /*instance*/, const SelectionRange* /*range*/,
                         const TableReferenceChange* /*change*/) {}

}  // namespace qd
