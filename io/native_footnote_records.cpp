/*
 * Saves and restores a piece's footnotes as packed records, each directly followed by its text. On
 * writing, planning collects records and texts into one byte buffer, which is then measured and
 * copied out behind a 16-bit count. For 8-bit pieces the positions in that buffer are turned from
 * characters to bytes before it is written, and turned back in the record copy before the
 * footnotes are added. Reading walks the same layout, checking each head and text length against
 * the record before using them.
 */
#include "io/native_footnote_records.h"

#include <algorithm>
#include <cstring>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/save_string_pool.h"
#include "fields/footnote_insert.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"
#include "io/native_block_records.h"
#include "io/native_image_buffer.h"
#include "io/native_paragraph_record.h"
#include "io/native_reader.h"
#include "io/native_records.h"
#include "io/selection_image.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

// The same bit is set in kTextImageOptions, so a plan made with those options comes out empty and
// footnote texts do not nest.
constexpr uint32_t kSkipFootnotes = 0x2000000;
// The text's image holds no footnotes of its own and no document settings.
constexpr uint32_t kTextImageOptions = 0x2000200;
// Header and tail are cut off a text's image, since a record carries only the bare pieces between
// them.
constexpr size_t kImageHeader = 14;
constexpr size_t kImageTail = 10;
constexpr uint32_t kRecordSize = native_size::kFootnoteHead;
constexpr uint32_t kDataSizeAt = native_size::kFootnoteDataSizeAt;
constexpr uint32_t kNewIds = 0x200;

template <typename T>
void Put(std::vector<uint8_t>* out, T value) {
  uint8_t raw[sizeof(T)];
  std::memcpy(raw, &value, sizeof(T));
  out->insert(out->end(), raw, raw + sizeof(T));
}

// Copies instead of casting the pointer: fields sit at odd offsets such as 17, and a text of any
// length shifts the next record.
template <typename T>
T Take(const uint8_t* at) {
  T value{};
  std::memcpy(&value, at, sizeof(T));
  return value;
}

// Footnote n's text in the text window, from the end of its reference to the end of its
// text, as the pieces of a native image (nothing for an empty text).
ErrorCode TextPieces(HWND text_window, int n, std::vector<uint8_t>* out) {
  out->clear();
  if (text_window == nullptr) return kOk;
  INT reference[2] = {0, 0};
  int32_t range[2] = {0, 0};
  // An empty output with kOk means there is no text to store; the record is then written with text
  // size 0.
  if (SendMessageW(text_window, QDM_GETFOOTNOTERANGE, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(reference)) ==
          0 ||
      GetFootnoteTextRange(text_window, n, n, range) == 0 || range[1] <= reference[1]) {
    return kOk;
  }
  // The image is made from the window's selection, so the selection must be set first; it starts
  // behind the reference to leave the reference out.
  INT pair[2] = {range[1], reference[1]};
  (void)SendMessageW(text_window, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  LockedInstance locked(text_window);
  if (!locked) return kErrorFootnoteTexts;
  NativeImage image;
  if (GetSelectionAsNative(locked.get(), 10, kTextImageOptions, &image) != kOk ||
      image.size <= kImageHeader + kImageTail) {
    FreeNativeImage(&image);
    return kErrorFootnoteTexts;
  }
  if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(image.handle))) {
    out->assign(bytes + kImageHeader, bytes + image.size - kImageTail);
    GlobalUnlock(image.handle);
  }
  FreeNativeImage(&image);
  // A failed lock leaves the output empty, which is an error here because the image was already
  // found to hold more than header and tail.
  return out->empty() ? kErrorFootnoteTexts : kOk;
}

// Rewrites the start and end of each record from at on; a record that does not fit stops.
template <typename Convert>
void ConvertRecordPositions(uint8_t* bytes, size_t size, size_t at, uint32_t count, uint32_t length, Convert convert) {
  for (uint32_t i = 0; i < count; ++i) {
    // Testing at > size first keeps the unsigned subtraction from wrapping round.
    if (at > size || size - at < kRecordSize) return;
    for (size_t field = 0; field < 2; ++field) {
      const auto value = Take<int32_t>(bytes + at + 4 * field);
      // A value equal to length is valid, as an end may lie behind the last character, so the
      // table behind convert needs length + 1 entries.
      if (value < 0 || static_cast<uint32_t>(value) > length) continue;  // refused when read
      const auto converted = static_cast<int32_t>(convert(static_cast<uint32_t>(value)));
      std::memcpy(bytes + at + 4 * field, &converted, 4);
    }
    const auto text = Take<uint32_t>(bytes + at + kDataSizeAt);
    if (size - at - kRecordSize < text) return;
    // Steps over the text untouched: positions inside it belong to its own pieces.
    at += kRecordSize + text;
  }
}

}  // namespace

// With offsets {0, 1, 3} and length 2, a reference at 1..2 becomes 1..3. Values are overwritten in
// place, so the block size stays the same; a second run would convert them twice.
void FootnoteRecordsToBytePositions(const uint32_t* offsets, uint32_t length, FootnoteRecordPlan* plan) {
  ConvertRecordPositions(plan->bytes.data(), plan->bytes.size(), 0, plan->count, length,
                         [offsets](uint32_t k) { return offsets[k]; });
}

void FootnoteRecordsToCharPositions(const std::vector<uint32_t>& map, uint32_t length, const PieceRecordView& view,
                                    uint8_t* copy, size_t size) {
  if (view.blocks.footnote_count == 0 || view.blocks.footnotes == 0) return;
  ConvertRecordPositions(copy, size, view.blocks.footnotes, view.blocks.footnote_count, length,
                         [&map](uint32_t j) { return map[j]; });
}

ErrorCode PlanFootnoteRecords(const CEditorInstance* instance, int32_t a, int32_t b, uint32_t options,
                              SaveStringPool* pool, FootnoteRecordPlan* plan) {
  plan->Reset();
  const RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  if ((options & kSkipFootnotes) != 0 || list == nullptr || list->count == 0) return kOk;
  if (list->entries == nullptr) return kErrorFootnoteRecords;
  std::vector<uint8_t> text;
  for (int i = 0; i < list->count; ++i) {
    const RangeFieldEntry& e = list->entries[i];
    if (e.end <= a) continue;
    // Stopping here relies on the entries being ordered by start.
    if (e.start >= b) break;
    // The count is stored in 16 bits, so one more record would wrap it to 0.
    if (plan->count == 0xFFFF) return kErrorFootnoteRecords;
    uint16_t name = 0;
    // Name id 0 stands for no name, so a 0 from the pool for a real name is a failure.
    if (e.name != nullptr && *e.name != 0 && (name = AddPoolString(pool, e.name)) == 0) return kErrorFootnoteRecords;
    const ErrorCode rc = TextPieces(list->text_window, i + 1, &text);
    if (rc != kOk) return rc;
    std::vector<uint8_t>& out = plan->bytes;
    // For a piece at 100..150, a reference at 95..103 is stored as 0..3. The fields up to the text
    // size take 23 bytes, and the reader fetches them by fixed offsets (8, 10, 12, 16, 17, 21), so
    // order and widths must change on both sides together.
    Put<int32_t>(&out, std::max(e.start, a) - a);
    Put<int32_t>(&out, std::min(e.end, b) - a);
    Put<uint16_t>(&out, e.id);
    Put<uint16_t>(&out, static_cast<uint16_t>(e.flags));
    Put<uint32_t>(&out, e.colour);
    Put<uint8_t>(&out, e.percentage);
    Put<int32_t>(&out, e.user_value);
    Put<uint16_t>(&out, name);
    Put<uint32_t>(&out, static_cast<uint32_t>(text.size()));
    out.insert(out.end(), kRecordSize - (kDataSizeAt + 4), 0);
    out.insert(out.end(), text.begin(), text.end());
    ++plan->count;
  }
  return kOk;
}

// Must agree with WriteFootnoteRecordBlock: 2 bytes of count plus the records, or nothing at all,
// not even a count, for an empty plan. One 43-byte record with 100 bytes of text gives 145.
uint64_t FootnoteRecordBlockBytes(const FootnoteRecordPlan& plan) {
  return plan.count == 0 ? 0 : 2 + uint64_t{plan.bytes.size()};
}

void WriteFootnoteRecordBlock(const FootnoteRecordPlan& plan, RecordWriter* w) {
  if (plan.count == 0) return;
  w->Put(plan.count);
  w->PutBytes(plan.bytes.data(), plan.bytes.size());
}

ErrorCode ReadFootnoteRecords(const NativeReadContext& context, int32_t base, const PieceRecordView& record,
                              uint32_t options) {
  const uint16_t count = record.blocks.footnote_count;
  RangeFieldList* list = context.instance->range_fields[kFootnoteRangeKind];
  // Without a footnote list in the instance the records are passed over without an error.
  if (count == 0 || list == nullptr) return kOk;
  size_t at = record.blocks.footnotes;
  if (at == 0) return kErrorFootnoteRead;
  for (uint16_t i = 0; i < count; ++i) {
    if (at > record.size || record.size - at < kRecordSize) return kErrorFootnoteRead;
    const uint8_t* r = record.data + at;
    const auto size = Take<uint32_t>(r + kDataSizeAt);
    // The text length must stay inside the record: a longer one would read past the image.
    if (record.size - at - kRecordSize < size) return kErrorFootnoteRead;
    std::vector<WCHAR> name;
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = kFootnoteRangeKind;
    info.start = Take<int32_t>(r) + base;
    info.length = Take<int32_t>(r + 4) - Take<int32_t>(r);
    // With kNewIds the stored id is dropped and 0 is handed on.
    info.id = (options & kNewIds) != 0 ? 0 : Take<uint16_t>(r + 8);
    info.flags = static_cast<SHORT>(Take<uint16_t>(r + 10));
    info.color = Take<uint32_t>(r + 12);
    info.percent = r[16];
    info.user_value = Take<int32_t>(r + 17);
    const auto name_id = Take<uint16_t>(r + 21);
    uint32_t length = 0;
    // A name id outside the pool is no error: the footnote is added without a name.
    if (name_id != 0 && name_id <= record.strings.count && record.strings.strings != nullptr &&
        GetPoolString(record.strings, name_id, &length) != nullptr) {
      name.assign(length + 1, 0);
      (void)CopyPoolString(record.strings, name_id, name.data(), length + 1);
      // info.name points into the vector, which therefore has to live until AddFootnoteEntry
      // returns.
      info.name = name.data();
    }
    bool text_failed = false;
    ErrorCode error = kOk;
    (void)AddFootnoteEntry(list, context.window, context.instance, &info, size != 0 ? r + kRecordSize : nullptr, size,
                           nullptr, &text_failed, &error, &context);
    if (error != kOk) return error;
    at += kRecordSize + size;
  }
  return kOk;
}

}  // namespace qd
