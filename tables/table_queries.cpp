/*
 * Answers questions about tables for a selection, a table id or a span of document positions.
 * Whole-table ranges come from GetTableRange, which joins the first cell of the first part to the
 * last cell of the last part, and GetTablePosRange and WidenToTable turn its result into document
 * positions. The two index queries walk a collected list and free it, and the width query walks
 * the selection block by block.
 */
#include "tables/table_queries.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "qdwin/kernel.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/table_announcements.h"
#include "tables/cell_format.h"
#include "tables/cell_navigation.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"

namespace qd {

bool GetSelectionTableCells(const CEditorInstance* instance, SelectionRange* range, uint32_t* table) {
  SelectionRange r{};
  (void)GetOrderedSelection(instance, &r, 0);
  if (r.block_a == nullptr) return false;
  if (r.block_a == r.block_b && r.offset_a == r.offset_b) {
    const auto cell = static_cast<uint16_t>(GetCellAtPos(r.offset_a, r.block_a));
    r.cell_a = r.cell_b = cell;
  } else if (r.cell_a == 0 && r.cell_b == 0) {
    // A text selection carries no marks: its ends name the cells they lie in.
    r.cell_a = static_cast<uint16_t>(GetCellAtPos(r.offset_a, r.block_a));
    // The end offset is exclusive, so the last selected character decides the cell: a selection
    // from 4 to 9 looks up 8.
    r.cell_b = static_cast<uint16_t>(GetCellAtPos(r.offset_b > 0 ? r.offset_b - 1 : 0, r.block_b));
  }
  // The range is handed out even when the answer is false because an end lies outside cells;
  // without a block neither output is written.
  if (range != nullptr) *range = r;
  if (table != nullptr) {
    *table = 0;
    if (r.cell_a != 0) {
      CTextBlock* block = r.block_a;
      int16_t handle = block->cells[r.cell_a - 1u].table_handle;
      GoToFirstPart(&block, &handle);
      *table = TableAnswer(handle);
    }
  }
  return r.cell_a != 0 && r.cell_b != 0;
}

bool GetTableRange(CTextBlock* block, int16_t handle, SelectionRange* range) {
  CTextBlock* first_block = block;
  int16_t first_handle = handle;
  const int first = FindCellByRowColumn(&first_block, &first_handle, 1, 1);
  if (first == 0) return false;
  CTextBlock* last_block = first_block;
  const int last = FindTableLastCell(&last_block, first_handle);
  if (last == 0) return false;
  *range = SelectionRange{};
  range->block_a = first_block;
  // Cell bounds are 1-based and inclusive, range offsets 0-based with an exclusive end: cells
  // running from 12 to 40 give 11 to 40.
  range->offset_a = static_cast<uint16_t>(first_block->cells[first - 1u].first - 1);
  range->block_b = last_block;
  range->offset_b = last_block->cells[last - 1u].last;
  return true;
}

bool GetTablePosRange(const CEditorInstance* instance, uint32_t table_id, int32_t* start, int32_t* end) {
  int16_t handle = 0;
  CTextBlock* block = FindTableById(instance, table_id, &handle);
  SelectionRange range{};
  if (block == nullptr || !GetTableRange(block, handle, &range)) return false;
  *start = PositionInDocument(instance, range.block_a, range.offset_a);
  *end = PositionInDocument(instance, range.block_b, range.offset_b);
  return true;
}

int GetTableIndexById(const CEditorInstance* instance, uint32_t table_id) {
  int16_t handle = 0;
  if (FindTableById(instance, table_id, &handle) == nullptr) return 0;
  HGLOBAL list = CollectTableIds(instance);
  if (list == nullptr) return 0;
  int index = 0;
  // The handle is used as the address itself, which holds for fixed global memory only.
  const auto* pairs = reinterpret_cast<const uint16_t*>(list);
  // The list holds pairs of 16-bit values, the part's handle first, and ends at a pair of two
  // zeros.
  for (int i = 1; pairs[0] != 0 || pairs[1] != 0; pairs += 2, ++i) {
    if (static_cast<int16_t>(pairs[0]) == handle) {
      index = i;
      break;
    }
  }
  GlobalFree(list);
  return index;
}

uint32_t GetTableIdByIndex(const CEditorInstance* instance, int index) {
  HGLOBAL list = CollectTableIds(instance);
  if (list == nullptr || index < 1) {
    if (list != nullptr) GlobalFree(list);
    return 0;
  }
  uint32_t id = 0;
  const auto* pairs = reinterpret_cast<const uint16_t*>(list);
  for (int i = 1; pairs[0] != 0 || pairs[1] != 0; pairs += 2, ++i) {
    if (i == index) {
      id = PublicHandle(static_cast<int16_t>(pairs[0]));
      break;
    }
  }
  GlobalFree(list);
  return id;
}

// The table is looked up at low alone; min and max can only widen the span, so a high beyond the
// table stays.
void WidenToTable(const CEditorInstance* instance, int32_t* low, int32_t* high) {
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, *low, &offset);
  if (block == nullptr) return;
  const int cell = GetCellAtPos(offset, block);
  SelectionRange range{};
  if (cell == 0 || !GetTableRange(block, block->cells[cell - 1u].table_handle, &range)) return;
  *low = std::min(*low, PositionInDocument(instance, range.block_a, range.offset_a));
  *high = std::max(*high, PositionInDocument(instance, range.block_b, range.offset_b));
}

int32_t GetMinSelectedCellWidth(const CEditorInstance* instance) {
  SelectionRange r{};
  (void)GetOrderedSelection(instance, &r, 0);
  int32_t smallest = 0;
  // Tells "no cell yet" from a smallest width that happens to be 0.
  bool seen = false;
  for (CTextBlock* block = r.block_a; block != nullptr; block = block->next) {
    const int from = block == r.block_a ? r.offset_a : 0;
    const int to = block == r.block_b ? r.offset_b : block->length;
    const CellRecord* cells = block->cells.data();
    const int count = block->cell_count();
    if (count > 0) {
      int first = 0;
      int last = 0;
      if (from == to) {
        first = last = FindCellAtPos(from, cells, count);
      } else {
        // The range goes in 1-based and inclusive, so offsets 4 to 9 ask for 5 to 9. The answer
        // packs the first index in the low word and the last in the high word: 0x00050003 means
        // cells 3 to 5.
        const uint32_t found = FindCellsInRange(cells, from + 1, to, count);
        first = static_cast<int>(found & 0xFFFF);
        last = static_cast<int>(found >> 16);
      }
      // A first of 0 means no cell was found in this block.
      for (int i = first; i != 0 && i <= last; ++i) {
        CellFormat format{};
        if (!GetCellFormat(cells[i - 1].format_id, &format)) continue;
        const int32_t width = cells[i - 1].width - HorizontalFrame(format);
        if (!seen || width < smallest) smallest = width;
        seen = true;
      }
    }
    if (block == r.block_b) break;
  }
  return smallest;
}

}  // namespace qd
