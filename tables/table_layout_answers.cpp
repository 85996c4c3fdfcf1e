/*
 * Answers two questions from lines that layout has already placed, and starts no layout itself, so
 * the lines must be current. One answer takes a document line, finds its block and walks the
 * neighbouring lines by their flags, stopping at the block's edges; row and column come from the
 * cell records instead. The other starts at the selection, goes back to the table's first part and
 * follows the chain of parts forward, gathering line tops into one global memory block.
 */
#include "tables/table_layout_answers.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "edit/selection.h"
#include "edit/selection_ends.h"
#include "layout/line_entry.h"
#include "qdwin/kernel.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/part_grid.h"
#include "tables/table_parts.h"
#include "tables/table_queries.h"
#include "tables/table_store.h"

namespace qd {
namespace {

constexpr uint32_t kLineInTable = 0x1;
constexpr uint32_t kLineFirstOfCell = 0x10;
constexpr uint32_t kLineFirstOfRow = 0x40;
constexpr uint32_t kLineFirstOfTable = 0x1000;

#pragma pack(push, 1)
// The caller's record, packed so that table_bits sits at offset 2 and the two line arrays at 8 and
// 20. The request byte at offset 6 is input, so the clearing below steps over it.
struct LineTableInfo {
  uint16_t unused;
  uint32_t table_bits;
  uint8_t request;
  uint8_t unused2;
  int32_t first_lines[3];  // cell, row, table
  int32_t last_lines[3];
  int16_t row;
  int16_t column;
  int16_t table_id;
};
#pragma pack(pop)
static_assert(sizeof(LineTableInfo) == 38 && offsetof(LineTableInfo, first_lines) == 8 &&
              offsetof(LineTableInfo, row) == 32);

uint32_t Bits(const CTextBlock* block, int32_t line) { return block->Line(static_cast<uint32_t>(line)).cell_flags; }

}  // namespace

LRESULT GetLineTableInfo(const CEditorInstance* instance, int32_t line, LPARAM lparam) {
  auto* info = reinterpret_cast<LineTableInfo*>(lparam);
  if (info == nullptr || line < 0) return 0;
  int32_t local = line + 1;
  const CTextBlock* block = FindBlockOfLine(instance, &local);
  if (block == nullptr || local < 1 || local > block->line_count) return 0;
  const uint8_t request = info->request;
  std::memset(reinterpret_cast<uint8_t*>(info) + 2, 0, 4);
  std::memset(reinterpret_cast<uint8_t*>(info) + 8, 0, sizeof(LineTableInfo) - 8);
  const uint32_t bits = Bits(block, local);
  info->table_bits = bits;
  const int32_t base = line - local;  // document line = base + block line
  const int32_t count = block->line_count;
  if (request & 1) {
    static constexpr uint32_t kFirst[3] = {kLineFirstOfCell, kLineFirstOfRow, kLineFirstOfTable};
    for (int k = 0; k < 3; ++k) {
      int32_t at = local;
      while (at > 1 && (Bits(block, at) & kLineInTable) != 0 && (Bits(block, at) & kFirst[k]) == 0) --at;
      info->first_lines[k] = base + at;
    }
  }
  if (request & 2) {
    static constexpr uint32_t kFirst[2] = {kLineFirstOfCell, kLineFirstOfRow};
    for (int k = 0; k < 2; ++k) {
      int32_t at = local + 1;
      while (at <= count && (Bits(block, at) & kLineInTable) != 0 && (Bits(block, at) & kFirst[k]) == 0) ++at;
      info->last_lines[k] = base + std::max(local, at - 1);
    }
    // The table's end is found without a start bit: it is the last line of the unbroken run of
    // table lines in this block.
    int32_t at = local;
    if ((bits & kLineInTable) != 0) {
      while (at < count && (Bits(block, at + 1) & kLineInTable) != 0) ++at;
    }
    info->last_lines[2] = base + at;
  }
  if ((request & 4) && (bits & kLineInTable) != 0) {
    const int cell = GetCellAtPos(block->Line(static_cast<uint32_t>(local)).first_char, block);
    CellPosition at{};
    if (cell != 0 && GetCellPosition(block, cell, &at)) {
      info->row = static_cast<int16_t>(at.row);
      info->column = static_cast<int16_t>(at.column);
      // The user id wins over the public handle; row, column and id stay 0 when no cell is found.
      const int16_t user_id = GetTableUserId(at.table_handle);
      info->table_id = static_cast<int16_t>(user_id != 0 ? user_id : PublicHandle(at.table_handle));
    }
  }
  return 1;
}

LRESULT GetTableRowPositions(const CEditorInstance* instance, int page_column) {
  SelectionRange range{};
  if (!GetSelectionTableCells(instance, &range, nullptr)) return 0;
  CTextBlock* block = range.block_a;
  int16_t handle = block->cells[range.cell_a - 1u].table_handle;
  GoToFirstPart(&block, &handle);
  std::vector<int32_t> tops;
  int32_t bottom = 0;
  const int16_t first_handle = handle;
  for (; handle != 0; block = block->next) {
    PartGrid grid;
    if (!BuildPartGrid(block, handle, &grid)) return 0;
    const int32_t block_top = BlockTop(instance, block);
    for (int r = 1; r <= grid.rows; ++r) {
      const CellRecord& first = block->cells[static_cast<uint32_t>(grid.At(r, 1) - 1)];
      // Cell positions count from 1 and offsets from 0, hence the - 1.
      const int32_t line = LineOfOffset(block, first.first - 1);
      tops.push_back(block_top + block->Line(static_cast<uint32_t>(line)).top);
      if (r == grid.rows) {
        // The lowest line of the row's cells, down to the end mark of its last cell.
        const CellRecord& last = block->cells[static_cast<uint32_t>(grid.At(r, grid.columns) - 1)];
        const int32_t end_line = LineOfOffset(block, std::max(0, last.last - 1));
        bottom = 0;
        for (int32_t l = line; l <= end_line && l <= block->line_count; ++l) {
          const LineEntry& e = block->Line(static_cast<uint32_t>(l));
          // A nonzero page_column leaves lines in other columns out of the bottom, but the row
          // tops are not filtered.
          if (page_column != 0 && e.column != page_column) continue;
          bottom = std::max(bottom, block_top + e.top + e.height);
        }
      }
    }
    // The next part must be looked up while block is still this part's block; the loop header
    // advances it afterwards.
    handle = NextPartOfTable(block, handle);
  }
  const size_t rows = tops.size();
  HGLOBAL result = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 10 + 4 * rows);
  if (result == nullptr) return 0;
  auto* bytes = static_cast<uint8_t*>(GlobalLock(result));
  if (bytes == nullptr) {
    GlobalFree(result);
    return 0;
  }
  const auto count = static_cast<int32_t>(rows);
  const uint16_t public_handle = PublicHandle(first_handle);
  std::memcpy(bytes, &count, 4);
  std::memcpy(bytes + 4, &public_handle, 2);
  // The tops start at offset 6, which is not 4-byte aligned, so they are copied as bytes. Three
  // rows make 22 bytes, with the bottom at offset 18.
  std::memcpy(bytes + 6, tops.data(), 4 * rows);
  std::memcpy(bytes + 6 + 4 * rows, &bottom, 4);
  GlobalUnlock(result);
  // The block is returned unlocked and is not freed here, so whoever receives the answer owns it.
  return reinterpret_cast<LRESULT>(result);
}

}  // namespace qd
