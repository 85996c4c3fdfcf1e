// Undo of positioned objects (see object_undo.h).
#include "undo/object_undo.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/window_dc.h"
#include "io/native_byte_reader.h"
#include "io/native_image_buffer.h"
#include "io/native_object_reader.h"
#include "io/native_object_writer.h"
#include "io/native_reader.h"
#include "io/native_records.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr uint32_t kSnapshotOption = 0x8000;
constexpr ErrorCode kLockFailed = 14927;

// Kinds by the object's control id: deleted, changed, inserted.
uint32_t ObjectUndoKind(int control_id, int column) {
  static const struct {
    int id;
    uint32_t kinds[3];
  } kRows[] = {{kImageControlId, {20, 21, 19}},     {kTextFrameObjectId, {36, 37, 35}},
               {kChartControlId, {48, 49, 47}},     {kBarcodeControlId, {51, 52, 50}},
               {kDrawingControlId, {54, 55, 53}},   {kSignatureControlId, {68, 69, 67}}};
  for (const auto& row : kRows) {
    if (row.id == control_id) return row.kinds[column];
  }
  const uint32_t other[3] = {40, 41, 39};
  return other[column];
}

uint32_t InsertedKind(WPARAM wparam, const ObjectInsertRequest& request) {
  switch (wparam) {
    case kKindImage: return 19;
    case kKindTextFrame: return 35;
    case kKindSignature: return 67;
    default: break;
  }
  switch (request.host_kind) {
    case kKindChart: return 47;
    case kKindBarcode: return 50;
    case kKindDrawing: return 53;
    default: return 39;
  }
}

UndoRecord* NewInverseRecord() {
  return static_cast<UndoRecord*>(static_cast<void*>(AllocCopyBlock(nullptr, sizeof(UndoRecord))));
}

// The held block: a native image holding only this object; its replay restores it.
ErrorCode CaptureObjectImage(HWND window, CEditorInstance* instance, uint16_t id, UndoRecord* record) {
  NativeImage image;
  size_t at = 0;
  ErrorCode rc = GrowNativeImage(&image, sizeof(NativeHeader), undo_error::kNoMemory, &at);
  if (rc != kOk) return rc;
  uint16_t count = 0;
  rc = WriteEmbeddedObjects(instance, window, kSnapshotOption, nullptr, id, &image, &count);
  if (rc == kOk && count == 0) rc = undo_error::kNothingToRecord;
  if (rc == kOk) {
    ImageLock lock(image.handle);
    if (lock.data() == nullptr) {
      rc = kLockFailed;
    } else {
      const NativeHeader header{kNativeVersion, 0, kNativePieceOffset, count, static_cast<uint32_t>(sizeof(NativeHeader))};
      std::memcpy(lock.data(), &header, sizeof(header));
    }
  }
  if (rc != kOk) {
    FreeNativeImage(&image);
    return rc;
  }
  if (record->held_block != nullptr) GlobalFree(record->held_block);
  record->held_block = image.handle;
  record->lparam_value = reinterpret_cast<uint64_t>(image.handle);
  record->flags |= kRecordKeepSelection | kRecordCollapseAfter;
  record->replay_message = QDM_UNDORESTOREOBJECT;
  return kOk;
}

// Deleting an object on the page: the inverse brings it back from its image.
uint32_t CaptureDeletion(HWND window, CEditorInstance* instance, uint16_t id, const ObjectRecord& r, UndoRecord* record,
                         ErrorCode* error) {
  record->replay_message = QDM_DELETEOBJECT;
  record->kind = ObjectUndoKind(GetDlgCtrlID(r.window), 0);
  record->wparam_value = id;
  record->flags |= kRecordKeepSelection | kRecordCollapseAfter;
  UndoRecord* inverse = NewInverseRecord();
  if (inverse == nullptr) {
    *error = undo_error::kNoMemory;
    return kRecDropOnZero;
  }
  inverse->kind = record->kind;
  record->inverse = inverse;
  *error = CaptureObjectImage(window, instance, id, inverse);
  return kRecDropOnZero;
}

bool IsChangeMessage(UINT message) {
  switch (message) {
    case QDM_SETIMAGESAVEFORMAT:
    case QDM_SETIMAGESAVESETTINGS:
    case QDM_MOVEOBJECT:
    case QDM_SCALEOBJECT:
    case QDM_RESIZEOBJECT:
    case QDM_SCALEOBJECTPROPORTIONAL:
    case QDM_SETIMAGEFILENAME:
    case QDM_SETOBJECTNAME:
    case QDM_SETOBJECTNUMBER:
    case QDM_SETOBJECTINFOSTRING:
    case QDM_SETOBJECTDESCRIPTION: return true;
    default: return false;
  }
}

// A string of the entry, empty when it has none.
HGLOBAL CopyEntryString(CWideString* text) {
  static const WCHAR kEmpty[1] = {0};
  const WCHAR* chars = text != nullptr ? text->GetText() : nullptr;
  return CopyStringBlock(chars != nullptr ? chars : kEmpty);
}

// What the message sets, in the main record, and the object's value before it, in the inverse.
ErrorCode FillChange(UINT message, LPARAM lparam, const ObjectRecord& r, UndoRecord* record, UndoRecord* inverse) {
  switch (message) {
    case QDM_SETIMAGESAVEFORMAT:
      record->lparam_value = static_cast<uint64_t>(lparam);
      inverse->lparam_value = static_cast<uint16_t>(r.save_format);
      return kOk;
    case QDM_SETIMAGESAVESETTINGS:
      record->lparam_value = static_cast<uint64_t>(lparam);
      inverse->lparam_value = static_cast<uint64_t>(static_cast<uint16_t>(r.save_quality)) << 16 |
                              static_cast<uint16_t>(r.save_resolution);
      return kOk;
    case QDM_MOVEOBJECT:
    case QDM_SCALEOBJECT:
    case QDM_RESIZEOBJECT:
    case QDM_SCALEOBJECTPROPORTIONAL: {
      if (lparam == 0) return undo_error::kNothingToRecord;
      const RECT now{r.x, r.y, r.x + ScaledWidth(r), r.y + ScaledHeight(r)};
      record->lparam_block = AllocCopyBlock(reinterpret_cast<const void*>(lparam), sizeof(RECT));
      inverse->lparam_block = AllocCopyBlock(&now, sizeof(RECT));
      break;
    }
    case QDM_SETOBJECTNUMBER:
      record->lparam_value = static_cast<uint64_t>(lparam);
      inverse->lparam_value = r.user_number;
      return kOk;
    case QDM_SETIMAGEFILENAME:
    case QDM_SETOBJECTNAME:
    case QDM_SETOBJECTINFOSTRING:
    case QDM_SETOBJECTDESCRIPTION: {
      CWideString* old = message == QDM_SETIMAGEFILENAME ? r.file_name
                         : message == QDM_SETOBJECTNAME  ? r.name
                         : message == QDM_SETOBJECTINFOSTRING ? r.info
                                                              : r.description;
      if (lparam != 0) record->lparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(lparam));
      inverse->lparam_block = CopyEntryString(old);
      if (lparam != 0 && record->lparam_block == nullptr) return undo_error::kNoMemory;
      break;
    }
    default: return undo_error::kNothingToRecord;
  }
  return inverse->lparam_block == nullptr ? undo_error::kNoMemory : kOk;
}

// An object's attribute changed: the inverse sets the value it had.
uint32_t CaptureChange(UINT message, LPARAM lparam, uint16_t id, const ObjectRecord& r, UndoRecord* record,
                       ErrorCode* error) {
  record->replay_message = message;
  record->kind = ObjectUndoKind(GetDlgCtrlID(r.window), 1);
  record->wparam_value = id;
  record->flags |= kRecordKeepSelection | kRecordCollapseAfter;
  UndoRecord* inverse = NewInverseRecord();
  if (inverse == nullptr) {
    *error = undo_error::kNoMemory;
    return kRecDropOnZero;
  }
  inverse->kind = record->kind;
  inverse->flags = kRecordKeepSelection | kRecordCollapseAfter;
  inverse->replay_message = message;
  inverse->wparam_value = id;
  record->inverse = inverse;
  *error = FillChange(message, lparam, r, record, inverse);
  return kRecDropOnZero;
}

}  // namespace

bool IsObjectUndoMessage(UINT message) {
  return message == QDM_INSERTOBJECTEX || message == QDM_DELETEOBJECT || IsChangeMessage(message);
}

uint32_t CaptureObjectUndo(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                           UndoRecord* record, ErrorCode* error) {
  if (message == QDM_INSERTOBJECTEX) {
    if (lparam == 0) return 0;
    const auto& request = *reinterpret_cast<const ObjectInsertRequest*>(lparam);
    if (request.flags & kObjectDrawWithMouse) return 0;
    // In-text and paragraph objects go with the text's own records; these are on the page.
    if (request.insertion_mode == kObjectAsCharacter || (request.flags & kObjectParagraphAnchored) != 0) return 0;
    record->replay_message = message;
    record->kind = InsertedKind(wparam, request);
    record->flags |= kRecordCollapseAfter;
    UndoRecord* inverse = NewInverseRecord();
    if (inverse == nullptr) {
      *error = undo_error::kNoMemory;
      return kRecDropOnZero;
    }
    inverse->flags = kRecordKeepSelection;
    inverse->replay_message = QDM_DELETEOBJECT;
    inverse->kind = record->kind;
    record->inverse = inverse;
    return kRecDropOnLowZero | kRecComplete;
  }
  uint16_t id = static_cast<uint16_t>(wparam & 0xFFFF);
  if (id == 0 && instance->selected_object_window != nullptr) id = GetObjectIdFromWindow(instance->selected_object_window);
  ObjectRecord r{};
  if (id == 0 || GetObjectEntry(id, &r) == 0 || (r.state & kObjectPending) != 0 || !IsLive(r)) return 0;
  if (IsChangeMessage(message)) return CaptureChange(message, lparam, id, r, record, error);
  if (!IsPositioned(r) || (r.flags & kObjectParagraphAnchored) != 0) return 0;
  return CaptureDeletion(window, instance, id, r, record, error);
}

ErrorCode CompleteObjectInsertRecord(HWND window, CEditorInstance* instance, LRESULT result, UndoRecord* record) {
  const auto id = static_cast<uint16_t>(result & 0xFFFF);
  if (id == 0) return kOk;
  if (record->inverse != nullptr) record->inverse->wparam_value = id;
  return CaptureObjectImage(window, instance, id, record);
}

LRESULT RestoreObjectFromImage(HWND window, CEditorInstance* instance, HGLOBAL image, ErrorCode* error) {
  const size_t size = image != nullptr ? GlobalSize(image) : 0;
  if (size < sizeof(NativeHeader)) return 0;
  ImageLock lock(image);
  if (lock.data() == nullptr) {
    *error = kLockFailed;
    return 0;
  }
  NativeHeader header;
  std::memcpy(&header, lock.data(), sizeof(header));
  if (header.object_offset > size) return 0;
  NativeCursor cursor = MakeNativeCursor(lock.data(), size);
  cursor.position = header.object_offset;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  const NativeReadContext context{window, dc.get(), instance, kNativeVersion, nullptr, nullptr, nullptr};
  const uint16_t before = Objects() != nullptr ? Objects()->FreeId() : 0;
  *error = ReadEmbeddedObjects(context, &cursor, header.object_count, kNativeVersion);
  if (*error != kOk) return 0;
  ObjectRecord r{};
  if (before == 0 || GetObjectEntry(before, &r) == 0) return 0;
  const int32_t band[2] = {r.y - r.distance_top, r.y + ScaledHeight(r) + r.distance_bottom};
  (void)ReformatAndDisplay(window, dc.get(), band, instance, kReformatYRange);
  return 1;
}

}  // namespace qd
