#include "tables/typing_table_services.h"

#include "core/editor_instance.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr uint8_t kValueNumber = 1;

// The innermost (last in text order) cell whose positions hold the 1-based position.
const CellRecord* CellAt(const CTextBlock* block, int offset) {
  const int position = offset + 1;
  const CellRecord* found = nullptr;
  for (uint16_t i = 0; i < block->cell_count(); ++i) {
    const CellRecord& cell = block->cells[i];
    if (cell.first <= position && position <= cell.last) found = &cell;
  }
  return found;
}

}  // namespace

uint32_t HandleTableNavKey(HWND /*window*/, CEditorInstance* /*instance*/, const WCHAR* /*typed*/) { return 0; }

bool CellHasFormulaAtPos(const CTextBlock* /*block*/, int /*offset*/) { return false; }

bool IsNumberCellAt(const CTextBlock* block, int offset) {
  const CellRecord* cell = CellAt(block, offset);
  return cell != nullptr && cell->value_type == kValueNumber;
}

int16_t GetTableHandleAtPos(const CTextBlock* block, int offset) {
  const CellRecord* cell = CellAt(block, offset);
  return cell != nullptr ? cell->table_handle : 0;
}

uint32_t SplitTableAtRow(HWND /*window*/, CEditorInstance* /*instance*/, WCHAR /*mark*/) { return 0; }

bool IsSelectionInOneCell(const CEditorInstance* instance) {
  if (instance->anchor.block == nullptr || instance->caret.block == nullptr) return true;
  if (instance->caret.block != instance->anchor.block) {
    return instance->caret.block->cell_count() == 0 && instance->anchor.block->cell_count() == 0;
  }
  return instance->caret.cell == instance->anchor.cell;
}

}  // namespace qd
