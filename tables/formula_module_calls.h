// The formula module's entry points called through a module slot of their own, as the table
// properties dialog holds it: the module is loaded into an empty slot on first use (the
// caller frees what it loaded); without the module or the entry point a validation answers
// 9, a list null and a conversion 9 without a result.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

constexpr uint16_t kFormulaSyntaxError = 11;
constexpr uint16_t kFormulaReferenceError = 18;
constexpr uint16_t kFormulaParameterError = 20;
constexpr int kConvertToA1 = 1;
constexpr int kConvertToR1C1 = 2;

// *loaded is set when this call loaded the module into the slot.
uint32_t ValidateFormulaIn(HMODULE* slot, bool* loaded, const WCHAR* formula, int r1c1, int32_t* position);
uint32_t ValidateNumberFormatIn(HMODULE* slot, bool* loaded, const WCHAR* format, int32_t* position);
HGLOBAL FormulaFunctionsIn(HMODULE* slot, bool* loaded);
HGLOBAL NumberFormatsIn(HMODULE* slot, bool* loaded);
// The module's status; on 0 *result is a new BSTR the caller frees.
uint32_t ConvertFormulaIn(HMODULE* slot, bool* loaded, const WCHAR* formula, uint32_t cell, uint16_t columns, int to,
                          WCHAR** result);

}  // namespace qd
