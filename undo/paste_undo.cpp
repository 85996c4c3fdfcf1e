/*
 * Finishes the undo record of a paste once the paste has run. A paste code that stands for an
 * object goes on to CompleteObjectPasteRecord; text is settled here from the inserted count in
 * lparam_value, and the record is dropped, turned into a clear or given an image for the redo.
 */
#include "undo/paste_undo.h"

#include "edit/selection_positions.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "undo/object_undo.h"
#include "undo/undo_list.h"
#include "undo/undo_snapshot.h"

namespace qd {
namespace {

// The kinds of the object paste codes (images 4 and 8, OLE object 6, native object 7, the
// host-drawn objects 10 to 12); 0 for text.
uint32_t ObjectKind(uint16_t code) {
  switch (code) {
    case 4:
    case 8: return 19;
    case 6: return 39;
    case 7: return 35;
    case 10: return 47;
    case 11: return 50;
    case 12: return 53;
    default: return 0;
  }
}

}  // namespace

ErrorCode CompletePasteRecord(HWND window, CEditorInstance* instance, UndoRecord* record, uint16_t paste_code,
                              bool* remove) {
  *remove = false;
  if (const uint32_t kind = ObjectKind(paste_code); kind != 0) {
    record->kind = kind;
    return CompleteObjectPasteRecord(window, instance, record);
  }
  const auto count = static_cast<int32_t>(record->lparam_value);
  if (count == 0) {
    if (record->caret_position == record->anchor_position) {
      *remove = true;
      return kOk;
    }
    record->replay_message = WM_CLEAR;
    record->kind = 2;
    return kOk;
  }
  SelectionPositions positions{};
  GetSelectionPositions(instance, &positions);
  const int32_t caret = positions.caret;
  // The inserted range is taken to end at the caret: with count 5 and caret 12 it is 7 to 12. A
  // caret below the count would put its start before the document.
  if (caret < count) return undo_error::kBadPosition;
  HGLOBAL image = nullptr;
  const ErrorCode rc = GetRangeAsNative(instance, caret, caret - count, 0, &image);
  if (rc != kOk) return rc;
  // The one handle is kept as the held block and also passed as the replay's wParam; the count has
  // served its purpose and gives way to 0.
  record->held_block = image;
  record->wparam_value = reinterpret_cast<uint64_t>(image);
  record->lparam_value = 0;
  record->replay_message = QDM_UNDOREPLACETEXT;
  return kOk;
}

}  // namespace qd
