/*
 * Decides whether a table of a given width fits the text width of the caret's cell and, where it
 * does not, splits the table part above a row and moves the caret there. The width is read from
 * the native data or given by the caller, and both ways share one path. That path climbs from the
 * caret's cell through the enclosing cells before SplitTablePart is called.
 */
#include "tables/table_paste.h"

#include "core/editor_instance.h"
#include "io/native_probes.h"
#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/cell_navigation.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"

namespace qd {
namespace {

int32_t TextWidth(const CellRecord& cell) {
  CellFormat format{};
  (void)GetCellFormat(cell.format_id, &format);
  return cell.width - HorizontalFrame(format);
}

}  // namespace

uint32_t PrepareTablePaste(CEditorInstance* instance, const uint8_t* piece, size_t size) {
  return PrepareTablePasteForWidth(instance, GetNativeTableExtent(piece, size));
}

uint32_t PrepareTablePasteForWidth(CEditorInstance* instance, int32_t needed) {
  CTextBlock* block = instance->caret.block;
  if (block == nullptr) return 0;
  const CellRecord* cells = block->cells.data();
  const int caret_cell = GetCellAtPos(instance->caret.offset, block);
  if (caret_cell == 0) return 0;
  if (TextWidth(cells[caret_cell - 1]) >= needed) return kPasteInPlace;
  // The cell just inside the first enclosing cell wide enough, or the outermost one.
  int inner = caret_cell;
  for (int outer = FindParentCell(cells, inner); outer != 0; outer = FindParentCell(cells, inner)) {
    if (TextWidth(cells[outer - 1]) >= needed) break;
    inner = outer;
  }
  const int at = FindOutermostCellAtStart(cells, inner);
  const int start = SplitTablePart(block, at);
  // A start of 0 means no split, and the caret stays. Otherwise start is 1-based and caret offsets
  // are 0-based, so 58 becomes offset 57.
  if (start != 0 && start != instance->caret.offset + 1) {
    const auto offset = static_cast<uint16_t>(start - 1);
    instance->caret.offset = offset;
    instance->caret.line = 0;  // the next layout pass finds it
    instance->anchor.block = block;
    instance->anchor.offset = offset;
  }
  return kPasteAfterSplit;
}

}  // namespace qd
