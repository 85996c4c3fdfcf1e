// Tab and Enter typed in a table cell: Tab selects the next cell (Shift+Tab the previous),
// skipping covered cells and crossing into the next or previous part; Tab in the last cell
// asks for a new row, Enter at the very start of the document for a split above the table.
// Both requests are posted, so they run as messages of their own (and are recorded so).
#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/table_parts.h"
#include "tables/typing_table_services.h"

namespace qd {
namespace {

constexpr uint16_t kShift = 4;
constexpr uint16_t kCtrl = 8;

struct FoundCell {
  CTextBlock* block = nullptr;
  int index = 0;
};

bool Covered(const CTextBlock* block, int index) {
  return (block->cells[static_cast<uint32_t>(index - 1)].merge_flags & (kCoveredFromLeft | kCoveredFromAbove)) != 0;
}

int NextUncovered(const CTextBlock* block, int index) {
  for (int i = BlockNextCellOfTable(block, index, 1); i != 0; i = BlockNextCellOfTable(block, i, 1)) {
    if (!Covered(block, i)) return i;
  }
  return 0;
}

int PrevUncovered(const CTextBlock* block, int index) {
  for (int i = PrevCellOfTable(block->cells.data(), index, 1); i != 0; i = PrevCellOfTable(block->cells.data(), i, 1)) {
    if (!Covered(block, i)) return i;
  }
  return 0;
}

// The cell Tab starts from: the caret's, or with a selection over several cells the parent
// of the first selected one.
int CurrentCell(const CEditorInstance* instance, const CTextBlock* block) {
  const int caret_cell = GetCellAtPos(instance->caret.offset, block);
  if (instance->caret.offset == instance->anchor.offset) return caret_cell;
  const int anchor_cell = GetCellAtPos(instance->anchor.offset, block);
  if (anchor_cell == caret_cell) return caret_cell;
  const int first = instance->caret.offset < instance->anchor.offset ? caret_cell : anchor_cell;
  const int parent = first != 0 ? FindParentCell(block->cells.data(), first) : 0;
  return parent != 0 ? parent : first;
}

void SelectCell(HWND window, CEditorInstance* instance, const FoundCell& found, bool backwards) {
  const CellRecord& cell = found.block->cells[static_cast<uint32_t>(found.index - 1)];
  const int32_t start = PositionInDocument(instance, found.block, cell.first - 1);
  const bool shares_end =
      FindNestedCellSharingEnd(found.block->cells.data(), found.index, found.block->cell_count()) != 0;
  const int32_t end = PositionInDocument(instance, found.block, shares_end ? cell.last : cell.last - 1);
  CollapseSelectionToCaret(window, instance, nullptr);
  if (backwards) {
    (void)SetSelectionRange(window, instance, end, start);
  } else {
    (void)SetSelectionRange(window, instance, start, end);
  }
}

}  // namespace

uint32_t HandleTableNavKey(HWND window, CEditorInstance* instance, const WCHAR* typed, uint16_t modifiers) {
  CTextBlock* block = instance->caret.block;
  if (block == nullptr || GetTableHandleAtPos(block, instance->caret.offset, 1) == 0 || (modifiers & kCtrl) != 0) {
    return 0;
  }
  if (typed[0] == 10) {
    if (block != instance->first_block || instance->caret.offset != 0) return 0;
    (void)PostMessageW(window, QDM_SPLITTABLE, 1, 0);
    return 1;
  }
  if (typed[0] != 9 || instance->anchor.block != block) return 0;
  const int current = CurrentCell(instance, block);
  if (current == 0) return 0;
  const int16_t handle = block->cells[static_cast<uint32_t>(current - 1)].table_handle;
  const bool backwards = (modifiers & kShift) != 0;
  FoundCell found;
  if (!backwards) {
    found = {block, NextUncovered(block, current)};
    if (found.index == 0) {
      if (NextPartOfTable(block, handle) == 0) {
        (void)PostMessageW(window, QDM_INSERTTABLEROWS, 2, 1);
        return 1;
      }
      found = {block->next, 1};
    }
  } else {
    found = {block, PrevUncovered(block, current)};
    if (found.index == 0 && PrevPartOfTable(block, handle) != 0) {
      CTextBlock* prev = block->prev;
      const int outer = FindOutermostCell(prev->cells.data(), prev->cell_count());
      const int last = LastCellOfTableInRange(prev->cells.data(), outer, prev->cell_count());
      found = {prev, Covered(prev, last) ? PrevUncovered(prev, last) : last};
    }
  }
  if (found.index == 0) {
    BeepForRefusal(instance);
    return 1;
  }
  SelectCell(window, instance, found, backwards);
  return 1;
}

}  // namespace qd
