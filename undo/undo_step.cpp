/*
 * Moves the undo list's position one step back or forward by sending recorded messages through the
 * control's own dispatch again. UndoStep works downward from the position and chooses between a
 * record's inverse and a snapshot; RedoStep works upward. Both go through ReplayUndoRecord, which
 * puts back the modes a message was recorded under before it dispatches. Display stays off while
 * records are replayed; then come one redraw and the selection, and the new list position is
 * stored last.
 */
#include "undo/undo_step.h"

#include <algorithm>
#include <vector>

#include "core/editor_instance.h"
#include "core/message_dispatch.h"
#include "core/notifications.h"
#include "core/window_dc.h"
#include "edit/selection_positions.h"
#include "fields/caret_field.h"
#include "fields/field_edges.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/header_footer_windows.h"
#include "tables/table_queries.h"
#include "undo/undo_caret_state.h"
#include "undo/undo_list.h"
#include "undo/undo_snapshot.h"

namespace qd {
namespace {

// The style bits a replay takes from the record: ReplayUndoRecord swaps them in before the
// dispatch and out again after it.
constexpr uint32_t kModeBits = 0x406;
constexpr uint32_t kQuietBits = kStyleNotificationsOff | kStyleNoDisplay;

// Marks the list for the lifetime of one step, so every way out of the step clears the mark. The
// destructor does not look at the earlier value, so two of these must not be nested on one list.
class Replaying {
 public:
  explicit Replaying(UndoList* list) : list_(list) { list_->flags |= kListReplaying; }
  ~Replaying() { list_->flags &= static_cast<uint16_t>(~kListReplaying); }
  Replaying(const Replaying&) = delete;
  Replaying& operator=(const Replaying&) = delete;

 private:
  UndoList* list_;
};

// With a record, selects the positions it was recorded at; with null, keeps the present selection.
// A record that collapses takes the lower end: caret 12 and anchor 5 both become 5. Both ends are
// clamped because the document may now be shorter than the positions assume.
void SetSelectionAfterUndo(HWND window, CEditorInstance* instance, const UndoRecord* record) {
  int32_t caret = 0;
  int32_t anchor = 0;
  if (record != nullptr) {
    caret = record->caret_position;
    anchor = record->anchor_position;
    if (record->flags & kRecordCollapseAfter) caret = anchor = std::min(caret, anchor);
  } else {
    SelectionPositions positions{};
    GetSelectionPositions(instance, &positions);
    caret = positions.caret;
    anchor = positions.anchor;
  }
  caret = std::clamp(caret, 0, instance->document_length);
  anchor = std::clamp(anchor, 0, instance->document_length);
  instance->layout_request_bits |= 0x8000000;
  if (caret == anchor) {
    SetCaretAtPosition(window, instance, nullptr, caret);
  } else {
    (void)SetSelectionRange(window, instance, nullptr, caret, anchor, 0, 0, kSetSelectionExtend);
  }
}

// Returns 0 for a kind without a notification of its own; the caller's content change covers it
// all the same.
uint16_t NotificationOfKind(uint32_t kind) {
  switch (kind) {
    case 15:
    case 16:
    case 17:
      return QDN_STYLESHEETCHANGED;
    case 18:
      return QDN_CARETSTYLECHANGED;
    case 22:
      return 1843;
    case 28:
      return QDN_CHARFORMATCHANGED;
    case 29:
    case 30:
      return QDN_PARAFORMATCHANGED;
    case 42:
      return QDN_HEADERFOOTERPOSCHANGED;
    default:
      return 0;
  }
}

void NotifyUndoneRecords(CEditorInstance* instance, const UndoRecord* records, uint32_t first, uint32_t last) {
  for (uint32_t i = first; i < last; ++i) {
    const uint16_t code = NotificationOfKind(records[i].kind);
    if (code != 0) QueueNotification(instance, code, 0, 1);
  }
  // An undo that stopped at its first record passes first equal to last, and then nothing is
  // announced.
  if (last > first) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
}

// Restores snapshot s and lays out what it put back, in one pass.
ErrorCode RestoreAndShow(HWND window, CEditorInstance* instance, const UndoRecord* record, bool reset_styles) {
  const ErrorCode rc = RestoreUndoSnapshot(window, instance, record, reset_styles);
  if (rc == kOk) {
    instance->layout_request_bits |= 0x480;
    if (!(instance->style_options & 0x40)) instance->layout_request_bits |= 0x100;
  }
  // Also after a failure: what the restore took out and put back is laid out.
  (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
  return rc;
}

// A header or footer edited in place is drawn inside its parent's page: that redraws too.
void Redraw(HWND window, CEditorInstance* instance) {
  (void)RedrawControl(window, nullptr, instance);
  const int id = GetDlgCtrlID(window);
  // Six consecutive ids count as header or footer windows, the last being the first id + 5.
  if (id >= static_cast<int>(kHeaderFooterFirstId) && id < static_cast<int>(kHeaderFooterFirstId) + 6) {
    (void)InvalidateRect(GetParent(window), nullptr, FALSE);
  }
}

void ScrollBackTo(HWND window, CEditorInstance* instance, int32_t scroll_y) {
  WindowDc dc(window);
  if (dc.get() == nullptr) return;
  SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  (void)ScrollVertically(window, instance, dc.get(), kScrollToPosition, scroll_y, nullptr, false, kNotifyQueued);
}

}  // namespace

// Sends one record's message as if it arrived again. Modes and change tracking are swapped only
// around the dispatch, but the selection stays where the handler leaves it, which is what a
// following record with kRecordKeepSelection starts from.
void ReplayUndoRecord(HWND window, CEditorInstance* instance, const UndoRecord* record) {
  if (!(record->flags & kRecordKeepSelection)) {
    const int32_t caret = std::clamp(record->caret_position, 0, instance->document_length);
    const int32_t anchor = std::clamp(record->anchor_position, 0, instance->document_length);
    (void)SetSelectionRange(window, instance, nullptr, caret, anchor, record->caret_cell, record->anchor_cell, 0);
  }
  const uint32_t style = instance->style_options;
  const uint8_t tracking = instance->track_changes;
  // With style 0x444 and recorded mode bits 0x2 the message runs under 0x42; after the dispatch
  // the style is 0x444 again.
  instance->style_options = (style & ~kModeBits) | (static_cast<uint32_t>(record->mode_bits) & kModeBits);
  instance->track_changes = (record->tracking_bits & 0x40) ? 1 : 0;
  // The typing run goes back to the side of the field edge it stood on when recorded.
  if (record->flags & kRecordEdgeTypingOut) (void)ApplyFieldEdgeRule(instance, 2, true);
  else if (record->flags & kRecordEdgeSelected) (void)ApplyFieldEdgeRule(instance, 1, true);
  else if (record->flags & kRecordEdgeBothTypingIn) (void)ApplyFieldEdgeRule(instance, 3, true);
  // A block held by the record wins over the plain value; the same goes for lparam below.
  WPARAM wparam = record->wparam_block != nullptr ? reinterpret_cast<WPARAM>(record->wparam_block)
                                                   : static_cast<WPARAM>(record->wparam_value);
  // A table named by its place in the document's list of tables gets its handle back.
  if (record->flags & kRecordTableIndex) wparam = GetTableIdByIndex(instance, static_cast<int>(wparam));
  const LPARAM lparam = record->lparam_block != nullptr ? reinterpret_cast<LPARAM>(record->lparam_block)
                                                         : static_cast<LPARAM>(record->lparam_value);
  // The selection or field edge may just have moved, so the caret's field is looked up again
  // before the handler runs.
  if (instance->field_count > 0) {
    instance->caret_field_id = GetCaretFieldId(instance, &instance->caret_field_flags, &instance->caret_field_extra,
                                               &instance->caret_field_type);
  }
  (void)DispatchControlMessage(window, record->replay_message, wparam, lparam, instance);
  // Only the mode bits go back: what the handler changed in the other style bits has to stay.
  instance->style_options = (instance->style_options & ~kModeBits) | (style & kModeBits);
  instance->track_changes = tracking;
}

// Returns 1 even when the step counts no records. From position 3 with a step of 2, records 3 and
// 4 are replayed and the position becomes 5.
int RedoStep(HWND window, CEditorInstance* instance, UndoList* list) {
  Replaying replaying(list);
  const uint32_t position = list->position;
  uint32_t n = 0;
  {
    UndoRecords records(list);
    n = CountRedoStep(records.get(), position, list->count);
  }
  const uint32_t style = instance->style_options;
  // Only display goes off, not notifications as in UndoStep, because nothing here queues them
  // afterwards on behalf of the records.
  instance->style_options |= kStyleNoDisplay;
  SetHeaderFooterSuspendFlags(window, instance->style_options);
  for (uint32_t i = 0; i < n; ++i) {
    // The record is copied out: a replayed handler may lock and move nothing, but the copy
    // keeps the replay independent of the array's lock.
    UndoRecords records(list);
    ReplayUndoRecord(window, instance, &records[position + i]);
  }
  instance->style_options = (instance->style_options & ~kStyleNoDisplay) | (style & kStyleNoDisplay);
  SetHeaderFooterSuspendFlags(window, instance->style_options);
  Redraw(window, instance);
  SetSelectionAfterUndo(window, instance, nullptr);
  list->position = position + n;
  return 1;
}

// Undoes the b records below the position and returns 1 even after an error, which only *error
// tells. With position 5, b 2 and the nearest snapshot on record 1, stop is 3: the text goes back
// to before record 1, records 1 and 2 are replayed, and i ends at 3. With a snapshot on record 4
// nothing is replayed, i becomes 4 and the loop goes on with record 3.
int UndoStep(HWND window, CEditorInstance* instance, UndoList* list, ErrorCode* error) {
  Replaying replaying(list);
  *error = kOk;
  UndoRecords records(list);
  const uint32_t old_position = list->position;
  const uint32_t b = CountUndoStep(records.get(), old_position);
  const int32_t scroll_y = instance->scroll_y;
  const uint32_t style = instance->style_options;
  instance->style_options |= kQuietBits;
  SetHeaderFooterSuspendFlags(window, instance->style_options);
  UndoCaretState caret{};
  SaveCaretState(instance, &caret);
  uint32_t i = old_position;
  const uint32_t stop = old_position - b;
  // Once a style record is passed on the way down this holds for the rest of the step, and each
  // later restore resolves styles.
  bool reset_styles = false;
  while (i > stop) {
    if (records[i - 1].inverse != nullptr) {
      ReplayUndoRecord(window, instance, records[i - 1].inverse);
      --i;
      continue;
    }
    uint32_t s = i;
    bool found = false;
    // The search starts at record i - 1 and may go below stop, because CaptureUndoSnapshot stores
    // no image when the previous record has the same blocks.
    while (s > 0) {
      --s;
      const uint32_t replay = records[s].replay_message;
      if (replay == QDM_RESTORESTYLES || replay == QDM_DELETESTYLE) reset_styles = true;
      if (records[s].snapshot != nullptr) {
        found = true;
        break;
      }
    }
    if (!found) {
      *error = undo_error::kNoSnapshot;
      break;
    }
    *error = RestoreAndShow(window, instance, &records[s], reset_styles);
    // Leaving i as it is keeps this record and those below it counted as not undone.
    if (*error != kOk) break;
    // The restore also took away changes older than this step; replaying their records upward
    // brings them back.
    for (uint32_t r = s; r < stop; ++r) ReplayUndoRecord(window, instance, &records[r]);
    i = std::max(s, stop);
  }
  // The view stays where the user had it, not where the restore's caret took it.
  if (scroll_y > 0 && (instance->view_mode & kViewScrollsVertical)) ScrollBackTo(window, instance, scroll_y);
  instance->style_options = (instance->style_options & ~kQuietBits) | (style & kQuietBits);
  SetHeaderFooterSuspendFlags(window, instance->style_options);
  Redraw(window, instance);
  // records[i] is the oldest record undone, so its positions give the selection from before the
  // step. When nothing was undone at the end of the list there is no record i, and the present
  // selection is kept.
  SetSelectionAfterUndo(window, instance, i < list->count ? &records[i] : nullptr);
  // The quiet bits are back by now, so these are queued under the setting the step began with.
  NotifyUndoneRecords(instance, records.get(), i, old_position);
  NotifyCaretStateChanges(window, instance, caret);
  list->position = i;
  return 1;
}

}  // namespace qd
