/*
 * Records an action as a bracket around the handler of its message. BeginUndoRecord captures the
 * data before the handler runs, stores the record and marks it open; its answer is the set of
 * flags that EndUndoRecord needs as recording. EndUndoRecord looks at the handler's result and
 * drops the record, gives it another replay, or completes it, and then clears the open mark. In
 * between, the record must keep the message it was opened with, because that is how it is
 * recognised. An error on either side empties the history rather than leave a record that cannot
 * be replayed.
 */
#include "undo/undo_record.h"

#include <algorithm>
#include <cstring>

#include "core/notifications.h"
#include "edit/selection_positions.h"
#include "exchange/paste_codes.h"
#include "fields/field_edges.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "undo/footnote_undo.h"
#include "undo/object_content_undo.h"
#include "undo/header_footer_undo.h"
#include "undo/ime_undo.h"
#include "undo/object_undo.h"
#include "undo/paste_undo.h"
#include "undo/undo_blocks.h"
#include "undo/undo_capture.h"
#include "undo/undo_list.h"
#include "undo/undo_snapshot.h"

namespace qd {
namespace {

constexpr uint32_t kModeBits = 0x406;  // keep selection, overwrite, text inside one cell
constexpr UINT kMessageSetInputLanguage = 1364;

// The replay chosen after a dialog from the data attached to its record; 0 drops it.
void SubstituteReplay(UINT message, UndoRecord* record) {
  // Starting from 0 means every case below has to prove that its data arrived; a record left at 0
  // is removed by EndUndoRecord.
  record->replay_message = 0;
  const bool block = record->lparam_block != nullptr;
  switch (message) {
    case WM_INPUTLANGCHANGE:
      if (record->wparam_value != static_cast<uint64_t>(-1)) record->replay_message = kMessageSetInputLanguage;
      break;
    case WM_CHAR:
      if (record->flags & kRecordKeyTaken) {
        record->replay_message = QDM_TYPETEXT;
        record->kind = 29;
      }
      break;
    case QDM_SETCHARCOLORS:
      if (block) record->replay_message = QDM_SETCHARCOLORS;
      break;
    case QDM_FORMFIELDDIALOG:
      if (block) record->replay_message = QDM_SETFIELDPROPERTIES;
      break;
    case QDM_OBJECTATTRIBUTESDIALOG:
      if (block) record->replay_message = QDM_APPLYOBJECTDIALOG;
      break;
    case QDM_PAGENUMBERFIELDDIALOG:
      if (block) record->replay_message = QDM_SETFIELDTYPEDATA;
      break;
    case QDM_FONTDIALOG:
    case QDM_SETTEXTLANGUAGE:
      if (block) record->replay_message = QDM_SETCHARFORMAT;
      break;
    case QDM_PARAGRAPHDIALOG:
      if (block) {
        record->replay_message = QDM_SETPARAFORMAT;
        record->kind = 29;
      }
      break;
    case QDM_LISTDIALOG:
      if (block && record->wparam_value != 0) {
        record->replay_message = QDM_SETLISTATTRIBUTES;
        record->kind = 30;
      }
      break;
    case QDM_TABSDIALOG:
      if (block && record->wparam_value != 0) {
        record->replay_message = QDM_SETTABSTOPS;
        record->kind = 29;
      }
      break;
    case QDM_STYLESDIALOG:
      if (block && record->wparam_value != 0) {
        record->replay_message = QDM_RESTORESTYLES;
        record->kind = 17;
      }
      break;
    case QDM_PAGESETUPDIALOG:
      if (block) {
        record->replay_message = QDM_SETSECTIONFORMAT;
        record->kind = 42;
      }
      break;
    case QDM_INSERTTOC:
      if (block) record->replay_message = record->wparam_value == 1 ? QDM_SETRANGEFIELD : QDM_INSERTTOC;
      break;
    case QDM_TABLEATTRDIALOG:
      if (record->held_block != nullptr) {
        record->replay_message = QDM_APPLYTABLEATTRBLOCK;
        record->kind = 22;
      }
      break;
    case QDM_INSERTTABLEDIALOG:  // the dialog's record, or the size the message gave
      if (block || record->lparam_value != 0) record->replay_message = QDM_INSERTTABLE;
      break;
    default:
      break;
  }
}

// The record flag that says on which side of a field edge the caret's typing run stood.
uint16_t FieldEdgeFlags(const CEditorInstance* instance, int32_t position) {
  uint16_t offset = 0;
  const CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return 0;
  uint16_t field = 0;
  const uint8_t e = FindFieldEdgeAtPos(block, offset, nullptr, &field, true);
  using namespace field_edge;
  // The tests run from the most to the least demanding, so their order matters: an edge that both
  // starts and ends with typing inside could also pass the second test. An end without typing
  // outside falls through to the last test and shares the flag of the second.
  if ((e & (kStarts | kEnds | kTypingInside)) == (kStarts | kEnds | kTypingInside)) return kRecordEdgeBothTypingIn;
  if ((e & (kStarts | kTypingInside)) == (kStarts | kTypingInside) && field != 0) return kRecordEdgeSelected;
  if ((e & (kEnds | kTypingOutside)) == (kEnds | kTypingOutside)) return kRecordEdgeTypingOut;
  if ((e & kEnds) && !(e & kTypingOutside)) return kRecordEdgeSelected;
  return 0;
}

bool ShouldDrop(uint32_t flags, LRESULT result) {
  // Several flags may be set, and one match is enough. A result of 0x10000 survives kRecDropOnZero
  // but not kRecDropOnLowZero, which looks at the low 16 bits only.
  return ((flags & kRecDropOnZero) && result == 0) || ((flags & kRecDropOnOne) && result == 1) ||
         ((flags & kRecDropOnLowZero) && (result & 0xFFFF) == 0);
}

const WCHAR* TypedText(const UndoRecord& record) {
  static const WCHAR kEmpty[1] = {0};
  return record.lparam_block != nullptr ? BlockText(record.lparam_block) : kEmpty;
}

// The previous record's text (`length` characters) followed by the top's. The previous block
// grows where it is, so a long typing run is not copied again at every keystroke.
bool JoinTypedTexts(UndoRecord* previous, size_t length, const UndoRecord& top) {
  const WCHAR* second = TypedText(top);
  const size_t b = WideLength(second);
  const size_t bytes = (length + b + 1) * sizeof(WCHAR);
  // The handle is used below as a pointer, so the block has to be a fixed one; GMEM_MOVEABLE lets
  // such a block move when it cannot grow in place. For two characters plus one, four are
  // allocated, the last for the terminator. On failure the old block is still valid and still
  // owned by previous.
  HGLOBAL joined = previous->lparam_block != nullptr
                       ? GlobalReAlloc(previous->lparam_block, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT)
                       : AllocCopyBlock(nullptr, bytes);
  if (joined == nullptr) return false;
  auto* out = static_cast<WCHAR*>(static_cast<void*>(joined));
  std::memcpy(out + length, second, b * sizeof(WCHAR));
  out[length + b] = 0;
  previous->lparam_block = joined;
  return true;
}

}  // namespace

// Folds the newest keystroke into the record below it when it directly continues that one, so that
// a run of typing or backspacing is undone as one record. If a condition fails, both records stay.
void MergeTypingRecords(UndoList* list, UndoRecord* records) {
  if (list->count < 2 || list->position != list->count) return;
  UndoRecord& top = records[list->count - 1];
  UndoRecord& previous = records[list->count - 2];
  if (top.snapshot != nullptr || top.inverse != nullptr) return;
  if ((top.tracking_bits & 0x40) != (previous.tracking_bits & 0x40)) return;
  if (top.caret_position != top.anchor_position) return;
  const WCHAR top_first = TypedText(top)[0];
  bool merged = false;
  if (previous.replay_message == WM_CHAR) {
    const WCHAR* text = TypedText(previous);
    if (text[0] == 8) {
      if (top_first == 8 && previous.caret_position == previous.anchor_position &&
          top.caret_position == previous.caret_position - 1) {
        // Two backspaces in a row become one deletion. The first at caret 10 and the second at 9
        // give caret 8 and anchor 10, the range both removed; a third at caret 8 then takes the
        // WM_CLEAR branch below and moves the caret to 7.
        previous.replay_message = WM_CLEAR;
        previous.caret_position -= 2;
        merged = true;
      }
    } else if (text[0] != 127 && top_first != 8 && top_first != 127 &&
               !(top.flags & (kRecordEdgeTypingOut | kRecordEdgeSelected))) {
      const auto length = static_cast<int32_t>(WideLength(text));
      // If the earlier text replaced a selection, it starts at the lower end of it. Text of 2
      // characters typed over 5 to 9 ends at 7, so only a keystroke at 7 continues it.
      if (length + std::min(previous.caret_position, previous.anchor_position) == top.caret_position) {
        merged = JoinTypedTexts(&previous, static_cast<size_t>(length), top);
      }
    }
  } else if (previous.replay_message == WM_CLEAR && top_first == 8 &&
             previous.caret_position < previous.anchor_position && previous.caret_position == top.caret_position) {
    previous.caret_position -= 1;
    merged = true;
  }
  if (merged) RemoveUndoRecordsFrom(list, list->count);
}

ErrorCode StoreUndoRecord(HWND window, CEditorInstance* instance, UndoList* list, UndoRecord* record) {
  (void)window;
  // Redo records must go first: position then equals count, which the full-list test and the trim
  // below rely on.
  if (list->position < list->count) {
    RemoveUndoRecordsFrom(list, list->position + 1);
    QueueNotification(instance, QDN_CANREDOCHANGED, 0, 1);
  }
  if (list->position == list->limit) TrimUndoList(list);
  record->mode_bits = static_cast<int32_t>(instance->style_options & kModeBits);
  record->tracking_bits = instance->track_changes ? 0x40 : 0;
  // Outside a group the stored mark stays clear, so each record begins its own step. Inside one,
  // only the first record does and takes over the pending name; the mark is therefore set after
  // this test.
  if (!(list->flags & kListStepStored)) {
    record->flags |= kRecordBeginsStep;
    record->group_name = list->group_name;
    list->group_name = nullptr;
  }
  if (instance->field_count > 0 && record->caret_position == record->anchor_position) {
    record->flags |= FieldEdgeFlags(instance, record->caret_position);
  }
  if (list->flags & kListGroupOpen) list->flags |= kListStepStored;
  UndoRecords records(list);
  ErrorCode rc = kOk;
  if (record->inverse == nullptr) {
    // A later trim removes the first 500 records, which makes index 500 the new index 0. The
    // record stored there therefore cannot depend on its predecessor, just like the very first.
    const bool own = list->position == 0 || list->position == list->trim || (list->flags & kListOwnSnapshot);
    rc = CaptureUndoSnapshot(instance, record, own ? nullptr : &records[list->position - 1]);
  }
  if (list->position == 0) QueueNotification(instance, QDN_CANUNDOCHANGED, 0, 1);
  // The record is stored even when the snapshot failed. The caller's clearing of the list then
  // frees its blocks, and freeing the zeroed scratch record frees nothing twice.
  records[list->position] = *record;
  std::memset(record, 0, sizeof(*record));
  ++list->position;
  ++list->count;
  list->flags &= static_cast<uint16_t>(~kListOwnSnapshot);
  return rc;
}

uintptr_t BeginUndoRecord(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  UndoList* list = instance->undo_list;
  if (list == nullptr || (list->flags & kListReplaying)) return 0;
  // A message that replaces the document ends the history even while a record is open: the
  // open record goes with the list (its bracket stays open so nothing records until it closes).
  switch (GetUndoGate(message, lparam)) {
    case UndoGate::kClear:
      (void)ClearUndoList(list);
      return 0;
    case UndoGate::kDestroy:
      // EndUndoRecord still has to find the list to close the bracket, so an open record prevents
      // its destruction. After the clearing it meets position 0 and only lifts the open mark.
      if (!(list->flags & kListRecordOpen)) DestroyUndoList(instance);
      else (void)ClearUndoList(list);
      return 0;
    case UndoGate::kCapture:
      break;
  }
  // Messages sent from within a recorded handler belong to the record already open and get none of
  // their own.
  if (list->flags & (kListSuspended | kListRecordOpen)) return 0;
  if (IsComposing(instance) && message != WM_IME_ENDCOMPOSITION) return 0;
  UndoRecord scratch{};
  ErrorCode error = kOk;
  const uint32_t flags = CaptureUndoData(window, message, wparam, lparam, instance, &scratch, &error);
  if (error != kOk) {
    FreeUndoRecord(&scratch);
    (void)ClearUndoList(list);
    return 0;
  }
  // Unlike an error, having nothing to record keeps the earlier history.
  if (flags == 0 || scratch.replay_message == 0) {
    FreeUndoRecord(&scratch);
    return 0;
  }
  if (!(flags & kRecOwnPositions)) {
    SelectionPositions positions{};
    GetSelectionPositions(instance, &positions);
    scratch.caret_position = positions.caret;
    scratch.anchor_position = positions.anchor;
    scratch.caret_cell = positions.caret_cell;
    scratch.anchor_cell = positions.anchor_cell;
    if (scratch.inverse != nullptr) {
      scratch.inverse->caret_position = positions.caret;
      scratch.inverse->anchor_position = positions.anchor;
      scratch.inverse->caret_cell = positions.caret_cell;
      scratch.inverse->anchor_cell = positions.anchor_cell;
    }
  }
  if (StoreUndoRecord(window, instance, list, &scratch) != kOk) {
    FreeUndoRecord(&scratch);
    (void)ClearUndoList(list);
    return 0;
  }
  list->flags |= kListRecordOpen;
  return flags;
}

void EndUndoRecord(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                   LRESULT result, uintptr_t recording) {
  UndoList* list = instance->undo_list;
  if (list == nullptr || (list->flags & kListReplaying)) return;
  auto flags = static_cast<uint32_t>(recording);
  ErrorCode error = kOk;
  // While suspended, the top record is left as it is, but the open mark is still cleared at the
  // end.
  if (!(list->flags & kListSuspended)) {
    UndoRecords records(list);
    if (!(list->flags & kListRecordOpen) || list->position == 0 ||
        records[list->position - 1].replay_message != message) {
      (void)ClearUndoList(list);
    } else {
      UndoRecord& top = records[list->position - 1];
      // A key taken by another handler was no plain typing, so it must not be merged into the
      // typing run; the substitution turns it into QDM_TYPETEXT.
      if (top.flags & kRecordKeyTaken) flags = (flags & ~kRecComplete) | kRecSubstitute;
      if (ShouldDrop(flags, result)) {
        RemoveUndoRecordsFrom(list, list->position);
      } else if (flags & kRecSubstitute) {
        SubstituteReplay(message, &top);
        if (top.replay_message == 0) RemoveUndoRecordsFrom(list, list->position);
      } else if (flags & kRecComplete) {
        // Merging may remove top and zero it, so no later step for WM_CHAR may use it.
        if (message == WM_CHAR) MergeTypingRecords(list, records.get());
        if (message == QDM_CLEARHEADERFOOTERUNDO) error = CompleteHeaderFooterRecord(window, wparam, lparam, &top);
        if (IsFootnoteUndoMessage(message)) error = CompleteFootnoteRecord(wparam, lparam, &top);
        if (IsObjectContentUndoMessage(message)) error = CompleteObjectContentRecord(window, instance, &top);
        if (message == kMessageObjectDataChange) CompleteObjectDataChangeRecord(&top);
        if (message == WM_PASTE || message == QDM_PASTEFORMAT) {
          const uint16_t code = message == WM_PASTE ? ChoosePasteCode(window, instance, nullptr)
                                                    : static_cast<uint16_t>(top.wparam_value & 0xFFFF);
          bool remove = false;
          error = CompletePasteRecord(window, instance, &top, code, &remove);
          if (remove) RemoveUndoRecordsFrom(list, list->position);
        }
        if (message == WM_IME_ENDCOMPOSITION) error = CompleteImeRecord(instance, list, records.get());
        if (IsObjectUndoMessage(message)) error = CompleteObjectRecord(window, instance, message, result, &top);
        if (message == WM_CUT || message == WM_CLEAR) error = CompleteObjectClearRecord(window, instance, result, &top);
      } else if (message == WM_IME_STARTCOMPOSITION) {
        CompleteImeStartRecord(instance, list, records.get());
      }
    }
  }
  // Has to be cleared on every path that gets here, or BeginUndoRecord would refuse to record
  // later messages.
  list->flags &= static_cast<uint16_t>(~kListRecordOpen);
  if (error != kOk) (void)ClearUndoList(list);
}

}  // namespace qd
