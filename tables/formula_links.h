// Formula links: each formula cell keeps the module's list of the cells it reads, and each of
// those cells the numbers of the formula cells that read it. Links exist only while formulas
// are on; they are rebuilt over whole tables after every change that can move cells.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CellRecord;
struct CTextBlock;
struct SelectionRange;
struct TableReferenceChange;

// Second behaviour word: formulas linked, and formulas in A1 notation at the interface.
constexpr uint32_t kSecondFormulasOn = 0x80;
constexpr uint32_t kSecondA1Notation = 0x10000;
constexpr uint32_t kStyleHasFormulaCells = 0x1000000;
constexpr uint32_t kStyleRecalcRunning = 0x20000000;
constexpr uint8_t kFormulaNeedsTotalRows = 0x1;

// Relinks the formulas of the range (widened to whole tables; null: the document), moving
// their references over the change first; with queue the formula cells and what reads them
// wait for recalculation. Nothing while the recalculation runs or formulas are off.
void RebuildFormulaLinks(CEditorInstance* instance, const SelectionRange* range, bool queue,
                         const TableReferenceChange* change);
void RebuildFormulaLinksInRange(CEditorInstance* instance, int32_t start, int32_t end, bool queue,
                                const TableReferenceChange* change);
// Drops the links, input lists and statuses of the range's cells (null: the document).
void ResetFormulaLinks(CEditorInstance* instance, const SelectionRange* range);
// Appends the number to the cell's dependents unless listed; false when memory runs out.
bool AddDependent(CellRecord* cell, int32_t number);
// The cell of the whole-table number, from the table's first part; 0 when missing.
int FindTableCellByNumber(CTextBlock** block, int16_t* handle, int32_t number);

}  // namespace qd
