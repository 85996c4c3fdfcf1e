#include "tables/typing_table_services.h"

#include "core/editor_instance.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "edit/selection_positions.h"
#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/cell_navigation.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

const CellRecord* CellAt(const CTextBlock* block, int offset) {
  const int index = GetCellAtPos(offset, block);
  return index != 0 ? &block->cells[static_cast<uint32_t>(index - 1)] : nullptr;
}

}  // namespace

bool CellHasFormulaAtPos(const CTextBlock* block, int offset) {
  if (block == nullptr || block->cell_count() == 0) return false;
  const CellRecord* cell = CellAt(block, offset);
  return cell != nullptr && cell->formula != nullptr && cell->formula[0] != 0;
}

bool IsNumberCellAt(const CTextBlock* block, int offset) {
  const CellRecord* cell = CellAt(block, offset);
  return cell != nullptr && cell->value_type == kValueNumber;
}

int16_t GetTableHandleAtPos(const CTextBlock* block, int offset) { return GetTableHandleAtPos(block, offset, 1); }

uint32_t SplitTableAtRow(HWND window, CEditorInstance* instance, WCHAR mark) {
  CTextBlock* block = instance->caret.block;
  if (block == nullptr) return kStatusUnchanged;
  // The break goes before the caret's row, the caret behind it at the row's start.
  const int row_start = GetRowStartPos(block, instance->caret.offset);
  (void)SetSelectionNoRedraw(instance, PositionInDocument(instance, block, row_start), 0);
  const int32_t length = instance->document_length;
  const uint32_t answer = SplitTableAtRow(window, instance, 1, mark, 1);
  if (ErrorOf(answer) != kOk) return EditResult(ErrorOf(answer), kStatusUnchanged);
  // Answered as typing does: the host hears of the change only when the break went in.
  return instance->document_length != length ? kStatusChanged : kStatusUnchanged;
}

bool IsSelectionInOneCell(const CEditorInstance* instance) {
  const CaretPosition& caret = instance->caret;
  const AnchorPosition& anchor = instance->anchor;
  const int16_t caret_table = caret.block != nullptr ? GetTableHandleAtPos(caret.block, caret.offset, 1) : 0;
  const int16_t anchor_table = anchor.block != nullptr ? GetTableHandleAtPos(anchor.block, anchor.offset, 1) : 0;
  if (caret_table == 0 && anchor_table == 0) return true;
  if (caret_table != anchor_table) return false;
  if (caret.block != anchor.block) return false;
  if (caret.cell != 0 || anchor.cell != 0) return caret.cell == anchor.cell;
  // A text selection carries no cell marks: both ends must lie in the same innermost cell.
  return GetCellAtPos(caret.offset, caret.block) == GetCellAtPos(anchor.offset, anchor.block);
}

}  // namespace qd
