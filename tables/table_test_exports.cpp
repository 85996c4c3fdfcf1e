// For tests of the loaded module: the measurements of laid-out rows that painting uses, for
// the cell (1-based, in the first block) of a window. FALSE when there is no such cell.
#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"
#include "edit/selection_ends.h"
#include "format/section_geometry.h"
#include "store/block_tops.h"
#include "tables/column_resize.h"
#include "tables/row_extent.h"

QD_EXPORT BOOL QDTestRowContentExtent(HWND window, INT cell, BOOL whole_row, INT column, INT* top, INT* bottom) {
  HGLOBAL handle = qd::GetInstanceHandle(window);
  auto* instance = handle != nullptr ? static_cast<qd::CEditorInstance*>(GlobalLock(handle)) : nullptr;
  if (instance == nullptr) return FALSE;
  const bool found = qd::GetRowContentExtent(instance->first_block, cell, whole_row != 0, column, top, bottom);
  GlobalUnlock(handle);
  return found ? TRUE : FALSE;
}

// The row end line of a 1-based line of the first block.
QD_EXPORT INT QDTestRowEndLine(HWND window, INT line) {
  HGLOBAL handle = qd::GetInstanceHandle(window);
  auto* instance = handle != nullptr ? static_cast<qd::CEditorInstance*>(GlobalLock(handle)) : nullptr;
  if (instance == nullptr) return 0;
  const int32_t end = qd::FindRowEndLine(instance->first_block, line);
  GlobalUnlock(handle);
  return end;
}

// The border hit test at a point given from a cell of the first block (1-based): dx twips
// right of its left edge, dy below the top of its first line. With a drag distance and a
// border hit the border is dragged by it and the drag committed. Answers the hit | the
// commit's answer << 8.
QD_EXPORT INT QDTestColumnBorder(HWND window, INT cell, INT dx, INT dy, WPARAM keys, INT drag) {
  HGLOBAL handle = qd::GetInstanceHandle(window);
  auto* instance = handle != nullptr ? static_cast<qd::CEditorInstance*>(GlobalLock(handle)) : nullptr;
  if (instance == nullptr) return -1;
  qd::CTextBlock* block = instance->first_block;
  INT answer = -1;
  if (cell >= 1 && cell <= block->cell_count()) {
    const qd::CellRecord& c = block->cells[static_cast<uint32_t>(cell - 1)];
    const int32_t line = qd::LineOfOffset(block, c.first - 1);
    qd::SectionGeometry g{};
    if (qd::GetSectionGeometry(instance, block, c.first - 1, 0, qd::kGeometryHorizontal, line, 0, &g) == qd::kOk) {
      const int32_t x = g.column_left + c.x + dx;
      const int32_t y = qd::BlockTop(instance, block) + block->Line(static_cast<uint32_t>(line)).top + dy;
      qd::ColumnResizeDrag record{};
      answer = qd::HitTestCellBorder(instance, window, x, y, block, line, &record, keys);
      if (answer == qd::kHitColumnBorder && drag != 0) {
        (void)qd::MoveColumnResizeDrag(&record, record.current_x + drag);
        answer |= qd::ApplyColumnResize(window, instance, record) << 8;
      }
    }
  }
  GlobalUnlock(handle);
  return answer;
}
