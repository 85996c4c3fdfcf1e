// For tests of the loaded module: the measurements of laid-out rows that painting uses, for
// the cell (1-based, in the first block) of a window. FALSE when there is no such cell.
#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "store/text_block.h"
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
