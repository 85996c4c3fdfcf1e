// The calls the cell format messages make into the formula module. The module bridge is not
// built yet: each call answers as it does when the module is missing (validation refuses
// with 9, no conversion), and relinking the formulas of a table changes nothing.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CTextBlock;

constexpr uint32_t kFormulaModuleMissing = 9;

// 0 valid, else the module's code; *position the 0-based position of the error.
uint32_t CallValidateFormula(const WCHAR* formula, int notation, int32_t* position);
uint32_t CallValidateNumberFormat(const WCHAR* format, int32_t* position);
// Relinks the formulas of the table range from block to block (a seam for now).
void RebuildFormulaLinks(CTextBlock* first, CTextBlock* last);

}  // namespace qd
