// Inserting a column left or right of the caret's column in every part of the table: one
// new end mark per row for an uncovered new cell, a placeholder for a covered one.
#include <utility>
#include <vector>

#include "core/editor_instance.h"
#include "core/message_box.h"
#include "edit/edit_positions.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "format/section_geometry.h"
#include "store/char_runs.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/cell_format.h"
#include "tables/part_grid.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourNoMessageBoxes = 0x10;
constexpr uint16_t kTableTooLargeMessage = 109;
// The size test uses >=, so a part's grid ends at 65535 cells at most: five columns after the
// insertion pass with 13107 rows (65535) and are refused with 13108 (65540).
constexpr int kMaxCells = 65536;

CellRecord& At(CTextBlock* block, int index) { return block->cells[static_cast<uint32_t>(index - 1)]; }

// The right edge a table may reach: its enclosing cell's, else the text column's.
int32_t RightLimit(const CEditorInstance* instance, CTextBlock* block, int cell) {
  // Cell x values count from the text column's left edge at any nesting depth, so the parent's
  // right edge and the column's width can both be compared with a cell's x + width.
  const int parent = FindParentCell(block->cells.data(), cell);
  if (parent != 0) return At(block, parent).x + At(block, parent).width;
  SectionGeometry g{};
  const int offset = At(block, cell).first - 1;
  if (GetSectionGeometry(instance, block, offset, 0, kGeometryHorizontal, LineOfOffset(block, offset), 0, &g) != kOk) {
    // Without a geometry there is no limit: nothing exceeds 0x7FFFFFFF, so the caller's width test
    // lets the insertion through.
    return 0x7FFFFFFF;
  }
  return g.column_right - g.column_left;
}

// Moves the cells of the row from `from` to the row's end (nested ones included) by dx.
void MoveRowRest(CTextBlock* block, const PartGrid& grid, int row, int from, int32_t dx) {
  const int last = grid.At(row, grid.columns);
  // The last column's cell may enclose a nested table whose records follow it; they move too. When
  // `from` lies past this end, as for a column added right of the last one, nothing moves.
  const int end = last + CountNestedCells(block->cells.data(), last, block->cell_count());
  for (int i = from; i <= end; ++i) At(block, i).x += dx;
}

// Gives each row of one part a new cell beside `column`, described like the row's cell there but
// with its own x, width and merge flags. The end mark goes into the text first and the record
// follows, because the record's first and last are positions after that insertion.
ErrorCode InsertColumnInPart(CEditorInstance* instance, CTextBlock* block, int16_t handle, int column, bool right) {
  PartGrid grid;
  if (!BuildPartGrid(block, handle, &grid)) return kNoTableCell;
  // Tested before the first change, so a refusal leaves the part as it was. A row adds at most one
  // character, which makes the row count an upper bound for the text's growth.
  if (block->length + grid.rows > static_cast<int>(kMaxBlockLength) || grid.rows * (grid.columns + 1) >= kMaxCells) {
    return QDERR_TABLE_TOO_LARGE;
  }
  const int depth = GetCellNestingDepth(grid.At(1, column), block->cells.data());
  // Last row first: the rows above keep their positions and indexes meanwhile.
  for (int r = grid.rows; r >= 1; --r) {
    const int source = grid.At(r, column);
    CellDescription d{};
    if (!GetCellDescription(block, source, 0, &d, 0)) return kColumnDescription;
    // A merge owner's width spans the whole merge, so the width of the source's own column is
    // asked for instead of reading the field.
    const int32_t width = GetOwnColumnWidth(block->cells.data(), source, grid.columns, block->cell_count());
    const uint16_t flags = At(block, source).merge_flags;
    // A vertical merge continues into the new cell. A horizontal one does so only when the new
    // cell falls inside it: with columns 2 and 3 merged, inserting right of 2 gives
    // kCoveredFromLeft | kMergedRight, while inserting right of 3 gives neither.
    uint16_t merge = flags & kCoveredFromAbove;
    if (right) merge |= (flags & kMergedRight) != 0 ? kCoveredFromLeft | kMergedRight : 0;
    else merge |= (flags & kCoveredFromLeft) != 0 ? kCoveredFromLeft | kMergedRight : 0;
    d.merge_flags = merge;
    d.width = width;
    const bool covered = (merge & (kCoveredFromLeft | kCoveredFromAbove)) != 0;
    const int after_source = source + CountNestedCells(block->cells.data(), source, block->cell_count()) + 1;
    int first = 0;
    int last = 0;
    int place = 0;
    if (right) {
      d.x = At(block, source).x + width;
      MoveRowRest(block, grid, r, after_source, width);
      if (covered) {
        last = At(block, source).last;
        first = last + 1;
      } else {
        // The source's mark goes to the new cell; a new one ends the source (or its owner).
        int owner = source;
        // An uncovered new cell can still follow the last column of a horizontal merge. That
        // source is a placeholder, so the walk goes left to the cell that holds the text and the
        // mark.
        int c = column;
        while (c > 1 && (At(block, owner).merge_flags & kCoveredFromLeft) != 0) {
          owner = grid.At(r, --c);
        }
        // With an owner at 5..9, the new mark goes in at offset 8 and becomes character 9, while
        // the old mark moves to 10. The owner is set back to 5..9, placeholders of its merge to
        // first 10 and last 9, and the new cell becomes 10..10.
        const int mark = At(block, owner).last;
        const WCHAR paragraph = 10;
        const ErrorCode rc = InsertDeleteText(instance, block, mark - 1, 1, &paragraph, true, 0);
        if (rc != kOk) return rc;
        for (int i = owner; i <= source; ++i) {
          CellRecord& cell = At(block, i);
          if (cell.last != mark + 1) continue;
          cell.last = static_cast<uint16_t>(mark);
          if (i != owner) cell.first = static_cast<uint16_t>(mark + 1);
        }
        first = last = mark + 1;
      }
      place = after_source;
    } else {
      // The new cell takes the source's x, which has to be read before the source itself moves
      // right with the rest of the row.
      d.x = At(block, source).x;
      MoveRowRest(block, grid, r, source, width);
      if (covered) {
        first = At(block, source).first;
        last = first - 1;
      } else {
        const int p = At(block, source).first - 1;
        const WCHAR paragraph = 10;
        const ErrorCode rc = InsertDeleteText(instance, block, p, 1, &paragraph, true, 0);
        if (rc != kOk) return rc;
        // With a source starting at character 12, the new mark becomes 12 and the source must
        // start at 13. Nested cells starting at the same character are corrected with it; an
        // enclosing cell comes earlier in the array and keeps its first, so it still contains the
        // new cell.
        for (int i = source; i < after_source; ++i) {
          if (At(block, i).first == p + 1) At(block, i).first = static_cast<uint16_t>(p + 2);
        }
        first = last = p + 1;
      }
      place = source;
    }
    // The merge has gained a column, so its owner in this row widens by the same amount. A cell
    // covered from above as well changes no owner's width.
    if ((merge & (kCoveredFromLeft | kCoveredFromAbove)) == kCoveredFromLeft) {
      int c = right ? column : column - 1;
      int owner = right ? source : grid.At(r, c);
      while (c > 1 && (At(block, owner).merge_flags & kCoveredFromLeft) != 0) owner = grid.At(r, --c);
      At(block, owner).width += width;
    }
    int index = place;
    const ErrorCode rc =
        InsertCellRecord(block, first, last, 0, handle, d, depth, false, nullptr, nullptr, nullptr, &index);
    if (rc != kOk) return rc;
  }
  MergeEqualRuns(block);
  TableInfo info{};
  if (GetTableRecord(handle, &info)) {
    info.columns = static_cast<uint16_t>(info.columns + 1);
    (void)SetTableRecord(handle, info);
  }
  return kOk;
}

}  // namespace

// Side 2 inserts to the right, other values to the left. *error is set only when a part fails; the
// other refusals return false and leave it alone.
bool InsertTableColumn(HWND window, CEditorInstance* instance, int side, ErrorCode* error) {
  if (!IsSelectionEmpty(instance) || !HostAllowsTableChange(window, instance)) return false;
  CTextBlock* block = instance->caret.block;
  const int caret_cell = GetCellAtPos(instance->caret.offset, block);
  CellPosition at{};
  if (caret_cell == 0 || !GetCellPosition(block, caret_cell, &at)) return false;
  const bool right = side == 2;
  const int32_t width = GetOwnColumnWidth(block->cells.data(), caret_cell, at.columns, block->cell_count());
  const int32_t limit = RightLimit(instance, block, caret_cell);
  for (int i = 1; i <= block->cell_count(); ++i) {
    const CellRecord& cell = At(block, i);
    // An edge exactly on the limit still fits: with a right edge at 6000 and a new width of 3000,
    // a limit of 9000 passes and 8999 is refused.
    if (cell.table_handle == at.table_handle && cell.x + cell.width + width > limit) {
      if ((instance->behaviour_options & kBehaviourNoMessageBoxes) == 0) {
        ShowMessageById(window, kTableTooLargeMessage, instance, 0, 0, nullptr);
      }
      return false;
    }
  }
  CTextBlock* first_block = block;
  int16_t handle = at.table_handle;
  GoToFirstPart(&first_block, &handle);
  // The parts are listed first: once one has another column it no longer chains to the next.
  std::vector<std::pair<CTextBlock*, int16_t>> parts;
  for (CTextBlock* b = first_block; handle != 0; b = b->next) {
    parts.emplace_back(b, handle);
    handle = NextPartOfTable(b, handle);
  }
  for (const auto& [part_block, part] : parts) {
    const ErrorCode rc = InsertColumnInPart(instance, part_block, part, at.column, right);
    if (rc != kOk) {
      *error = rc;
      return false;
    }
  }
  // The caret in the new column's cell of the first row.
  PartGrid grid;
  // The grid is built anew because the insertion shifted the cell indexes. On the left side the
  // new cell has taken over the caret's old column number.
  if (BuildPartGrid(parts[0].first, parts[0].second, &grid)) {
    const int cell = grid.At(1, right ? at.column + 1 : at.column);
    const CellRecord& c = At(parts[0].first, cell);
    SetCaretAtPosition(window, instance, nullptr,
                       PositionInDocument(instance, parts[0].first, IsPlaceholder(c) ? c.last : c.first - 1));
  }
  TableReferenceChange change;
  change.first_column = static_cast<int16_t>(right ? at.column + 1 : at.column);
  change.columns_inserted = 1;
  (void)RelayoutTable(window, instance, parts[0].first, parts[0].second, &change, 1);
  return true;
}

}  // namespace qd
