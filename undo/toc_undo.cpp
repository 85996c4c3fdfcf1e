/*
 * Recognises the table of contents insertion message and fills its undo record, copying the
 * caller's settings through CopyTocSettingsForUndo.
 */
#include "undo/toc_undo.h"

#include <cstddef>

#include "qd34.h"
#include "undo/flat_copies.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr uint32_t kTocKindOfRecord = 61;

}  // namespace

bool IsTocUndoMessage(UINT message) { return message == QDM_INSERTTOC; }

HGLOBAL CopyTocSettingsForUndo(const void* source) {
  static constexpr size_t kTitle[] = {offsetof(TocSettings, title)};
  return CopyRecordWithStrings(source, sizeof(TocSettings), kTitle, 1);
}

uint32_t CaptureTocUndo(WPARAM wparam, LPARAM lparam, UndoRecord* record, ErrorCode* error) {
  if (((wparam >> 16) & 0xFFFF) == 1) return 0;  // hosted openings are not recorded
  record->replay_message = QDM_INSERTTOC;
  record->kind = kTocKindOfRecord;
  // Without settings neither wParam nor a block is stored; kRecSubstitute marks a record whose
  // data is attached later.
  if (lparam == 0) return kRecDropOnZero | kRecDropOnOne | kRecSubstitute;
  record->wparam_value = wparam;
  record->lparam_block = CopyTocSettingsForUndo(reinterpret_cast<const void*>(lparam));
  // The flags come back even when the copy failed, so the caller must test *error.
  if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
  return kRecDropOnZero | kRecDropOnOne;
}

}  // namespace qd
