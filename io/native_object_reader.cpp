// Reading object records (see native_object_reader.h).
#include "io/native_object_reader.h"

#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "io/native_block_records.h"
#include "io/native_byte_reader.h"
#include "io/native_object_records.h"
#include "io/native_paragraph_record.h"
#include "io/native_reader.h"
#include "objects/object_anchor.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_insertion.h"
#include "objects/object_lifetime.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/object_window_by_id.h"
#include "qdwin/user.h"
#include "store/text_block.h"

namespace qd {
namespace {

// In images of this version the embedded record's head is 26 bytes long, which ends it just before
// scale_y at offset 26.
constexpr uint16_t kVersionShortHead = 420;
constexpr uint16_t kHeadOf420 = 26;
constexpr uint32_t kNoData = 0x1;
constexpr uint32_t kOleBit = 0x4000;

bool IsHostControl(int id) { return id == kChartControlId || id == kBarcodeControlId || id == kDrawingControlId; }
uint16_t HostKindOf(int id) {
  return static_cast<uint16_t>(id == kChartControlId ? kKindChart : id == kBarcodeControlId ? kKindBarcode : kKindDrawing);
}

// The bytes of the host's own data before the picture: the sum of its second and third u32;
// 0 when the data is too short to tell, or the sum lies beyond it.
uint32_t GetHostObjectPrefixSize(const uint8_t* data, uint32_t size) {
  // The three words read below take 12 bytes.
  if (size < 12) return 0;
  uint32_t words[3];
  std::memcpy(words, data, sizeof(words));
  // The sum is made in 64 bits so that two large words cannot wrap to a small prefix. With words
  // 40 and 60 in 500 bytes the prefix is 100; with 400 and 200 the sum 600 lies beyond the data
  // and gives 0.
  const uint64_t prefix = uint64_t{words[1]} + words[2];
  return prefix <= size ? static_cast<uint32_t>(prefix) : 0;
}

// How an object of a stored kind is made: the insertion kind (or a window to adopt), the
// wanted id and what of the data goes with it.
struct Making {
  // Holds either one of the insertion kinds or a window handle cast to an integer, which
  // InsertObject then adopts.
  uintptr_t kind = kKindImage;
  // Stays 0 for the kinds settled before a window is asked for.
  uint16_t id = 0;
  uint16_t host_kind = 0;
  uint32_t skip = 0;  // bytes of data left out (the host prefix of an object made an image)
  bool without_data = false;
};

// Goes from the kinds the editor makes itself to those that need a window, and falls back to an
// image when no window comes. It changes *flags in that fallback, so callers must copy the flags
// into the request after this call.
Making DecideMaking(const NativeReadContext& context, uint16_t stored, bool zero_is_image, uint32_t* flags,
                    const uint8_t* data, uint32_t size) {
  Making m;
  // The mask lets both 0 and 0x8000 through. 0x8000, a host object stored as a picture, is an
  // image in either case; a plain 0 is one if zero_is_image is set.
  if ((stored & 0x7FFF) == 0 && (stored != 0 || zero_is_image)) return m;
  if (stored == kTextFrameObjectId || stored == 0x8008) {
    m.kind = kKindTextFrame;
    return m;
  }
  if (stored == kSignatureControlId) {
    m.kind = kKindSignature;
    return m;
  }
  // The id is chosen before the window exists because the window is created with it; InsertObject
  // later gets the same id through m.id.
  m.id = Objects() != nullptr ? Objects()->FreeId() : 0;
  const HWND window = CreateObjectWindowById(context.window, stored, m.id, context.instance);
  // This value is a marker, not a window, so it must be tested before the null check below, which
  // would otherwise adopt it as a handle.
  if (window == kEditorDrawsObject) {
    m.kind = IsHostControl(stored) ? uintptr_t{HostKindOf(stored)} : uintptr_t{kKindImage};
    if (IsHostControl(stored)) m.host_kind = HostKindOf(stored);
    return m;
  }
  if (window != nullptr) {
    m.kind = reinterpret_cast<uintptr_t>(window);
    if (IsHostControl(stored)) m.host_kind = HostKindOf(stored);
    return m;
  }
  // No window: the object becomes an image, of the picture behind a host object's data.
  *flags &= ~kOleBit;
  m.kind = kKindImage;
  if (IsHostControl(stored)) {
    // The picture lies behind the host's own data: of 500 bytes with a prefix of 100, the last 400
    // become the image. A prefix of 0 means the picture cannot be located, and the object is made
    // without data.
    m.skip = GetHostObjectPrefixSize(data, size);
    if (m.skip == 0) m.without_data = true;
  } else {
    *flags |= kNoData;
    // The data of some other window is not a picture, so an image must not be given it.
    m.without_data = true;
  }
  return m;
}

void SetData(const Making& m, const uint8_t* data, uint32_t size, ObjectInsertRequest* request) {
  // Data that ends at or before the prefix holds no picture; the request then keeps its null
  // pointer and zero length.
  if (m.without_data || size <= m.skip) return;
  // This points into the image's own bytes, not at a copy, so they must stay in place until
  // InsertObject has returned.
  request->data = const_cast<uint8_t*>(data + m.skip);
  request->data_length = size - m.skip;
}

// Strings of a piece record by id (none for 0 or an id outside the block).
std::vector<WCHAR> PoolText(const StringBlockView& strings, uint16_t id) {
  uint32_t length = 0;
  const uint8_t* text = id != 0 ? GetPoolString(strings, id, &length) : nullptr;
  if (text == nullptr) return {};
  // One more character than the pool holds, left 0, ends the string for setters that take a bare
  // pointer. A present string of length 0 thus gives a vector of one element, unlike an absent
  // one, which gives an empty vector.
  std::vector<WCHAR> out(length + 1, 0);
  std::memcpy(out.data(), text, size_t{length} * sizeof(WCHAR));
  return out;
}

void ApplyStrings(uint16_t id, const std::vector<WCHAR>& name, uint32_t number, const std::vector<WCHAR>& info,
                  const std::vector<WCHAR>& description) {
  // The setters share one try block, so the first that throws also skips those after it. A number
  // without a name is still set, with a null name.
  try {
    if (!name.empty() || number != 0) SetObjectNameAndNumber(id, name.empty() ? nullptr : name.data(), number);
    if (!info.empty()) SetObjectInfoString(id, info.data());
    if (!description.empty()) SetObjectDescription(id, description.data());
  } catch (const ErrorException&) {
    // The object stands without them; the strings are not worth the document.
  }
}

// The object made, or 0 with the error reported for later.
uint16_t Insert(const NativeReadContext& context, const Making& m, const ObjectInsertRequest& request) {
  // The result packs the error in its high word and the object's id in its low word: 0x00000005 is
  // object 5 without an error.
  const uint32_t result = InsertObject(context.window, m.id, context.instance, m.kind, request, kInsertWhileLoading);
  const auto error = static_cast<ErrorCode>(result >> 16);
  if (error != kOk) {
    ReportErrorDeferred(context.window, error);
    return 0;
  }
  return static_cast<uint16_t>(result & 0xFFFF);
}

}  // namespace

// Pairs records with placeholders by order: the first record belongs to the first character 1 in
// the piece's text, the second to the next. The text must therefore be in the block already. A
// broken record or a missing placeholder ends the reading with an error, while an object that
// cannot be made is passed over.
ErrorCode ReadInTextObjectRecords(const NativeReadContext& context, CTextBlock* block, uint16_t offset,
                                  const PieceRecordView& record) {
  const PieceBlocks& b = record.blocks;
  const uint16_t count = b.head.inline_objects;
  if (count == 0) return kOk;
  const bool extended = (b.head.flags & piece_flag::kInlineObjectExtensions) != 0;
  uint32_t at = b.inline_objects;
  uint32_t search = offset;  // 0-based block offset where the next placeholder is looked for
  // The search stops at the end of this piece, so a record cannot claim a placeholder in text
  // behind it.
  const uint32_t end = offset + record.text_length;
  for (uint16_t i = 0; i < count; ++i) {
    InlineObjectRecord head{};
    // The head is read first; the subtraction after it counts on the head lying inside the record
    // and would wrap otherwise.
    if (!ReadAt(record.data, record.size, at, &head) || head.data_length > record.size - at - sizeof(head)) {
      return object_error::kInlineOther;
    }
    const uint8_t* data = record.data + at + sizeof(head);
    // Moved on before the object is made, so that skipping it lands on the next record.
    at += static_cast<uint32_t>(sizeof(head)) + head.data_length;
    while (search < end && block->chars()[search] != 1) ++search;
    // There are more records than placeholders left in the piece.
    if (search >= end) return object_error::kNoPlaceholder;
    // Anchors count from 1 in the block, the search from 0. A placeholder at chars()[14] gives
    // position 15, and the search goes on at 15 even if this object fails, so the next record does
    // not take its placeholder.
    const uint32_t position = search + 1;
    ++search;
    // Without the extension block these fields are zeros, which leave the sizes of the record's
    // head in force.
    const InlineObjectExtension e = extended ? record.Get<InlineObjectExtension>(b.inline_object_extensions, i)
                                             : InlineObjectExtension{};
    uint32_t flags = head.options;
    const Making m = DecideMaking(context, head.kind, true, &flags, data, head.data_length);
    ObjectInsertRequest request{};
    request.version = 3405;
    // The head's 16-bit sizes are clamped: a width of 40000 stands there as 32767, and the
    // extension carries the full value.
    request.width = extended && e.width != 0 ? e.width : head.width;
    request.height = extended && e.height != 0 ? e.height : head.height;
    // A uniform scale other than 0 replaces both single scales.
    request.horizontal_scale = head.uniform_scale != 0 ? head.uniform_scale : head.scale_x;
    request.vertical_scale = head.uniform_scale != 0 ? head.uniform_scale : head.scale_y;
    request.flags = flags;
    request.host_kind = m.host_kind;
    request.transparency = e.zorder_word;
    request.object_bits = e.signature_word;
    // search is already one past the placeholder, hence the - 1: a block starting at 100 with the
    // placeholder at index 14 gives 114.
    request.text_position = static_cast<int>(GetBlockStartPos(context.instance, block) + search - 1);
    SetData(m, data, head.data_length, &request);
    const uint16_t id = Insert(context, m, request);
    if (id == 0) continue;
    // The anchor needs the id, so it can be set only once the object exists. If that fails, the
    // object is destroyed again instead of staying without a place in the text.
    const ErrorCode rc = InsertObjectAnchor(block, static_cast<int>(position), id, kAnchorAsCharacter);
    if (rc != kOk) {
      (void)DestroyObjectWindow(id);
      return rc;
    }
    if (extended) {
      ApplyStrings(id, PoolText(record.strings, e.name_id), e.user_number, PoolText(record.strings, e.info_id),
                   PoolText(record.strings, e.description_id));
    }
  }
  return kOk;
}

// These objects have no placeholder; the record itself gives the character they hang on. As with
// objects in the text, a record that runs past its bounds ends the reading, and one whose object
// cannot be made is skipped.
ErrorCode ReadPositionedObjectRecords(const NativeReadContext& context, CTextBlock* block, uint16_t offset,
                                      const PieceRecordView& record) {
  const PieceBlocks& b = record.blocks;
  const uint16_t count = b.anchored_object_count;
  uint32_t at = b.anchored_objects;
  const int32_t block_start = GetBlockStartPos(context.instance, block);
  for (uint16_t i = 0; i < count; ++i) {
    AnchoredObjectRecord head{};
    if (!ReadAt(record.data, record.size, at, &head) || head.data_length > record.size - at - sizeof(head)) {
      return object_error::kAnchoredOther;
    }
    const uint8_t* data = record.data + at + sizeof(head);
    at += static_cast<uint32_t>(sizeof(head)) + head.data_length;
    // The paragraph anchoring is set here whatever the stored options say.
    uint32_t flags = head.options | kObjectParagraphAnchored;
    // The writer stores an image as 0 here too: read as an image, not as a window to ask for.
    const Making m = DecideMaking(context, head.kind, true, &flags, data, head.data_length);
    ObjectInsertRequest request{};
    request.version = 3405;
    request.insertion_mode = static_cast<uint16_t>(head.mode);
    // The stored position counts from 1 within the piece: block start 100, piece offset 10 and
    // position 5 give 114.
    request.text_position = block_start + offset + head.position - 1;
    request.x = head.x_offset;
    request.y = head.y_offset;
    request.width = head.width;
    request.height = head.height;
    request.horizontal_scale = head.scale_x;
    request.vertical_scale = head.scale_y;
    request.distance_left = head.distances[0];
    request.distance_top = head.distances[1];
    request.distance_right = head.distances[2];
    request.distance_bottom = head.distances[3];
    request.flags = flags;
    request.z_order = head.z_order;
    request.transparency = head.zorder_word;
    request.object_bits = head.signature_word;
    request.host_kind = m.host_kind;
    SetData(m, data, head.data_length, &request);
    const uint16_t id = Insert(context, m, request);
    if (id == 0) continue;
    ApplyStrings(id, PoolText(record.strings, head.name_id), head.user_number, PoolText(record.strings, head.info_id),
                 PoolText(record.strings, head.description_id));
  }
  return kOk;
}

// Reads straight from the cursor: a head, the object's data, then an optional trailer with three
// strings. The cursor moves once per record, after the record has been checked, so an error leaves
// it at the start of the broken one.
ErrorCode ReadEmbeddedObjects(const NativeReadContext& context, NativeCursor* source, uint16_t count,
                              uint16_t version) {
  const size_t head_size = version == kVersionShortHead ? kHeadOf420 : sizeof(EmbeddedObjectRecord);
  for (uint16_t i = 0; i < count; ++i) {
    // Zeroed first, because the short head leaves scale_y and the distances unfilled.
    EmbeddedObjectRecord head{};
    if (source->remaining() < head_size) return kErrorReadMemory;
    std::memcpy(&head, source->at(), head_size);
    // The short head has a single scale, which serves both directions.
    if (version == kVersionShortHead) head.scale_y = head.scale_x;
    const size_t after = head.length_after_head;
    // The check above has shown that the head fits, so the subtraction cannot wrap.
    if (source->remaining() - head_size < after) return kErrorReadMemory;
    const uint8_t* body = source->at() + head_size;
    // The trailer is absent (0, read as zeros) or lies wholly behind the data, with its
    // strings inside it; anything else is a broken record.
    const uint32_t trailer_length = head.trailer_length;
    if (trailer_length != 0 && (trailer_length < sizeof(EmbeddedObjectTrailer) || trailer_length > after)) {
      return object_error::kBadEmbeddedRecord;
    }
    EmbeddedObjectTrailer t{};
    const uint8_t* strings = nullptr;
    if (trailer_length != 0) {
      // The trailer is found from the end of the body. With 1044 bytes after the head and a
      // trailer length of 64, the data takes 980, the trailer starts there, and its strings have
      // the 20 bytes from 1024 on.
      std::memcpy(&t, body + after - trailer_length, sizeof(t));
      strings = body + after - trailer_length + sizeof(t);
      // Summed in 64 bits, since name_length alone can fill 32 and a wrapped sum would pass the
      // bound below.
      const uint64_t units = uint64_t{t.name_length} + t.info_length + t.description_length;
      if (units * sizeof(WCHAR) > trailer_length - sizeof(t)) return object_error::kBadEmbeddedRecord;
    }
    const auto data_length = static_cast<uint32_t>(after - trailer_length);
    // Each string must end with its zero inside its own length.
    std::vector<WCHAR> texts[3];
    // The lengths count characters including the ending zero. Without a trailer all three are 0,
    // so the null strings pointer is not used.
    const uint32_t lengths[3] = {t.name_length, t.info_length, t.description_length};
    size_t string_at = 0;
    for (int k = 0; k < 3; ++k) {
      if (lengths[k] == 0) continue;
      texts[k].resize(lengths[k]);
      std::memcpy(texts[k].data(), strings + string_at, size_t{lengths[k]} * sizeof(WCHAR));
      string_at += size_t{lengths[k]} * sizeof(WCHAR);
      // The setters get a pointer and no length, so a string without its zero would be read past
      // its buffer.
      if (texts[k].back() != 0) return object_error::kBadEmbeddedRecord;
    }
    // Moved before the object is made, so both kinds of skip below go on at the next record.
    source->position += head_size + after;
    if (t.anchor_position != 0) {
      // Placed by its text line once the document stands: not built; the object is skipped.
      ReportErrorDeferred(context.window, object_error::kBadEmbeddedRecord);
      continue;
    }
    uint32_t flags = head.options;
    const Making m = DecideMaking(context, head.kind, true, &flags, body, data_length);
    ObjectInsertRequest request{};
    request.version = 3405;
    request.insertion_mode = head.mode;
    request.x = head.x;
    request.y = head.y;
    // The trailer holds the unclamped size; a 0 there falls back to the head's 16-bit value.
    request.width = t.width != 0 ? t.width : head.width;
    request.height = t.height != 0 ? t.height : head.height;
    request.horizontal_scale = head.scale_x;
    request.vertical_scale = head.scale_y;
    request.distance_left = head.distances[0];
    request.distance_top = head.distances[1];
    request.distance_right = head.distances[2];
    request.distance_bottom = head.distances[3];
    request.flags = flags;
    request.z_order = t.z_order;
    request.transparency = t.zorder_word;
    request.object_bits = t.signature_word;
    request.host_kind = m.host_kind;
    SetData(m, body, data_length, &request);
    const uint16_t id = Insert(context, m, request);
    if (id == 0) continue;
    // The strings come from the record's trailer here, not from a string pool as with the objects
    // of a piece.
    ApplyStrings(id, texts[0], t.user_number, texts[1], texts[2]);
  }
  return kOk;
}

}  // namespace qd
