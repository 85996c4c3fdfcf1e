// The calls the cell format messages make into the formula module. The module bridge is not
// built yet: each call answers as it does when the module is missing (validation refuses
// with 9, no conversion), and relinking the formulas of a table changes nothing.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct SelectionRange;
struct TableReferenceChange;

constexpr uint32_t kFormulaModuleMissing = 9;

// 0 valid, else the module's code; *position the 0-based position of the error.
uint32_t CallValidateFormula(const WCHAR* formula, int notation, int32_t* position);
uint32_t CallValidateNumberFormat(const WCHAR* format, int32_t* position);
// Relinks the formulas of the range (widened to whole tables; null: the document), with the
// references first moved over a structure change (a seam for now).
void RebuildFormulaLinks(CEditorInstance* instance, const SelectionRange* range, const TableReferenceChange* change);

}  // namespace qd
