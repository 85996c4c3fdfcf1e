// The calls into the formula module, each through the window's module slot: the module is
// loaded into the slot on first use; while it or the entry point is missing each call answers
// as a missing module does (validation refuses with 9, no lists, nothing converted, no input
// cells, no results) and loading is tried again at the next call.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr uint32_t kFormulaModuleMissing = 9;
constexpr uint32_t kFormulaStatusBits = 0x740;  // a module status reported as an error code

// 0 valid, else the module's code; *position the 0-based position of the error. Notation 0
// A1, 1 R1C1.
uint32_t CallValidateFormula(CEditorInstance* instance, const WCHAR* formula, int notation, int32_t* position);
uint32_t CallValidateNumberFormat(CEditorInstance* instance, const WCHAR* format, int32_t* position);
// The module's lists (global memory the caller frees), or null.
HGLOBAL CallGetSupportedFormulaFunctions(CEditorInstance* instance);
HGLOBAL CallGetSupportedNumberFormats(CEditorInstance* instance);

// Module statuses the core relies on.
constexpr uint16_t kFormulaStatusBadReference = 18;
constexpr uint16_t kFormulaStatusNoResult = 19;
constexpr uint16_t kFormulaStatusUnsupported = 8;
constexpr uint16_t kFormulaStatusNeedsTotalRows = 21;

// Conversion modes.
constexpr int16_t kConvertToInterface = 1;
constexpr int16_t kConvertToStored = 2;

// The converted formula (a BSTR the caller frees), or null; *status the module's status.
WCHAR* CallConvertFormula(CEditorInstance* instance, const WCHAR* formula, int32_t cell, int32_t columns, int16_t mode,
                          uint16_t* status);
// The cell numbers the formula reads, ended by 0 (global memory the caller frees), or null.
HGLOBAL CallGetFormulaInputCells(CEditorInstance* instance, int32_t cell, const WCHAR* formula, int32_t columns,
                                 int32_t total_rows, uint16_t* status);
// The evaluated text (a BSTR the caller frees), or null.
WCHAR* CallGetFormulaResult(CEditorInstance* instance, int32_t cell, const WCHAR* formula, const WCHAR* number_format,
                            int32_t columns, int32_t total_rows, const WCHAR* input, int32_t length, uint16_t* status);
// The formula with its references moved over inserted (flag 1) or deleted (0) cells first..last
// (a BSTR the caller frees), or null.
WCHAR* CallUpdateCellReferences(CEditorInstance* instance, const WCHAR* formula, int32_t cell, int32_t columns,
                                int32_t first, int32_t last, int32_t inserted, uint16_t* status);

}  // namespace qd
