// Undo of positioned objects (see object_undo.h).
#include "undo/object_undo.h"

#include <algorithm>
#include <cstddef>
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
#include "edit/selection_positions.h"
#include "objects/object_anchor.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_attributes.h"
#include "objects/object_dialog_record.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/selected_object_deletion.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "undo/flat_copies.h"
#include "undo/paste_undo.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"
#include "undo/undo_snapshot.h"

namespace qd {
namespace {

constexpr uint32_t kSnapshotOption = 0x8000;
constexpr ErrorCode kLockFailed = 14927;
// The line feed that ends a paragraph in a block's text.
constexpr WCHAR kParagraphMark = 10;
// The lParam value of an open record that spans a paragraph (its object anchored there).
constexpr uint64_t kParagraphRecord = 1;
constexpr uint32_t kTextFrameChangedKind = 37;
// A plain RGB colour uses the low 24 bits, so this bit cannot be mistaken for part of one.
constexpr uint32_t kAutomaticFrameColour = 0x40000000;
constexpr ErrorCode kDialogCopyFailed = 14929;

// Kinds by the object's control id: deleted, changed, inserted.
uint32_t ObjectUndoKind(int control_id, int column) {
  // For example, a chart with column 1 gives 49. A control id without a row falls through to the
  // general numbers below.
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

// Chosen before the object exists, so there is no control id to look up yet. The numbers must
// agree with the "inserted" column of ObjectUndoKind. The host's kind is consulted only when
// wparam names none of the three kinds tested first.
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

// Null when memory is short, which callers must check before filling it. The handle serves
// directly as the record's address, so the block must be a fixed one.
UndoRecord* NewInverseRecord() {
  return static_cast<UndoRecord*>(static_cast<void*>(AllocCopyBlock(nullptr, sizeof(UndoRecord))));
}

// The held block: a native image holding only this object; its replay restores it.
ErrorCode CaptureObjectImage(HWND window, CEditorInstance* instance, uint16_t id, UndoRecord* record) {
  NativeImage image;
  size_t at = 0;
  // Room for the header is reserved at the front before the object is written behind it; the
  // header itself can be filled in only once the count is known.
  ErrorCode rc = GrowNativeImage(&image, sizeof(NativeHeader), undo_error::kNoMemory, &at);
  if (rc != kOk) return rc;
  uint16_t count = 0;
  rc = WriteEmbeddedObjects(instance, window, kSnapshotOption, nullptr, id, &image, &count);
  // The writer can succeed without writing anything. An image without an object would restore
  // nothing, so this counts as a failure.
  if (rc == kOk && count == 0) rc = undo_error::kNothingToRecord;
  if (rc == kOk) {
    // The inner scope releases the lock before the image is freed or handed to the record.
    ImageLock lock(image.handle);
    if (lock.data() == nullptr) {
      rc = kLockFailed;
    } else {
      // The count and the offset of the object data, directly behind this header, are what
      // RestoreObjectFromImage reads to find the object again.
      const NativeHeader header{kNativeVersion, 0, kNativePieceOffset, count, static_cast<uint32_t>(sizeof(NativeHeader))};
      std::memcpy(lock.data(), &header, sizeof(header));
    }
  }
  if (rc != kOk) {
    FreeNativeImage(&image);
    return rc;
  }
  // An earlier image is released only now that the new one is complete, so a failure above leaves
  // the record as it was.
  if (record->held_block != nullptr) GlobalFree(record->held_block);
  record->held_block = image.handle;
  // The same handle in two roles: held_block is the one that gets freed, lparam_value is the
  // argument of the replayed message.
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
  // The inverse is attached before its image is captured, so it stays reachable from the record if
  // that fails and only the error is reported.
  record->inverse = inverse;
  *error = CaptureObjectImage(window, instance, id, inverse);
  return kRecDropOnZero;
}

// FillChange must have a case for each message listed here; one without a case would end as
// kNothingToRecord.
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
  // An entry without a string gives a block holding an empty one, so the undo sets an empty text
  // and FillChange can take a null result as a failed copy.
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
      // Quality goes into the high word and resolution into the low one, the form the message
      // takes: 75 and 300 give 0x004B012C. The casts to 16 bits keep a negative value from
      // spreading into the other half.
      inverse->lparam_value = static_cast<uint64_t>(static_cast<uint16_t>(r.save_quality)) << 16 |
                              static_cast<uint16_t>(r.save_resolution);
      return kOk;
    case QDM_MOVEOBJECT:
    case QDM_SCALEOBJECT:
    case QDM_RESIZEOBJECT:
    case QDM_SCALEOBJECTPROPORTIONAL: {
      if (lparam == 0) return undo_error::kNothingToRecord;
      // The former rectangle is built from the scaled size: x 1000 with a scaled width of 500
      // gives right 1500. All four messages share it, so undoing a move also sets the size, and
      // undoing a resize the position.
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
      // The order of this chain follows the case labels above; the last branch stands for the
      // description, so a further string message needs its own test here.
      CWideString* old = message == QDM_SETIMAGEFILENAME ? r.file_name
                         : message == QDM_SETOBJECTNAME  ? r.name
                         : message == QDM_SETOBJECTINFOSTRING ? r.info
                                                              : r.description;
      // A null lParam stays null in the main record and is replayed as such; the old value is
      // copied in either case.
      if (lparam != 0) record->lparam_block = CopyStringBlock(reinterpret_cast<const WCHAR*>(lparam));
      inverse->lparam_block = CopyEntryString(old);
      if (lparam != 0 && record->lparam_block == nullptr) return undo_error::kNoMemory;
      break;
    }
    default: return undo_error::kNothingToRecord;
  }
  // The cases holding a plain number have returned by now; those that reach this line need a block
  // in the inverse.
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
  // Undo and redo send the same message to the same object and differ only in the value they
  // carry.
  inverse->replay_message = message;
  inverse->wparam_value = id;
  // The inverse belongs to the record before FillChange runs, so blocks allocated there are not
  // lost when it reports an error.
  record->inverse = inverse;
  *error = FillChange(message, lparam, r, record, inverse);
  return kRecDropOnZero;
}

// The held block: an image of caret .. anchor, which QDM_UNDOREPLACETEXT puts back.
ErrorCode HoldRangeImage(CEditorInstance* instance, int32_t caret, int32_t anchor, UndoRecord* record) {
  // Unlike CaptureObjectImage, this passes the image in wparam_value and clears lparam_value.
  // Clearing it also removes the kParagraphRecord mark or the pasted object's id, so callers must
  // have read those first.
  HGLOBAL image = nullptr;
  const ErrorCode rc = GetRangeAsNative(instance, caret, anchor, 0, &image);
  if (rc != kOk) return rc;
  if (record->held_block != nullptr) GlobalFree(record->held_block);
  record->held_block = image;
  record->wparam_value = reinterpret_cast<uint64_t>(image);
  record->lparam_value = 0;
  record->replay_message = QDM_UNDOREPLACETEXT;
  return kOk;
}

// An object going into the text as a character: the record stands where it goes (the
// caret, to which the insertion collapses the selection), so the snapshot taken before holds
// the text without it.
uint32_t CaptureInTextInsertion(CEditorInstance* instance, UINT message, int32_t position, uint32_t kind,
                                UndoRecord* record) {
  // A negative position means the caret, which is how QDM_INSERTIMAGE arrives here since it
  // carries no position of its own.
  if (position < 0) {
    SelectionPositions positions{};
    GetSelectionPositions(instance, &positions);
    position = positions.caret;
  }
  // Both ends are equal, so the record spans no text; kRecOwnPositions goes with positions set
  // here instead of the current selection.
  record->caret_position = record->anchor_position = position;
  record->replay_message = message;
  record->kind = kind;
  record->flags |= kRecordCollapseAfter;
  return kRecDropOnLowZero | kRecComplete | kRecOwnPositions;
}

// The paragraph holding a position (the caret's for -1): its first position and the one
// behind its mark.
bool ParagraphRangeAt(CEditorInstance* instance, int32_t position, int32_t* start, int32_t* end) {
  uint16_t offset = instance->caret.offset;
  // A negative position uses the caret's block and offset as they are; otherwise the lookup
  // overwrites the offset.
  const CTextBlock* block = position < 0 ? instance->caret.block : FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return false;
  // The end of a block is the start of the next one's first paragraph.
  if (offset == block->length && block->next != nullptr) {
    block = block->next;
    offset = 0;
  }
  const WCHAR* chars = block->chars();
  // The search runs back to just behind the previous mark and forward to the next one, within this
  // block. With the text "ab", mark, "cd", mark and offset 4, a becomes 3 and b 5, then 6 to take
  // in the mark; a block starting at 100 gives 103 to 106.
  int a = offset;
  while (a > 0 && chars[a - 1] != kParagraphMark) --a;
  int b = offset;
  while (b < block->length && chars[b] != kParagraphMark) ++b;
  // Without a mark before the block's end the range stops at the block's length.
  if (b < block->length) ++b;
  const int32_t base = GetBlockStartPos(instance, block);
  *start = base + a;
  *end = base + b;
  return true;
}

// An object anchored to a paragraph, going in or out: the record spans the paragraph, whose
// snapshot undoes it; the completion keeps the paragraph as it is afterwards for the redo.
uint32_t CaptureParagraphObject(CEditorInstance* instance, UINT message, int32_t position, uint32_t kind,
                                UndoRecord* record) {
  int32_t start = 0;
  int32_t end = 0;
  // Without a paragraph nothing is recorded, and the record has not been changed yet.
  if (!ParagraphRangeAt(instance, position, &start, &end)) return 0;
  record->anchor_position = start;
  record->caret_position = end;
  record->replay_message = message;
  record->kind = kind;
  // Marks the record for CompleteObjectRecord, which otherwise could not tell it from an object in
  // the text, as neither has an inverse.
  record->lparam_value = kParagraphRecord;
  record->flags |= kRecordCollapseAfter;
  // A deletion is judged by its whole result, an insertion by the low word, where the new object's
  // id is returned.
  return (message == QDM_DELETEOBJECT ? kRecDropOnZero : kRecDropOnLowZero) | kRecComplete | kRecOwnPositions;
}

// An object in the text is deleted with its character; the snapshot brings both back. The
// redo clears the character again: an object made again by the undo has a new id.
uint32_t CaptureInTextDeletion(CEditorInstance* instance, uint16_t id, const ObjectRecord& r, UndoRecord* record) {
  uint16_t kind = 0;
  const int32_t p = GetObjectTextPosition(instance, id, &kind);
  // Text positions count from 1 here, so a value below 1 means the object has no place in the
  // text. An anchor of another kind has no character to delete.
  if (p < 1 || kind != kAnchorAsCharacter) return 0;
  // The selection covers just the object's character: p 8 gives 7 to 8.
  record->caret_position = p;
  record->anchor_position = p - 1;
  record->replay_message = QDM_DELETEOBJECT;  // WM_CLEAR once the deletion is done
  record->kind = ObjectUndoKind(GetDlgCtrlID(r.window), 0);
  record->flags |= kRecordCollapseAfter;  // the replay clears the recorded selection
  return kRecDropOnZero | kRecComplete | kRecOwnPositions;
}

// The public attribute record with its string (the data pointer at 48), in one block.
HGLOBAL CopyObjectAttributesForUndo(const ObjectInsertRequest& request) {
  // Only this pointer is followed, so the string travels in the same block and is freed along with
  // it.
  static constexpr size_t kStringAt[1] = {offsetof(ObjectInsertRequest, data)};
  return CopyRecordWithStrings(&request, sizeof(request), kStringAt, 1);
}

// A request whose values, keep-values completed, are the object's own records nothing.
bool ChangesNothing(const ObjectInsertRequest& request, const ObjectInsertRequest& now, uint16_t id,
                    CEditorInstance* instance) {
  ObjectRecord r{};
  // If the entry cannot be read the request counts as a change, so it is recorded.
  if (GetObjectEntry(id, &r) == 0) return false;
  // The keep-values are filled in on a copy; the caller's request must stay as sent, since it is
  // what the redo will replay.
  ObjectInsertRequest wanted = request;
  CompleteObjectAttributes(&wanted, r, instance);
  return wanted.insertion_mode == now.insertion_mode && wanted.x == now.x && wanted.y == now.y &&
         wanted.width == now.width && wanted.height == now.height &&
         wanted.horizontal_scale == now.horizontal_scale && wanted.vertical_scale == now.vertical_scale &&
         wanted.distance_left == now.distance_left && wanted.distance_top == now.distance_top &&
         wanted.distance_right == now.distance_right && wanted.distance_bottom == now.distance_bottom &&
         wanted.flags == now.flags && wanted.z_order == now.z_order && wanted.transparency == now.transparency &&
         wanted.object_bits == now.object_bits;
}

// All of an object's attributes at once: the inverse sets the attributes it had.
uint32_t CaptureAttributes(HWND window, LPARAM lparam, uint16_t id, CEditorInstance* instance, UndoRecord* record,
                           ErrorCode* error) {
  if (lparam == 0) return 0;
  ObjectInsertRequest now{};
  now.version = 3405;
  // Read before anything is allocated: these values serve both for the comparison and as the state
  // the inverse puts back.
  if (GetObjectAttributes(window, instance, id, &now) == 0) return 0;
  if (ChangesNothing(*reinterpret_cast<const ObjectInsertRequest*>(lparam), now, id, instance)) return 0;
  UndoRecord* inverse = NewInverseRecord();
  if (inverse == nullptr) {
    *error = undo_error::kNoMemory;
    return kRecDropOnZero;
  }
  const auto& request = *reinterpret_cast<const ObjectInsertRequest*>(lparam);
  record->replay_message = QDM_SETOBJECTATTRIBUTESEX;
  record->kind = 0;  // set by the caller
  record->wparam_value = id;
  record->flags |= kRecordKeepSelection | kRecordCollapseAfter;
  record->lparam_block = CopyObjectAttributesForUndo(request);
  inverse->flags = kRecordKeepSelection | kRecordCollapseAfter;
  inverse->replay_message = QDM_SETOBJECTATTRIBUTESEX;
  inverse->wparam_value = id;
  inverse->lparam_block = CopyObjectAttributesForUndo(now);
  record->inverse = inverse;
  // A copy that failed leaves a null block; the other stays attached to its record, and one error
  // covers both.
  if (record->lparam_block == nullptr || inverse->lparam_block == nullptr) *error = undo_error::kNoMemory;
  return kRecDropOnZero | kRecDropOnLowZero;
}

// The same messages must have a case in CaptureTextFrameChange, where the former value is fetched.
bool IsTextFrameChangeMessage(UINT message) {
  switch (message) {
    case QDM_SETTEXTFRAMEBACKCOLOR:
    case QDM_SETTEXTFRAMEBORDERWIDTH:
    case QDM_SETTEXTFRAMEMARGINS:
    case QDM_SETTEXTFRAMEBORDERCOLOR:
    case QDM_SETTEXTFRAMEOPTIONS: return true;
    default: return false;
  }
}

// A colour as its get message tells it: answer 1 is the automatic colour.
uint64_t FrameColour(HWND window, UINT get, uint16_t id) {
  // Starts at 0, so a get message that writes nothing yields black unless it answers 1.
  COLORREF colour = 0;
  return SendMessageW(window, get, id, reinterpret_cast<LPARAM>(&colour)) == 1 ? uint64_t{kAutomaticFrameColour}
                                                                               : uint64_t{colour};
}

// A text frame's look changed through its owner: the inverse sets what the frame had, as the
// owner's get messages tell it (the text snapshot does not hold it).
uint32_t CaptureTextFrameChange(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                                UndoRecord* record, ErrorCode* error) {
  uint16_t id = static_cast<uint16_t>(wparam & 0xFFFF);
  if (id == 0 && instance->selected_object_window != nullptr) id = GetObjectIdFromWindow(instance->selected_object_window);
  ObjectRecord r{};
  // These messages are recorded for text frames only; an id of another kind of object gives no
  // record.
  if (id == 0 || GetObjectEntry(id, &r) == 0 || !IsLive(r) || GetObjectKind(r) != kKindTextFrame) return 0;
  // The margins are read through the pointer below, so a null one is turned away before anything
  // is allocated.
  if (message == QDM_SETTEXTFRAMEMARGINS && lparam == 0) return 0;
  UndoRecord* inverse = NewInverseRecord();
  if (inverse == nullptr) {
    *error = undo_error::kNoMemory;
    return kRecDropOnZero;
  }
  record->replay_message = message;
  record->kind = kTextFrameChangedKind;
  record->wparam_value = id;
  record->flags |= kRecordKeepSelection | kRecordCollapseAfter;
  inverse->kind = record->kind;
  inverse->flags = kRecordKeepSelection | kRecordCollapseAfter;
  inverse->replay_message = message;
  inverse->wparam_value = id;
  record->inverse = inverse;
  // Right for the messages whose lParam is the value itself; the margins case replaces it, because
  // there lParam is a pointer.
  record->lparam_value = static_cast<uint64_t>(lparam);
  switch (message) {
    case QDM_SETTEXTFRAMEBACKCOLOR: inverse->lparam_value = FrameColour(window, QDM_GETTEXTFRAMEBACKCOLOR, id); break;
    case QDM_SETTEXTFRAMEBORDERCOLOR:
      inverse->lparam_value = FrameColour(window, QDM_GETTEXTFRAMEBORDERCOLOR, id);
      break;
    case QDM_SETTEXTFRAMEBORDERWIDTH: {
      uint16_t width = 0;
      // The former values are fetched here, before the message being recorded is carried out;
      // afterwards the owner would report the new ones.
      SendMessageW(window, QDM_GETTEXTFRAMEBORDERWIDTH, id, reinterpret_cast<LPARAM>(&width));
      inverse->lparam_value = width;
      break;
    }
    case QDM_SETTEXTFRAMEOPTIONS:
      inverse->lparam_value = static_cast<uint64_t>(SendMessageW(window, QDM_GETTEXTFRAMEOPTIONS, id, 0));
      break;
    case QDM_SETTEXTFRAMEMARGINS: {
      RECT margins{};
      SendMessageW(window, QDM_GETTEXTFRAMEMARGINS, id, reinterpret_cast<LPARAM>(&margins));
      // The caller's rectangle need not outlive the message, so the record keeps a copy in its
      // block and no pointer to the original.
      record->lparam_value = 0;
      record->lparam_block = AllocCopyBlock(reinterpret_cast<const void*>(lparam), sizeof(RECT));
      inverse->lparam_block = AllocCopyBlock(&margins, sizeof(RECT));
      if (record->lparam_block == nullptr || inverse->lparam_block == nullptr) *error = undo_error::kNoMemory;
      break;
    }
    default: break;
  }
  return kRecDropOnZero | kRecDropOnOne;
}

bool IsDialogMessage(UINT message) {
  return message == QDM_APPLYOBJECTDIALOG || message == QDM_OBJECTATTRIBUTESDIALOG;
}

// The dialog's record applied again by QDM_APPLYOBJECTDIALOG: the inverse holds the object's
// record as the dialog would show it now; the main record the one applied (the dialog's own
// comes attached after its OK).
uint32_t CaptureObjectDialog(HWND window, UINT message, LPARAM lparam, uint16_t id, const ObjectRecord& r,
                             CEditorInstance* instance, UndoRecord* record, ErrorCode* error) {
  // QDM_OBJECTATTRIBUTESDIALOG passes this test without a record, as its values do not exist until
  // the dialog has been closed with OK.
  if (message == QDM_APPLYOBJECTDIALOG && lparam == 0) return 0;
  ObjectDialogRecord now{};
  if (GetObjectDialogRecord(window, instance, id, 0, &now, false) == 0) return 0;
  UndoRecord* inverse = NewInverseRecord();
  if (inverse == nullptr) {
    // Once GetObjectDialogRecord has succeeded, each way out must free what it placed in the
    // record.
    FreeObjectDialogRecord(&now);
    *error = undo_error::kNoMemory;
    return kRecDropOnZero;
  }
  record->replay_message = message;
  record->kind = ObjectUndoKind(GetDlgCtrlID(r.window), 1);
  record->wparam_value = id;
  record->flags |= kRecordKeepSelection | kRecordCollapseAfter;
  inverse->kind = record->kind;
  inverse->flags = kRecordKeepSelection | kRecordCollapseAfter;
  // The inverse applies the old values directly, even when the recorded message was the one that
  // opens the dialog.
  inverse->replay_message = QDM_APPLYOBJECTDIALOG;
  inverse->wparam_value = id;
  record->inverse = inverse;
  *error = CopyObjectDialogRecordForUndo(now, inverse);
  // The inverse holds copies of its own by now, so the temporary record can go whether or not the
  // copying worked.
  FreeObjectDialogRecord(&now);
  // Returns before lparam is read as a record: for the dialog message the main record is still
  // without values, which kRecSubstitute marks.
  if (message == QDM_OBJECTATTRIBUTESDIALOG) return kRecDropOnZero | kRecDropOnOne | kRecSubstitute;
  // Skipped when the inverse failed, so the first error is the one reported.
  if (*error == kOk) *error = CopyObjectDialogRecordForUndo(*reinterpret_cast<const ObjectDialogRecord*>(lparam), record);
  return kRecDropOnZero | kRecDropOnOne;
}

}  // namespace

// Makes a flat copy of a dialog record and hands it to the undo record: the copy with its text
// goes into lparam_block, the description into held_block. Both are built before the undo record
// is touched, so any failure leaves its earlier blocks in place.
ErrorCode CopyObjectDialogRecordForUndo(const ObjectDialogRecord& dialog, UndoRecord* record) {
  // The host's barcode data is a block of its own that one undo record cannot also hold.
  if (dialog.barcode_data != nullptr) return kDialogCopyFailed;
  static constexpr size_t kStringAt[1] = {offsetof(ObjectDialogRecord, barcode_text)};
  HGLOBAL copy = CopyRecordWithStrings(&dialog, sizeof(dialog), kStringAt, 1);
  HGLOBAL description = nullptr;
  if (dialog.description != nullptr) {
    const size_t size = GlobalSize(dialog.description);
    const void* text = GlobalLock(dialog.description);
    if (text != nullptr) description = AllocCopyBlock(text, size);
    if (text != nullptr) GlobalUnlock(dialog.description);
    // Catches a failed lock as well as a failed copy, since description is still null in either
    // case. The flat copy may exist already and has to be freed.
    if (description == nullptr) {
      if (copy != nullptr) GlobalFree(copy);
      return undo_error::kNoMemory;
    }
  }
  // Checked only after the description, so that block must be released here.
  if (copy == nullptr) {
    if (description != nullptr) GlobalFree(description);
    return undo_error::kNoMemory;
  }
  // CopyRecordWithStrings returns a fixed block, so the handle is also the address of the record.
  auto* flat = static_cast<ObjectDialogRecord*>(static_cast<void*>(copy));
  // These lists belong to the dialog and are not copied, so no pointer to them may remain. The
  // description needs its pointer set by hand because it is a block of its own, outside the flat
  // copy.
  flat->export_formats = nullptr;
  flat->module_formats = nullptr;
  flat->description = description;
  // From here the undo record owns both blocks, and whatever it held before is freed.
  if (record->lparam_block != nullptr) GlobalFree(record->lparam_block);
  record->lparam_block = copy;
  if (record->held_block != nullptr) GlobalFree(record->held_block);
  record->held_block = description;
  return kOk;
}

bool IsObjectUndoMessage(UINT message) {
  // Each message accepted here needs a branch in CaptureObjectUndo; one that matches none of them
  // would be treated as a deletion at its end.
  return IsDialogMessage(message) || message == QDM_INSERTOBJECTEX || message == QDM_INSERTIMAGE || message == QDM_DELETEOBJECT ||
         message == QDM_SETOBJECTATTRIBUTESEX || IsChangeMessage(message) || IsTextFrameChangeMessage(message);
}

uint32_t CaptureObjectUndo(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                           UndoRecord* record, ErrorCode* error) {
  // Insertions come first because there is no object to look up yet; the branches after them need
  // an id.
  if (message == QDM_INSERTIMAGE) {
    if (lparam == 0) return 0;
    return CaptureInTextInsertion(instance, message, -1, InsertedKind(kKindImage, ObjectInsertRequest{}), record);
  }
  if (message == QDM_INSERTOBJECTEX) {
    if (lparam == 0) return 0;
    const auto& request = *reinterpret_cast<const ObjectInsertRequest*>(lparam);
    // With this flag no record is made here.
    if (request.flags & kObjectDrawWithMouse) return 0;
    // The way an object is placed decides how it is undone: as a character or anchored to a
    // paragraph by the text snapshot, on the page by an inverse that deletes it.
    if (request.insertion_mode == kObjectAsCharacter) {
      return CaptureInTextInsertion(instance, message, request.text_position, InsertedKind(wparam, request), record);
    }
    if ((request.flags & kObjectParagraphAnchored) != 0) {
      return CaptureParagraphObject(instance, message, request.text_position, InsertedKind(wparam, request), record);
    }
    record->replay_message = message;
    record->kind = InsertedKind(wparam, request);
    record->flags |= kRecordCollapseAfter;
    UndoRecord* inverse = NewInverseRecord();
    if (inverse == nullptr) {
      *error = undo_error::kNoMemory;
      return kRecDropOnZero;
    }
    // The new object's id is not known yet, so the inverse is left without one until
    // CompleteObjectRecord takes it from the message's result.
    inverse->flags = kRecordKeepSelection;
    inverse->replay_message = QDM_DELETEOBJECT;
    inverse->kind = record->kind;
    record->inverse = inverse;
    return kRecDropOnLowZero | kRecComplete;
  }
  // Handled before the lookup below, because CaptureTextFrameChange finds the object itself under
  // conditions of its own.
  if (IsTextFrameChangeMessage(message)) return CaptureTextFrameChange(window, message, wparam, lparam, instance, record, error);
  uint16_t id = static_cast<uint16_t>(wparam & 0xFFFF);
  // An id of 0 means the selected object; the record then stores the id found, so a replay does
  // not depend on the selection.
  if (id == 0 && instance->selected_object_window != nullptr) id = GetObjectIdFromWindow(instance->selected_object_window);
  ObjectRecord r{};
  if (id == 0 || GetObjectEntry(id, &r) == 0 || (r.state & kObjectPending) != 0 || !IsLive(r)) return 0;
  if (IsChangeMessage(message)) return CaptureChange(message, lparam, id, r, record, error);
  if (IsDialogMessage(message)) {
    // The hosted dialog applies through QDM_APPLYOBJECTDIALOG, which records itself.
    if (message == QDM_OBJECTATTRIBUTESDIALOG && ((wparam >> 16) & 0xFFFF) == 1) return 0;
    return CaptureObjectDialog(window, message, lparam, id, r, instance, record, error);
  }
  if (message == QDM_SETOBJECTATTRIBUTESEX) {
    const uint32_t flags = CaptureAttributes(window, lparam, id, instance, record, error);
    // CaptureAttributes leaves the kind to this place, where the object's window is at hand. There
    // is no inverse when nothing changed or memory ran out.
    record->kind = ObjectUndoKind(GetDlgCtrlID(r.window), 1);
    if (record->inverse != nullptr) record->inverse->kind = record->kind;
    return flags;
  }
  // The tests go from text to page: first an object standing as a character, then one anchored to
  // a paragraph, last one positioned on the page, which needs an image to come back.
  if (r.mode == kObjectAsCharacter) return CaptureInTextDeletion(instance, id, r, record);
  if ((r.flags & kObjectParagraphAnchored) != 0) {
    uint16_t kind = 0;
    const int32_t p = GetObjectTextPosition(instance, id, &kind);
    if (p < 1 || kind != kAnchorToParagraph) return 0;
    // The anchor position counts from 1, hence p - 1 for the lookup of the paragraph.
    return CaptureParagraphObject(instance, message, p - 1, ObjectUndoKind(GetDlgCtrlID(r.window), 0), record);
  }
  if (!IsPositioned(r) || (r.flags & kObjectParagraphAnchored) != 0) return 0;
  return CaptureDeletion(window, instance, id, r, record, error);
}

ErrorCode CompleteObjectRecord(HWND window, CEditorInstance* instance, UINT message, LRESULT result,
                               UndoRecord* record) {
  // Must come first: a paragraph record may also be a deletion, and the branch below would turn
  // its replay into WM_CLEAR.
  if (record->inverse == nullptr && record->lparam_value == kParagraphRecord) {
    // The paragraph as the change left it.
    return HoldRangeImage(instance, record->caret_position, record->anchor_position, record);
  }
  if (message == QDM_DELETEOBJECT) {
    // Without an inverse the object was a character in the text, and clearing the recorded
    // selection repeats its deletion. An object on the page keeps QDM_DELETEOBJECT with its id.
    if (record->inverse == nullptr) record->replay_message = WM_CLEAR;
    return kOk;
  }
  const auto id = static_cast<uint16_t>(result & 0xFFFF);
  // The low word of the result is the new object's id; 0 means none was made, so there is nothing
  // to complete.
  if (id == 0) return kOk;
  if (record->inverse == nullptr) {
    // In the text: redone by putting its character, as an image, where the selection was.
    const int32_t at = std::min(record->caret_position, record->anchor_position);
    // The object now occupies one position from where the insertion went in: inserted at 12, the
    // image covers 12 to 13.
    return HoldRangeImage(instance, at + 1, at, record);
  }
  // Only now does the inverse know which object to delete.
  if (record->inverse != nullptr) record->inverse->wparam_value = id;
  // The redo restores the finished object from this image instead of sending the insertion again.
  return CaptureObjectImage(window, instance, id, record);
}

ErrorCode CompleteObjectPasteRecord(HWND window, CEditorInstance* instance, UndoRecord* record) {
  record->flags |= kRecordCollapseAfter;
  // A new object's id is attached; 0 when the paste went into the selected object.
  uint16_t id = static_cast<uint16_t>(record->lparam_value & 0xFFFF);
  const bool into_selected = id == 0;
  if (into_selected && instance->selected_object_window != nullptr) {
    id = GetObjectIdFromWindow(instance->selected_object_window);
  }
  ObjectRecord r{};
  // The record was made for a paste that took an object; without a live one there is nothing to
  // undo by object, which the caller learns from kNoObject.
  if (id == 0 || GetObjectEntry(id, &r) == 0 || !IsLive(r)) return undo_error::kNoObject;
  uint16_t kind = 0;
  const int32_t p = GetObjectTextPosition(instance, id, &kind);
  if (p >= 1 && kind == kAnchorToParagraph) {
    // Its paragraph as the paste left it; the snapshot taken before holds it without.
    int32_t start = 0;
    int32_t end = 0;
    // The paragraph is looked up after the paste, so the range already includes the new object's
    // anchor.
    if (!ParagraphRangeAt(instance, p - 1, &start, &end)) return undo_error::kNoObject;
    record->anchor_position = start;
    record->caret_position = end;
    return HoldRangeImage(instance, end, start, record);
  }
  if (p >= 1 && kind == kAnchorAsCharacter) {
    // The two cases differ in the recorded selection: over the object, from p - 1 to p, when the
    // redo must replace it, and empty at p - 1 when it must only insert.
    if (into_selected) {
      // The object took the paste in place: the redo puts it, as it is now, over itself.
      record->anchor_position = p;
      record->caret_position = p - 1;
      return HoldRangeImage(instance, p, p - 1, record);
    }
    // The object went in at p - 1 without replacing anything: the redo puts its character
    // there again, and takes no character of the text with it.
    record->caret_position = record->anchor_position = p - 1;
    return HoldRangeImage(instance, p, p - 1, record);
  }
  // What is left must be a new object on the page; anything else cannot be undone by deleting the
  // object.
  if (into_selected || p >= 1 || !IsPositioned(r) || (r.flags & kObjectParagraphAnchored) != 0) {
    return undo_error::kNoObject;
  }
  // On the page: undone by deleting it, redone from its image.
  UndoRecord* inverse = NewInverseRecord();
  if (inverse == nullptr) return undo_error::kNoMemory;
  inverse->flags = kRecordKeepSelection;
  inverse->replay_message = QDM_DELETEOBJECT;
  inverse->kind = record->kind;
  inverse->wparam_value = id;
  record->inverse = inverse;
  // The inverse now does the undoing, so the text snapshot is released and its pointer cleared to
  // prevent a second free.
  if (record->snapshot != nullptr) GlobalFree(record->snapshot);
  record->snapshot = nullptr;
  // The attached id has been used; CaptureObjectImage puts the image handle here when it succeeds.
  record->lparam_value = 0;
  return CaptureObjectImage(window, instance, id, record);
}

uint32_t CaptureObjectClear(HWND window, UINT message, CEditorInstance* instance, UndoRecord* record,
                            ErrorCode* error) {
  const uint16_t id = ObjectToClear(instance);
  if (id == 0) return 0;
  // The clear is recorded like a deletion of that object, so the three placements are told apart
  // in one place.
  const uint32_t flags = CaptureObjectUndo(window, QDM_DELETEOBJECT, id, 0, instance, record, error);
  if (flags == 0) return 0;
  // The record keeps the clearing message while it is being handled; CompleteObjectClearRecord
  // sets the deletion afterwards.
  record->replay_message = message;
  return flags | kRecDropOnOne | kRecComplete;
}

ErrorCode CompleteObjectClearRecord(HWND window, CEditorInstance* instance, LRESULT result, UndoRecord* record) {
  // Only a clear that took an object completes (a text clear has nothing to finish).
  record->replay_message = QDM_DELETEOBJECT;
  // Goes through the same completion as a real deletion, which may replace the message once more:
  // WM_CLEAR for an object in the text, QDM_UNDOREPLACETEXT for one anchored to a paragraph.
  return CompleteObjectRecord(window, instance, QDM_DELETEOBJECT, result, record);
}

LRESULT RestoreObjectFromImage(HWND window, CEditorInstance* instance, HGLOBAL image, ErrorCode* error) {
  const size_t size = image != nullptr ? GlobalSize(image) : 0;
  // An image too short for its header restores nothing and sets no error; a null handle counts as
  // size 0.
  if (size < sizeof(NativeHeader)) return 0;
  ImageLock lock(image);
  if (lock.data() == nullptr) {
    *error = kLockFailed;
    return 0;
  }
  NativeHeader header;
  // Copied out rather than read in place, so the header's alignment in the image does not matter.
  std::memcpy(&header, lock.data(), sizeof(header));
  // The offset comes from the image, so it is checked against the block's size before the cursor
  // is moved there.
  if (header.object_offset > size) return 0;
  NativeCursor cursor = MakeNativeCursor(lock.data(), size);
  cursor.position = header.object_offset;
  WindowDc dc(window);
  if (dc.get() != nullptr) SetTwipsMapping(dc.get(), 0, instance->zoom, 2, instance);
  const NativeReadContext context{window, dc.get(), instance, kNativeVersion, nullptr, nullptr, nullptr};
  // The id the list would give out next is noted before reading, since the restored object is
  // expected under it and the reader returns only an error code. Read afterwards, it would name a
  // different, free id.
  const uint16_t before = Objects() != nullptr ? Objects()->FreeId() : 0;
  *error = ReadEmbeddedObjects(context, &cursor, header.object_count, kNativeVersion);
  if (*error != kOk) return 0;
  ObjectRecord r{};
  // Without an entry under that id there is nothing to lay out again, and the answer is 0 although
  // the reading succeeded.
  if (before == 0 || GetObjectEntry(before, &r) == 0) return 0;
  // The strip to format again includes the object's distances: y 1000, height 500, 100 above and
  // 50 below give 900 to 1550.
  const int32_t band[2] = {r.y - r.distance_top, r.y + ScaledHeight(r) + r.distance_bottom};
  (void)ReformatAndDisplay(window, dc.get(), band, instance, kReformatYRange);
  return 1;
}

}  // namespace qd
