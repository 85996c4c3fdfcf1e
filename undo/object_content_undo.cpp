// Undo of editing an object's content in its own window (see object_content_undo.h).
#include "undo/object_content_undo.h"

#include "core/editor_instance.h"
#include "core/owner_road.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr WORD kSaveCallerVersion = 3405;
constexpr DWORD kSaveWithoutSectionRecords = 0x80000;
constexpr uint32_t kTextFrameChangedKind = 38;

// These numbers match the "changed" column of ObjectUndoKind in object_undo.cpp, except that a
// text frame has 38 here and 37 there, which keeps an edit of its content apart from a change of
// its look.
uint32_t ChangedKind(int control_id) {
  switch (control_id) {
    case kImageControlId: return 21;
    case kTextFrameObjectId: return kTextFrameChangedKind;
    case kChartControlId: return 49;
    case kBarcodeControlId: return 52;
    case kDrawingControlId: return 55;
    case kSignatureControlId: return 69;
    default: return 41;
  }
}

// A text frame's document, saved by the frame itself into a new block.
ErrorCode SaveFrameDocument(HWND frame, HGLOBAL* block) {
  LoadSaveRequest request{};
  request.caller_version = kSaveCallerVersion;
  request.file = UINT64_MAX;
  request.format = QDFORMAT_NATIVE;
  request.flags = kSaveWithoutSectionRecords;
  // A nonzero answer without a block counts as a refusal too, so the result below is a real
  // handle.
  if (SendMessageW(frame, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)) == 0 || request.result == 0) {
    return kErrorObjectDataRefused;
  }
  auto result = reinterpret_cast<HGLOBAL>(request.result);
  // GlobalSize also gives 0 when it fails.
  const size_t size = GlobalSize(result);
  if (size == 0) {
    GlobalFree(result);
    return kErrorNoObjectData;
  }
  *block = DuplicateBlock(result);
  // The record keeps the duplicate, so the frame's own block is freed whether or not the
  // duplication worked.
  GlobalFree(result);
  return *block != nullptr ? kOk : undo_error::kNoMemory;
}

// A chart's, barcode's or drawing's data, kept by the host.
ErrorCode SaveHostData(CEditorInstance* instance, int kind, uint16_t id, HGLOBAL* block) {
  // The kind goes into the high word and the id into the low one: kind 3 with id 7 gives 0x30007.
  // The cast comes before the shift, so the shift is done in the wide type.
  const WPARAM which = static_cast<WPARAM>(kind) << 16 | id;
  // The host is asked twice, first for the size and then to fill a block of that size. A size of 0
  // means there is nothing to keep.
  const auto size = static_cast<size_t>(NotifyOwner(instance, QDN_OBJECTCLIPBOARDSIZE, which, 0));
  if (size == 0) return kErrorNoObjectData;
  *block = AllocCopyBlock(nullptr, size);
  if (*block == nullptr) return undo_error::kNoMemory;
  // On refusal the block is freed and the pointer cleared, so the caller never holds a half-filled
  // block.
  if (NotifyOwner(instance, QDN_SAVEOBJECTDATA, which, reinterpret_cast<LPARAM>(*block)) == 0) {
    GlobalFree(*block);
    *block = nullptr;
    return kErrorObjectDataRefused;
  }
  return kOk;
}

// Any other window's own native image.
ErrorCode SaveWindowData(HWND window, HGLOBAL* block) {
  // Same two steps as SaveHostData, but put to the object's window instead of the owner.
  const auto size = static_cast<size_t>(SendMessageW(window, QDM_GETNATIVESIZE, 0, 0));
  if (size == 0) return kErrorNoObjectData;
  *block = AllocCopyBlock(nullptr, size);
  if (*block == nullptr) return undo_error::kNoMemory;
  if (SendMessageW(window, QDM_SAVENATIVE, 0, reinterpret_cast<LPARAM>(*block)) == 0) {
    GlobalFree(*block);
    *block = nullptr;
    return kErrorObjectDataRefused;
  }
  return kOk;
}

UndoRecord* NewInverse() {
  return static_cast<UndoRecord*>(static_cast<void*>(AllocCopyBlock(nullptr, sizeof(UndoRecord))));
}

}  // namespace

ErrorCode CaptureObjectData(HWND /*window*/, CEditorInstance* instance, uint16_t id, UndoRecord* record) {
  ObjectRecord r{};
  // The order of the tests matters: GetObjectEntry fills r before its window is looked at, and
  // IsWindow catches a handle whose window has been destroyed.
  if (id == 0 || GetObjectEntry(id, &r) == 0 || r.window == nullptr || !IsWindow(r.window)) {
    return kErrorNoObjectData;
  }
  const int control_id = GetDlgCtrlID(r.window);
  HGLOBAL block = nullptr;
  ErrorCode rc = kOk;
  const int kind = GetObjectKind(r);
  // A text frame is recognised by its control id before the kind is considered; of the rest, only
  // charts, barcodes and drawings have their data with the host.
  if (control_id == kTextFrameObjectId) {
    rc = SaveFrameDocument(r.window, &block);
  } else if (kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing) {
    rc = SaveHostData(instance, kind, id, &block);
  } else {
    rc = SaveWindowData(r.window, &block);
  }
  // Until here the record is unchanged, so a failed save leaves its earlier block and replay
  // message in place.
  if (rc != kOk) return rc;
  // The record owns its lParam block, so one it already holds is freed before the new one replaces
  // it.
  if (record->lparam_block != nullptr) GlobalFree(record->lparam_block);
  record->lparam_block = block;
  record->flags |= kRecordKeepSelection | kRecordCollapseAfter;
  record->wparam_value = id;
  record->kind = ChangedKind(control_id);
  record->replay_message = QDM_UNDOOBJECTDATA;
  return kOk;
}

bool IsObjectContentUndoMessage(UINT message) { return message == kMessageEditObjectContent; }

uint32_t CaptureObjectContentUndo(HWND window, WPARAM wparam, CEditorInstance* instance, UndoRecord* record,
                                  ErrorCode* error) {
  const auto id = static_cast<uint16_t>(wparam & 0xFFFF);
  ObjectRecord r{};
  // Returning 0 records nothing: the object is unknown, still pending or no longer live.
  if (id == 0 || GetObjectEntry(id, &r) == 0 || (r.state & kObjectPending) != 0 || !IsLive(r)) return 0;
  UndoRecord* inverse = NewInverse();
  if (inverse == nullptr) {
    *error = undo_error::kNoMemory;
    return kRecDropOnZero;
  }
  // Attached before the data is captured, so the inverse belongs to the record even when the
  // capture fails.
  record->inverse = inverse;
  *error = CaptureObjectData(window, instance, id, inverse);
  // The main record is filled when the editing ends; until then it only names the object.
  record->replay_message = kMessageEditObjectContent;
  record->wparam_value = id;
  // CaptureObjectData sets the inverse's kind, so this must come after that call.
  record->kind = inverse->kind;
  record->flags |= kRecordKeepSelection | kRecordCollapseAfter;
  return kRecDropOnZero | kRecDropOnOne | kRecComplete;
}

ErrorCode CompleteObjectContentRecord(HWND window, CEditorInstance* instance, UndoRecord* record) {
  // The id was put into wparam_value when the record was opened. The capture also replaces the
  // replay message, so from here on the record replays the edited data.
  return CaptureObjectData(window, instance, static_cast<uint16_t>(record->wparam_value & 0xFFFF), record);
}

uint32_t CaptureObjectDataChange(HWND window, WPARAM wparam, CEditorInstance* instance, UndoRecord* record,
                                 ErrorCode* error) {
  // An id of 0 means the selected object; with none selected it stays 0 and nothing is recorded.
  auto id = static_cast<uint16_t>(wparam & 0xFFFF);
  if (id == 0 && instance->selected_object_window != nullptr) {
    id = GetObjectIdFromWindow(instance->selected_object_window);
  }
  ObjectRecord r{};
  if (id == 0 || GetObjectEntry(id, &r) == 0 || (r.state & kObjectPending) != 0 || !IsLive(r)) return 0;
  *error = CaptureObjectData(window, instance, id, record);
  // Until the message is handled the record answers to it.
  record->replay_message = kMessageObjectDataChange;
  return kRecImeStart | kRecComplete;
}

// The data was captured before the change and is not taken again; only the message that replays it
// is switched.
void CompleteObjectDataChangeRecord(UndoRecord* record) { record->replay_message = QDM_UNDOOBJECTDATA; }

}  // namespace qd
