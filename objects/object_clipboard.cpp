/*
 * Copies the selected object to the clipboard and pastes it back as one block: an
 * ObjectInsertRequest in front, followed for host-drawn objects by the bytes the owner supplies.
 * Copying reads the object's attributes, stamps the record with a transfer version, clears its
 * data pointer and passes the block to the internal or the system clipboard. Pasting first takes a
 * byte copy of the block and frees the original, then either feeds the selected object or inserts
 * a new one under a free id. Paste results share one shape: 2 for taken, 0 for nothing taken, an
 * error code in the high word.
 */
#include "objects/object_clipboard.h"

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/owner_road.h"
#include "exchange/transfer_formats.h"
#include "core/notifications.h"
#include "objects/image_module.h"
#include "objects/image_replace.h"
#include "objects/object_attributes.h"
#include "objects/object_insertion.h"
#include "objects/object_list.h"
#include "objects/object_window_by_id.h"
#include "objects/selected_object_deletion.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {
namespace {

// Stamped into copied records and compared on paste. A record with another value is ignored;
// PasteImage then still takes the picture, with a default placement.
constexpr uint16_t kTransferVersion = 3405;
constexpr size_t kRecordSize = sizeof(ObjectInsertRequest);

bool IsHostKind(int kind) { return kind == kKindChart || kind == kKindBarcode || kind == kKindDrawing; }

// Whatever is neither chart nor barcode counts as a drawing, so the kind has to pass IsHostKind
// first.
int ControlIdOfKind(int kind) {
  return kind == kKindChart ? kChartControlId : kind == kKindBarcode ? kBarcodeControlId : kDrawingControlId;
}

// The private data from the internal clipboard, the data object or the system clipboard,
// as bytes; empty when there is none or it cannot hold its record.
std::vector<uint8_t> FetchPrivateData(HWND editor, const CEditorInstance* instance, IDataObject* data) {
  std::vector<uint8_t> bytes;
  uint32_t size = 0;
  HGLOBAL block = GetTransferData(editor, instance, ObjectClipboardFormat(), data, &size);
  if (block == nullptr) return bytes;
  const auto* from = static_cast<const uint8_t*>(GlobalLock(block));
  const size_t held = GlobalSize(block);
  // The reported size must cover a whole record and fit in the real allocation, which may be
  // larger than what was asked for. A non-empty result is therefore at least kRecordSize bytes
  // long.
  if (from != nullptr && size >= kRecordSize && size <= held) bytes.assign(from, from + size);
  if (from != nullptr) GlobalUnlock(block);
  GlobalFree(block);
  return bytes;
}

// Needs a buffer that FetchPrivateData returned non-empty, since the copy takes kRecordSize bytes
// whatever the vector holds.
ObjectInsertRequest RecordOf(const std::vector<uint8_t>& bytes) {
  ObjectInsertRequest record{};
  std::memcpy(&record, bytes.data(), kRecordSize);
  return record;
}

// A pasted copy of a positioned object does not cover its source. Pointers of the record are
// the copier's, never addresses here.
void PrepareRecord(ObjectInsertRequest* record) {
  record->text_position = -1;
  record->data = nullptr;
  record->data_length = 0;
  record->second_data = nullptr;
  if (record->insertion_mode != kObjectAsCharacter) {
    record->x += kPastedObjectOffset;
    record->y += kPastedObjectOffset;
    // Alignment bits would tie x to an edge, so they go together with the shift: a source at x
    // 1000, y 500 gives a copy at 1200, 700. An object that is a character skips all this because
    // the text places it.
    record->flags &= ~kObjectAlignMask;
  }
}

// A new object from a pasted record; 2 and its id, or the insertion's error.
uint32_t InsertPastedObject(HWND editor, CEditorInstance* instance, uintptr_t kind, const ObjectInsertRequest& record,
                            bool* in_text, uint16_t* new_id) {
  ObjectList* list = Objects();
  const uint16_t id = list != nullptr ? list->FreeId() : uint16_t{0};
  // Id 0 covers both a missing list and one without a free id.
  if (id == 0) return static_cast<uint32_t>(QDERR_LIST_FULL) << 16;
  const uint32_t result = InsertObject(editor, id, instance, kind, record, kInsertPasted);
  // The low word is the id the insertion gave; 0 there means failure, and the error in the high
  // word is passed on alone.
  if ((result & 0xFFFF) == 0) return result & 0xFFFF0000u;
  *new_id = static_cast<uint16_t>(result & 0xFFFF);
  *in_text = record.insertion_mode == kObjectAsCharacter;
  InvalidateRect(editor, nullptr, TRUE);
  return 2;
}

// Callers tell "nothing selected" by id 0, not by the kind. A selected window whose entry cannot
// be read gives its id with kind -1, so it still counts as a selection but matches no kind.
int SelectedKind(const CEditorInstance* instance, uint16_t* id) {
  *id = 0;
  HWND selected = instance->selected_object_window;
  if (selected == nullptr) return -1;
  *id = GetObjectIdFromWindow(selected);
  ObjectRecord r{};
  if (*id == 0 || GetObjectEntry(*id, &r) == 0) return -1;
  return GetObjectKind(r);
}

}  // namespace

HGLOBAL CopyHostObjectData(HWND editor, CEditorInstance* instance, uint16_t* id, int* kind, uint32_t* size) {
  *id = 0;
  *kind = 0;
  *size = 0;
  uint16_t selected = 0;
  const int selected_kind = SelectedKind(instance, &selected);
  if (selected == 0) return nullptr;
  const int host_kind = selected_kind == kKindChart ? kKindChart : selected_kind == kKindBarcode ? kKindBarcode : kKindDrawing;
  ObjectInsertRequest record{};
  if (GetObjectAttributes(editor, instance, selected, &record) == 0) return nullptr;
  record.version = kTransferVersion;
  // The owner gets kind and object in one parameter, the kind in the high word: kind k and object
  // 5 give k * 65536 + 5. The size query and the fill request use the same value.
  const WPARAM which = static_cast<WPARAM>(host_kind) << 16 | selected;
  const auto host_size = static_cast<uint32_t>(NotifyOwner(instance, QDN_OBJECTCLIPBOARDSIZE, which, 0));
  // The upper bound keeps record and host data together within 0x7FFFFFFF, so the 32-bit total
  // cannot wrap. With a 92-byte record the host may report at most 2147483555 bytes.
  if (host_size == 0 || host_size > 0x7FFFFFFF - kRecordSize) return nullptr;
  // Zeroed memory, so bytes the owner leaves unwritten do not carry old heap content to the
  // clipboard.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, kRecordSize + host_size);
  auto* bytes = block != nullptr ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (bytes == nullptr) {
    if (block != nullptr) GlobalFree(block);
    return nullptr;
  }
  record.host_kind = static_cast<WORD>(host_kind);
  record.data = nullptr;
  record.data_length = host_size;
  std::memcpy(bytes, &record, kRecordSize);
  // The owner writes directly behind the record, within the size it reported, so the block stays
  // locked until the call returns. An answer of 0 discards the whole block.
  const LRESULT filled = NotifyOwner(instance, QDN_SAVEOBJECTDATA, which, reinterpret_cast<LPARAM>(bytes + kRecordSize));
  GlobalUnlock(block);
  if (filled == 0) {
    GlobalFree(block);
    return nullptr;
  }
  *id = selected;
  *kind = host_kind;
  *size = static_cast<uint32_t>(kRecordSize + host_size);
  // The caller now owns the unlocked block and must free it or hand it over.
  return block;
}

uint32_t CopySelectedHostObject(HWND editor, CEditorInstance* instance) {
  uint16_t id = 0;
  int kind = 0;
  uint32_t size = 0;
  HGLOBAL block = CopyHostObjectData(editor, instance, &id, &kind, &size);
  if (block == nullptr) return 0;
  if (UsesInternalClipboard(instance)) {
    KeepInternalImages(nullptr, 0, block, size);
    return 1;
  }
  if (!OpenClipboard(editor)) {
    GlobalFree(block);
    return static_cast<uint32_t>(QDERR_CLIPBOARDBUSY) << 16;
  }
  uint32_t result = 1;
  // The clipboard has to be emptied between opening and setting, which also makes this window its
  // owner. The system takes the block only when SetClipboardData succeeds, so both failing
  // branches free it, and all branches reach CloseClipboard.
  if (!EmptyClipboard()) {
    GlobalFree(block);
    result = static_cast<uint32_t>(QDERR_CLIPBOARDEMPTY) << 16;
  } else if (SetClipboardData(ObjectClipboardFormat(), block) == nullptr) {
    GlobalFree(block);
    result = static_cast<uint32_t>(QDERR_CLIPBOARDSET) << 16;
  }
  CloseClipboard();
  return result;
}

// The block built here holds the record alone; the picture goes by way of the image module's
// window, which is why an object without a window is refused.
uint32_t CopySelectedPicture(HWND editor, CEditorInstance* instance) {
  const uint16_t id = ObjectToClear(instance);
  ObjectRecord r{};
  if (id == 0 || GetObjectEntry(id, &r) == 0 || r.window == nullptr) return 0;
  const int kind = GetObjectKind(r);
  if (kind != kKindImage && kind != kKindSignature) return 0;
  ObjectInsertRequest record{};
  if (GetObjectAttributes(editor, instance, id, &record) == 0) return 0;
  record.version = kTransferVersion;
  record.data = nullptr;
  record.data_length = 0;
  record.second_data = nullptr;
  // Only a signature field is marked, so PasteImage can create one again; 0 leads to a plain
  // image.
  record.host_kind = static_cast<WORD>(kind == kKindSignature ? kKindSignature : 0);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, kRecordSize);
  void* bytes = block != nullptr ? GlobalLock(block) : nullptr;
  if (bytes == nullptr) {
    if (block != nullptr) GlobalFree(block);
    return 0;
  }
  std::memcpy(bytes, &record, kRecordSize);
  GlobalUnlock(block);
  if (UsesInternalClipboard(instance)) {
    // The image module keeps its own copy of the picture.
    SendMessageW(r.window, WM_COPY, 0, 0);
    KeepInternalImages(nullptr, 0, block, kRecordSize);
  } else if (SendMessageW(r.window, kImageCopy, ObjectClipboardFormat(), reinterpret_cast<LPARAM>(block)) == 0) {
    // An answer of 0 leaves the block with this function. After a success it is not freed here.
    GlobalFree(block);
    return 0;
  }
  QueueNotification(instance, QDN_CANPASTECHANGED, 0, 1);
  return 1;
}

uint16_t CanPastePrivateObjectFormat(HWND editor, const CEditorInstance* instance, IDataObject* data,
                                     uint16_t paste_code) {
  if (paste_code != 1 && paste_code != 3 && paste_code != 4) return 0;
  const std::vector<uint8_t> bytes = FetchPrivateData(editor, instance, data);
  if (bytes.empty()) return 0;
  // Picture records carry 0 or the signature kind and end in the default, so this answers for
  // host-drawn objects only.
  switch (RecordOf(bytes).host_kind) {
    case kKindBarcode: return 11;
    case kKindDrawing: return 12;
    case kKindChart: return paste_code == 4 ? 0 : 10;
    default: return 0;
  }
}

uint32_t PasteObjectsFromPrivateFormat(HWND editor, CEditorInstance* instance, bool* in_text, uint16_t* new_id) {
  *in_text = false;
  *new_id = 0;
  std::vector<uint8_t> bytes = FetchPrivateData(editor, instance, nullptr);
  if (bytes.empty()) return 0;
  ObjectInsertRequest record = RecordOf(bytes);
  if (record.version != kTransferVersion) return 0;
  const int kind = record.host_kind;
  const auto host_data_size = static_cast<uint32_t>(bytes.size() - kRecordSize);
  // Points into bytes, so the vector has to live until the notification or the insertion below is
  // done.
  uint8_t* host_data = bytes.data() + kRecordSize;
  uint16_t selected = 0;
  const int selected_kind = SelectedKind(instance, &selected);
  // With a selection only the host data is used; place and size in the record are ignored and
  // new_id stays 0. A selection of another kind takes nothing, and no new object is made instead.
  if (selected != 0) {
    if (selected_kind != kind || !IsHostKind(kind)) return 0;
    const WPARAM which = static_cast<WPARAM>(kind) << 16 | selected;
    return NotifyOwner(instance, QDN_LOADOBJECTDATA, which, reinterpret_cast<LPARAM>(host_data)) != 0 ? 2u : 0u;
  }
  if (!IsHostKind(kind)) return 0;
  PrepareRecord(&record);
  // The data is the bytes behind the record.
  record.data = host_data;
  record.data_length = host_data_size;
  ObjectList* list = Objects();
  if (list == nullptr) return 0;
  // The id is needed before the insertion because the window is created under it.
  const uint16_t id = list->FreeId();
  if (id == 0) return 0;
  HWND window = CreateObjectWindowById(editor, ControlIdOfKind(kind), id, instance);
  if (window == nullptr) return 0;
  // kEditorDrawsObject is a marker, not a window, so it must never reach DestroyWindow. In that
  // case the insertion gets the kind; otherwise it gets the window handle, and the kind stays in
  // the record.
  const bool host_made = window != kEditorDrawsObject;
  uintptr_t what = static_cast<uintptr_t>(kind);
  if (host_made) {
    what = reinterpret_cast<uintptr_t>(window);
    record.host_kind = static_cast<WORD>(kind);
  }
  const uint32_t result = InsertObject(editor, id, instance, what, record, kInsertPasted);
  if ((result & 0xFFFF) == 0) {
    // The insertion gives an adopted window back; the host made it for this paste.
    if (host_made && IsWindow(window)) DestroyWindow(window);
    return result & 0xFFFF0000u;
  }
  *new_id = static_cast<uint16_t>(result & 0xFFFF);
  *in_text = record.insertion_mode == kObjectAsCharacter;
  InvalidateRect(editor, nullptr, TRUE);
  return 2;
}

uint32_t PasteObject(HWND editor, CEditorInstance* instance, bool* in_text, uint16_t* new_id) {
  *in_text = false;
  *new_id = 0;
  uint32_t native_size = 0;
  HGLOBAL native = GetTransferData(editor, instance, NativeClipboardFormat(), nullptr, &native_size);
  if (native == nullptr) return 0;
  std::vector<uint8_t> content;
  if (const auto* from = static_cast<const uint8_t*>(GlobalLock(native))) {
    // Copied into memory of our own, so the transfer block can be freed before the frame or the
    // insertion works on the data.
    if (native_size != 0 && native_size <= GlobalSize(native)) content.assign(from, from + native_size);
    GlobalUnlock(native);
  }
  GlobalFree(native);
  if (content.empty()) return 0;
  uint16_t selected = 0;
  const int selected_kind = SelectedKind(instance, &selected);
  if (selected != 0) {
    if (selected_kind != kKindTextFrame) return 0;
    ObjectRecord r{};
    if (GetObjectEntry(selected, &r) == 0 || r.window == nullptr) return 0;
    // The loader reads a memory image as a fixed block of its size.
    HGLOBAL image = GlobalAlloc(GMEM_FIXED, content.size());
    if (image == nullptr) return static_cast<uint32_t>(QDERR_FRAME_PASTE_REFUSED) << 16;
    std::memcpy(image, content.data(), content.size());
    LoadSaveRequest request{};
    request.caller_version = 1200;
    // All bits set is the invalid file handle; the data comes from memory.
    request.file = ~0ull;
    request.memory = reinterpret_cast<ULONGLONG>(image);
    request.format = 10;
    const LRESULT loaded = SendMessageW(r.window, QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request));
    // SendMessageW returns after the frame has handled the load, so the block can go whatever the
    // answer was.
    GlobalFree(image);
    if (loaded == 0) return static_cast<uint32_t>(QDERR_FRAME_PASTE_REFUSED) << 16;
    InvalidateRect(r.window, nullptr, TRUE);
    return 2;
  }
  // Native data has no placement. A new frame takes its own from the private record, and without
  // one nothing is pasted.
  const std::vector<uint8_t> bytes = FetchPrivateData(editor, instance, nullptr);
  if (bytes.empty()) return 0;
  ObjectInsertRequest record = RecordOf(bytes);
  if (record.version != kTransferVersion) return 0;
  PrepareRecord(&record);
  record.host_kind = 0;
  record.data = content.data();
  record.data_length = static_cast<DWORD>(content.size());
  return InsertPastedObject(editor, instance, kKindTextFrame, record, in_text, new_id);
}

uint32_t PasteImage(HWND editor, CEditorInstance* instance, IDataObject* data, bool* in_text, uint16_t* new_id) {
  *in_text = false;
  *new_id = 0;
  uint16_t selected = 0;
  const int selected_kind = SelectedKind(instance, &selected);
  // Only a selected image or signature field takes the picture itself. Any other selection does
  // not stop the paste, which goes on to insert a new object.
  if (selected != 0 && (selected_kind == kKindImage || selected_kind == kKindSignature)) {
    return ReplaceSelectedPicture(editor, instance, nullptr, true);
  }
  ObjectInsertRequest record{};
  uintptr_t kind = kKindImage;
  const std::vector<uint8_t> bytes = FetchPrivateData(editor, instance, data);
  if (!bytes.empty() && RecordOf(bytes).version == kTransferVersion) {
    record = RecordOf(bytes);
    PrepareRecord(&record);
    // The kind must be read before the next line clears it.
    if (record.host_kind == kKindSignature) kind = kKindSignature;
    record.host_kind = 0;
  } else {
    // Without a usable record the picture gets a default placement: unscaled, anchored to the
    // paragraph, left aligned, with text flowing around it.
    record.version = kTransferVersion;
    record.insertion_mode = kObjectTextFlows;
    record.text_position = -1;
    record.horizontal_scale = record.vertical_scale = 100;
    record.flags = kObjectParagraphAnchored | kObjectAlignLeft;
  }
  // The image module takes the picture from the data object, or from the clipboard for null.
  record.data = data;
  return InsertPastedObject(editor, instance, kind, record, in_text, new_id);
}

}  // namespace qd
