// Changes of a table's grid: rows and columns in and out, cells deleted, a table split at a
// row, cells merged and merged cells split. Each works on the text (cell-end marks) and on
// the cell records and table parts together, keeps the merge flags consistent, tells the
// formula links what moved and ends with a new layout of the table.
//
// Results follow the structure messages: operations with an error out-parameter report
// through it, the others in the high 16 bits of their result.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct CellFormat;

// Which rows or columns a change inserted or deleted; exactly one count is set. Rows count
// over the whole table.
struct TableReferenceChange {
  int32_t first_row = 0;
  int32_t rows_inserted = 0;
  int32_t rows_deleted = 0;
  int16_t first_column = 0;
  int16_t columns_inserted = 0;
  int16_t columns_deleted = 0;
};

constexpr ErrorCode kRowFormatsMemory = 7297;
constexpr ErrorCode kRowTextMemory = 7299;
constexpr ErrorCode kColumnFormatsMemory = 7302;
constexpr ErrorCode kRowDescription = 15490;
constexpr ErrorCode kColumnDescription = 15496;
constexpr ErrorCode kNoTableCell = 44167;  // QDERR_NO_TABLE_CELL
constexpr ErrorCode kSplitTooNarrow = 11;  // a merged cell too narrow to be split

// Lays the table of the part out again; formula mode 0 never relinks, 1 when the document
// holds formula cells, 2 always. 1, or 0 when the table is not found.
int RelayoutTable(HWND window, CEditorInstance* instance, CTextBlock* block, int16_t handle,
                  const TableReferenceChange* change, int formula_mode);
// The same with only the block's offsets from..to laid out again (the changed rows).
int RelayoutTableRows(HWND window, CEditorInstance* instance, CTextBlock* block, int16_t handle,
                      const TableReferenceChange* change, int formula_mode, int from, int to);
// With change tracking on, asks the host first; false when the host answered 0.
bool HostAllowsTableChange(HWND window, const CEditorInstance* instance);

uint32_t InsertTableRows(HWND window, CEditorInstance* instance, int side, int count);
bool InsertTableColumn(HWND window, CEditorInstance* instance, int side, ErrorCode* error);
uint32_t DeleteSelectedRows(HWND window, CEditorInstance* instance);
bool DeleteSelectedCells(HWND window, CEditorInstance* instance, ErrorCode* error);
bool DeleteSelectedColumns(HWND window, CEditorInstance* instance, ErrorCode* error);
// 1 (also when the caret is not alone in a cell: nothing happens then), or the error in the
// high word.
uint32_t SplitTableAtRow(HWND window, CEditorInstance* instance, int side, WCHAR character, int caret_advance);
bool MergeSelectedCells(HWND window, CEditorInstance* instance, ErrorCode* error);
bool SplitSelectedCells(HWND window, CEditorInstance* instance, ErrorCode* error);
bool CanMergeSelectedCells(const CEditorInstance* instance);
bool CanSplitSelectedCell(const CEditorInstance* instance);

// Splits the merged area the owner (1-based index) heads; *status 11 when it is too narrow.
bool SplitMergedCell(CEditorInstance* instance, CTextBlock* block, int owner, ErrorCode* status);
// Gives a placeholder an end mark of its own; 0 or an error code.
[[nodiscard]] ErrorCode RestoreCellEndMark(CEditorInstance* instance, CTextBlock* block, int placeholder);
// After table data was inserted: the cells of a part's first row covered from above become
// cells of their own (column 1 excepted); the number given an end mark.
int FixFirstRowMergeFlags(CEditorInstance* instance, CTextBlock* block);
// The width the cell needs: its nested cells' right edge (nested) or its text's, with frames
// and margins; 0 when it cannot be measured.
int32_t GetCellContentWidth(CEditorInstance* instance, const CTextBlock* block, int index, bool nested);
// The same with the frames and margins of the given format (null: none added).
int32_t GetCellContentWidthWith(CEditorInstance* instance, const CTextBlock* block, int index,
                                const CellFormat* format, bool nested);

}  // namespace qd
