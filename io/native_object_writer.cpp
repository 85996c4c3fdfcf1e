// The object records of pieces and of the document (see native_object_writer.h).
#include "io/native_object_writer.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/save_string_pool.h"
#include "io/native_object_data.h"
#include "objects/object_anchor.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "qdwin/user.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Turns live object records into the byte layouts a native image stores, along two paths.
// PlanObjectRecords walks a text block's anchors and gathers inline and anchored records in an
// ObjectRecordPlan, with their strings kept in a pool and stored as ids. WriteEmbeddedObjects
// walks a window's positioned objects and appends records that carry their own strings to the
// image. On both paths BuildObjectData supplies the object's data, which directly follows its
// fixed-size head, and the first error ends the walk.
constexpr uint32_t kWholeDocument = 0x20;
constexpr uint32_t kAnchorPastEnd = 0x800;
constexpr uint32_t kSingleObject = 0x4000;

// Copies the value's bytes as they lie in memory, so T must be trivially copyable and its memory
// layout is the stored layout.
template <typename T>
void Append(std::vector<uint8_t>* to, const T& value) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
  to->insert(to->end(), bytes, bytes + sizeof(T));
}

// The id of the string in the pool; 0 for none or an empty one.
ErrorCode PoolObjectString(CWideString* text, SaveStringPool* pool, uint16_t* id) {
  *id = 0;
  if (text == nullptr || text->Buffer() == nullptr || text->Buffer()[0] == 0) return kOk;
  *id = AddPoolString(pool, text->Buffer());
  // Empty text has already returned with kOk, so an id of 0 at this point can only mean that the
  // pool did not take the string.
  return *id != 0 ? kOk : object_error::kOther;
}

// Everything that can fail runs before the first append, so an error leaves the plan's lists and
// count in step. Strings pooled before the error stay in the pool. The extension at index k
// belongs to the k-th inline record.
ErrorCode PlanInline(CEditorInstance* instance, uint16_t id, const ObjectRecord& r, uint32_t options,
                     const ExportOptions* export_options, SaveStringPool* pool, ObjectRecordPlan* plan) {
  std::vector<uint8_t> data;
  ErrorCode rc = BuildObjectData(instance, id, r, export_options, options, &data);
  if (rc != kOk) return rc;
  InlineObjectRecord head{};
  head.kind = StoredObjectKind(r, export_options);
  head.options = StoredObjectOptions(r, kStoredObjectOptions, export_options);
  head.scale_x = r.horizontal_scale;
  head.scale_y = r.vertical_scale;
  head.width = ClampTwips(r.width);
  head.height = ClampTwips(r.height);
  head.data_length = static_cast<uint32_t>(data.size());
  InlineObjectExtension e{};
  e.user_number = r.user_number;
  e.zorder_word = r.transparency;
  // The head holds the sizes after ClampTwips; the extension carries them as they are in the
  // object.
  e.width = r.width;
  e.height = r.height;
  e.signature_word = static_cast<uint16_t>(r.object_bits);
  if (rc == kOk) rc = PoolObjectString(r.name, pool, &e.name_id);
  if (rc == kOk) rc = PoolObjectString(r.info, pool, &e.info_id);
  if (rc == kOk) rc = PoolObjectString(r.description, pool, &e.description_id);
  if (rc != kOk) return rc;
  Append(&plan->inline_records, head);
  plan->inline_records.insert(plan->inline_records.end(), data.begin(), data.end());
  plan->extensions.push_back(e);
  ++plan->inline_count;
  return kOk;
}

// Unlike an inline record, this one has no separate extension: user number, string ids and z-order
// are in the head. The position must already be relative to the piece.
ErrorCode PlanAnchored(CEditorInstance* instance, uint16_t id, const ObjectRecord& r, uint16_t position,
                       uint32_t options, const ExportOptions* export_options, SaveStringPool* pool,
                       ObjectRecordPlan* plan) {
  std::vector<uint8_t> data;
  ErrorCode rc = BuildObjectData(instance, id, r, export_options, options, &data);
  if (rc != kOk) return rc;
  AnchoredObjectRecord head{};
  head.kind = StoredObjectKind(r, export_options);
  head.mode = r.mode;
  head.position = position;
  head.x_offset = r.x_offset;
  head.y_offset = r.y_offset;
  head.width = r.width;
  head.height = r.height;
  head.scale_x = r.horizontal_scale;
  head.scale_y = r.vertical_scale;
  // The mask leaves out kObjectParagraphAnchored; lying in anchored_records already tells that the
  // object hangs on a paragraph.
  head.options = StoredObjectOptions(r, kStoredAnchoredOptions & ~kObjectParagraphAnchored, export_options);
  head.distances[0] = ClampTwips(r.distance_left);
  head.distances[1] = ClampTwips(r.distance_top);
  head.distances[2] = ClampTwips(r.distance_right);
  head.distances[3] = ClampTwips(r.distance_bottom);
  head.user_number = r.user_number;
  head.z_order = r.z_order;
  head.zorder_word = r.transparency;
  head.signature_word = static_cast<uint16_t>(r.object_bits);
  head.data_length = static_cast<uint32_t>(data.size());
  if (rc == kOk) rc = PoolObjectString(r.name, pool, &head.name_id);
  if (rc == kOk) rc = PoolObjectString(r.info, pool, &head.info_id);
  if (rc == kOk) rc = PoolObjectString(r.description, pool, &head.description_id);
  if (rc != kOk) return rc;
  Append(&plan->anchored_records, head);
  plan->anchored_records.insert(plan->anchored_records.end(), data.begin(), data.end());
  ++plan->anchored_count;
  return kOk;
}

uint16_t FirstChildObject(HWND owner) {
  HWND child = GetWindow(owner, GW_CHILD);
  return child != nullptr ? GetObjectIdFromWindow(child) : 0;
}

// Counts the terminating zero, but only for text that has any: "abc" gives 4, an empty or null
// string 0.
uint32_t StringUnits(CWideString* text) {
  if (text == nullptr || text->Buffer() == nullptr || text->Buffer()[0] == 0) return 0;
  return static_cast<uint32_t>(text->GetLength()) + 1;
}

// units must come from StringUnits for the same text: a nonzero value is what guarantees a buffer
// to read. For "abc" it copies 6 bytes and adds 2 zero bytes.
void AppendString(std::vector<uint8_t>* to, CWideString* text, uint32_t units) {
  if (units == 0) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(text->Buffer());
  to->insert(to->end(), bytes, bytes + (units - 1) * sizeof(WCHAR));
  to->push_back(0);
  to->push_back(0);
}

// Writes head, data, trailer, then name, info and description. All checks come before the first
// append, so a refused object adds nothing to out.
ErrorCode BuildEmbeddedRecord(CEditorInstance* instance, uint16_t id, const ObjectRecord& r, uint32_t options,
                              const ExportOptions* export_options, std::vector<uint8_t>* out) {
  std::vector<uint8_t> data;
  const ErrorCode rc = BuildObjectData(instance, id, r, export_options, options, &data);
  if (rc != kOk) return rc;
  const uint32_t name = StringUnits(r.name);
  const uint32_t info = StringUnits(r.info);
  const uint32_t description = StringUnits(r.description);
  // These two lengths go into 16-bit fields with the terminating zero counted, so either text may
  // have at most 65534 units.
  if (info > 0xFFFF || description > 0xFFFF) return object_error::kOther;
  EmbeddedObjectTrailer t{};
  t.user_number = r.user_number;
  t.name_length = name;
  t.z_order = r.z_order;
  t.zorder_word = r.transparency;
  t.width = r.width;
  t.height = r.height;
  t.signature_word = static_cast<uint16_t>(r.object_bits);
  t.info_length = static_cast<uint16_t>(info);
  t.description_length = static_cast<uint16_t>(description);
  const uint64_t trailer = sizeof(t) + uint64_t{name + info + description} * sizeof(WCHAR);
  // The sum is formed in 64 bits because length_after_head holds only 32; without the test a huge
  // object would get a wrapped length.
  if (data.size() + trailer > UINT32_MAX) return object_error::kOther;
  EmbeddedObjectRecord head{};
  head.trailer_length = static_cast<uint32_t>(trailer);
  head.kind = StoredObjectKind(r, export_options);
  head.mode = static_cast<uint16_t>(r.mode);
  head.x = static_cast<uint16_t>(r.x & 0xFFFF);
  head.y = r.y;
  head.width = ClampTwips(r.width);
  head.height = ClampTwips(r.height);
  head.scale_x = r.horizontal_scale;
  head.options = StoredObjectOptions(r, kStoredObjectOptions, export_options);
  // The data length is not stored itself but follows from the two lengths: 100 bytes of data and a
  // 60-byte trailer give 160 here, and 160 - 60 is 100 again.
  head.length_after_head = static_cast<uint32_t>(data.size() + trailer);
  head.scale_y = r.vertical_scale;
  head.distances[0] = ClampTwips(r.distance_left);
  head.distances[1] = ClampTwips(r.distance_top);
  head.distances[2] = ClampTwips(r.distance_right);
  head.distances[3] = ClampTwips(r.distance_bottom);
  Append(out, head);
  out->insert(out->end(), data.begin(), data.end());
  Append(out, t);
  AppendString(out, r.name, name);
  AppendString(out, r.info, info);
  AppendString(out, r.description, description);
  return kOk;
}

}  // namespace

// The plan is emptied first, even when the block has no anchors. On an error it still holds the
// records planned before the failing one.
ErrorCode PlanObjectRecords(CEditorInstance* instance, const CTextBlock& block, uint32_t first, uint32_t last,
                            uint32_t options, const ExportOptions* export_options, SaveStringPool* pool,
                            ObjectRecordPlan* plan) {
  plan->Reset();
  const uint16_t anchors = block.anchor_count();
  if (anchors == 0) return kOk;
  const bool several_paragraphs = [&] {
    int marks = 0;
    // Position p is chars()[p - 1], so first must be at least 1. One line feed is enough: "ab" and
    // a line feed at positions 1 to 3 give true, while a lone line feed gives false because last
    // equals first.
    for (uint32_t p = first; p <= last && p <= block.length && marks < 1; ++p) marks += block.chars()[p - 1] == 10;
    return marks > 0 && last > first;
  }();
  // When this is false, paragraph-anchored objects are left out and only those standing as
  // characters are planned.
  const bool paragraphs = several_paragraphs || (options & (kWholeDocument | kAnchorPastEnd | kSingleObject)) != 0;
  // Lets in anchors one position behind the range. With a block of length 10 saved whole, an
  // anchor at 11 is still taken.
  const bool past_end =
      (last == block.length && (options & kWholeDocument) != 0) || (options & (kAnchorPastEnd | kSingleObject)) != 0;
  // Stays 0 when there is no control window or no child, and then no nonzero id passes the
  // comparison below. Objects standing as characters are not filtered by it.
  const uint16_t single = (options & kSingleObject) != 0 && instance->top_control_window != nullptr
                              ? FirstChildObject(instance->top_control_window)
                              : 0;
  for (uint16_t i = 0; i < anchors; ++i) {
    const ObjectAnchor& a = block.anchors[i];
    const auto id = static_cast<uint16_t>(a.object_id);
    ObjectRecord r{};
    // An anchor whose object is gone or no longer live is passed over without an error.
    if (GetObjectEntry(id, &r) == 0 || !IsLive(r)) continue;
    ErrorCode rc = kOk;
    if (a.kind == kAnchorAsCharacter) {
      if (a.position < first || a.position > last) continue;
      rc = PlanInline(instance, id, r, options, export_options, pool, plan);
    } else if (a.kind == kAnchorToParagraph && paragraphs) {
      const bool inside = a.position >= first && a.position <= last;
      if (!inside && !(past_end && a.position == last + 1)) continue;
      if ((options & kSingleObject) != 0 && id != single) continue;
      // Makes the position 1-based within the piece: with first 11, an anchor at 15 becomes 5.
      rc = PlanAnchored(instance, id, r, static_cast<uint16_t>(a.position - (first - 1)), options, export_options, pool,
                        plan);
    }
    if (rc != kOk) return rc;
  }
  return kOk;
}

// Collects all records before touching the image, so it grows once and a failing object leaves it
// unchanged. The count is set only on success.
ErrorCode WriteEmbeddedObjects(CEditorInstance* instance, HWND owner, uint32_t options,
                               const ExportOptions* export_options, uint16_t only_id, NativeImage* image,
                               uint16_t* count) {
  *count = 0;
  std::vector<uint8_t> bytes;
  uint16_t n = 0;
  // One object is looked up by its id: an undo capture must not walk every object.
  uint16_t id = only_id != 0 ? only_id : FindNextObject(0, owner, kFilterFixed, 0);
  // With only_id the step yields 0, so the loop ends after one pass, also when that pass hits a
  // continue.
  for (; id != 0; id = only_id != 0 ? 0 : FindNextObject(id, owner, kFilterFixed, 0)) {
    // FindNextObject searches by owner and filter itself; an id given by the caller has to be
    // tested against both here.
    if (only_id != 0 && !IsObjectOf(owner, id, kFilterFixed)) continue;
    ObjectRecord r{};
    if (GetObjectEntry(id, &r) == 0 || !IsPositioned(r) || (r.flags & kObjectParagraphAnchored) != 0) continue;
    const ErrorCode rc = BuildEmbeddedRecord(instance, id, r, options, export_options, &bytes);
    if (rc != kOk) return rc;
    // Tested before the increment, so that 65535 records still fit the count and one more is
    // refused instead of wrapping to 0.
    if (n == UINT16_MAX) return object_error::kOther;
    ++n;
  }
  if (bytes.empty()) return kOk;
  size_t at = 0;
  const ErrorCode rc = GrowNativeImageToFill(image, bytes.size(), object_error::kOther, &at);
  if (rc != kOk) return rc;
  ImageLock lock(image->handle);
  if (lock.data() == nullptr) {
    // The image has already grown by now; setting the size back to the offset where the new bytes
    // would start undoes that.
    image->size = at;
    return object_error::kOther;
  }
  std::memcpy(lock.data() + at, bytes.data(), bytes.size());
  *count = n;
  return kOk;
}

}  // namespace qd
