// The calls into the formula module, each through the window's module slot: the module is
// loaded into the slot on first use; while it or the entry point is missing each call answers
// as a missing module does (validation refuses with 9, no lists) and loading is tried again
// at the next call. Relinking the formulas of a table is still a seam.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct SelectionRange;
struct TableReferenceChange;

constexpr uint32_t kFormulaModuleMissing = 9;
constexpr uint32_t kFormulaStatusBits = 0x740;  // a module status reported as an error code

// 0 valid, else the module's code; *position the 0-based position of the error. Notation 0
// A1, 1 R1C1.
uint32_t CallValidateFormula(CEditorInstance* instance, const WCHAR* formula, int notation, int32_t* position);
uint32_t CallValidateNumberFormat(CEditorInstance* instance, const WCHAR* format, int32_t* position);
// The module's lists (global memory the caller frees), or null.
HGLOBAL CallGetSupportedFormulaFunctions(CEditorInstance* instance);
HGLOBAL CallGetSupportedNumberFormats(CEditorInstance* instance);
// Relinks the formulas of the range (widened to whole tables; null: the document), with the
// references first moved over a structure change (a seam for now).
void RebuildFormulaLinks(CEditorInstance* instance, const SelectionRange* range, const TableReferenceChange* change);

}  // namespace qd
