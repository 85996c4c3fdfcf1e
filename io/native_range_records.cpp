/*
 * Carries range fields between an instance's lists and the packed records of a native piece or of
 * the trailer. For saving, entries that meet the piece are clipped, made relative to its start and
 * laid out in a plan, their strings entering the pool; the plan then yields the flags, block sizes
 * and bytes. For 8-bit text the positions must be converted after planning and before writing, and
 * back again before reading. Reading turns each record into a public info and adds it to its list.
 * LayOut and ToInfo share one field order, which must change in both together with the record
 * sizes.
 */
#include "io/native_range_records.h"

#include <algorithm>
#include <cstring>

#include "core/editor_instance.h"
#include "core/save_string_pool.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_entries.h"
#include "fields/range_field_list.h"
#include "io/native_block_records.h"
#include "io/native_block_writer.h"
#include "io/native_footnote_records.h"
#include "io/native_image_buffer.h"
#include "io/native_records.h"
#include "qd34.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Bytes per record, by kind. These are the strides for stepping through a block, so each must
// equal what LayOut appends: for kind 3 that is 4 + 2 + 2 + 4 + 2 + 2 + 16 = 32.
constexpr uint32_t kRecordSizes[kPieceRangeKinds] = {37, 37, 45, 32, 49, 47};
// Writer options that leave a kind out, by kind; one set bit is enough, so kind 3 has two ways to
// be skipped. Kind 0 has none because it is opted into instead.
constexpr uint32_t kSkipKind[kPieceRangeKinds] = {0, 0x80000, 0x40000, 0x100000 | 0x200000, 0x400000, 0x1000000};
constexpr uint32_t kRegionSaved = 0x800;
constexpr int kRegionKind = 1;
constexpr int kTargetKind = 3;
constexpr int kTocKind = 4;
constexpr int kCommentKind = 5;
constexpr ErrorCode kErrorRangeRecordsRead = 16662;  // a block runs past its record

// Appends values back to back without padding, so a record's size is the plain sum of its values.
// Callers name the type of each Put, since that type fixes the width in the format.
class Bytes {
 public:
  explicit Bytes(std::vector<uint8_t>* out) : out_(out) {}
  template <typename T>
  void Put(T value) {
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    out_->insert(out_->end(), raw, raw + sizeof(T));
  }
  void Zero(size_t n) { out_->insert(out_->end(), n, 0); }

 private:
  std::vector<uint8_t>* out_;
};

// Reads little-endian values of a record in turn.
class Fields {
 public:
  // No bound is kept here: the caller must have checked that a whole record of the kind lies at
  // this address.
  explicit Fields(const uint8_t* at) : at_(at) {}
  template <typename T>
  T Take() {
    T value{};
    std::memcpy(&value, at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }

 private:
  const uint8_t* at_;
};

// Id 0 stands for no string, so null and empty texts both give 0 without touching the pool. For a
// real text, 0 means the pool could not take it; *failed is only ever set, so one flag can serve
// several calls.
uint16_t Pool(SaveStringPool* pool, const WCHAR* text, bool* failed) {
  if (text == nullptr || *text == 0) return 0;
  const uint16_t id = AddPoolString(pool, text);
  if (id == 0) *failed = true;
  return id;
}

// Appends one record of the kind. The start comes first in every kind and the end, where there is
// one, directly after it; ConvertPositions relies on that.
void LayOut(int kind, const RangeFieldEntry& e, int32_t start, int32_t end, uint16_t name, uint16_t second,
            std::vector<uint8_t>* out) {
  Bytes b(out);
  const auto flags = static_cast<uint16_t>(e.flags);
  b.Put<int32_t>(start);
  switch (kind) {
    case 0:
    case kRegionKind:
      b.Put<int32_t>(end);
      // Kind 1 is written with the saved bit, by which ToInfo knows that the other flags can be
      // taken as they are.
      b.Put<uint16_t>(kind == kRegionKind ? static_cast<uint16_t>(flags | kRegionSaved) : flags);
      b.Put<uint32_t>(e.colour);
      b.Put<uint8_t>(e.percentage);
      b.Put<int32_t>(e.user_value);
      b.Put<uint16_t>(name);
      b.Put<uint16_t>(e.id);
      b.Put<uint16_t>(second);
      b.Zero(12);
      break;
    case kTrackedChangeKind:
      b.Put<int32_t>(end);
      b.Put<uint16_t>(e.id);
      // The flags are split over two fields: the low part here, the top four bits after the times.
      // Bits 0x30 are not stored: 0x9035 becomes 0x0005 and 0x9000, which ToInfo joins to 0x9005.
      b.Put<uint16_t>(static_cast<uint16_t>(flags & 0x0FCF));
      b.Put<uint32_t>(e.colour);
      b.Put<uint8_t>(e.percentage);
      b.Put<uint16_t>(name);
      b.Put<uint32_t>(e.time_low);
      b.Put<uint32_t>(e.time_high);
      b.Put<uint16_t>(static_cast<uint16_t>(flags & 0xF000));
      b.Zero(16);
      break;
    case kTargetKind:
      // A target is a single position, so no end is stored and its id follows the start directly.
      b.Put<uint16_t>(e.id);
      b.Put<uint16_t>(static_cast<uint16_t>(flags & 0x140));
      b.Put<int32_t>(e.user_value);
      b.Put<uint16_t>(name);
      b.Put<uint16_t>(second);
      b.Zero(16);
      break;
    case kTocKind:
      b.Put<int32_t>(end);
      b.Put<uint16_t>(static_cast<uint16_t>(flags & 0x407));
      b.Put<uint32_t>(e.colour);
      b.Put<uint8_t>(e.percentage);
      b.Put<int32_t>(e.user_value);
      b.Put<uint16_t>(name);
      b.Put<uint16_t>(e.id);
      b.Put<uint32_t>(e.extra);
      b.Put<uint16_t>(second);
      b.Zero(20);
      break;
    case kCommentKind:
      b.Put<int32_t>(end);
      b.Put<uint16_t>(e.id);
      b.Put<uint16_t>(static_cast<uint16_t>(flags & 0xFFCF));
      b.Put<uint32_t>(e.colour);
      b.Put<uint8_t>(e.percentage);
      b.Put<uint16_t>(name);
      b.Put<uint32_t>(e.time_low);
      b.Put<uint32_t>(e.time_high);
      b.Put<uint16_t>(second);
      b.Put<int32_t>(e.user_value);
      b.Zero(14);
      break;
    default:
      break;
  }
}

// The record as the public record the list inserts; strings point into `texts`.
RangeFieldInfo ToInfo(int kind, const uint8_t* record, const StringBlockView& strings,
                      std::vector<std::vector<WCHAR>>* texts) {
  // Zeroed first, so that fields a kind does not store, such as a target's colour, reach the list
  // as 0.
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = static_cast<WORD>(kind);
  auto text = [&](uint16_t id) -> WCHAR* {
    // Ids count from 1. An id beyond the pool is read as no string rather than as an error.
    if (id == 0 || id > strings.count || strings.strings == nullptr) return nullptr;
    uint32_t length = 0;
    if (GetPoolString(strings, id, &length) == nullptr) return nullptr;
    // Each string gets a buffer of its own with room for the terminator. When the outer vector
    // grows it moves the inner ones, whose buffers stay in place, so pointers handed out earlier
    // remain valid.
    texts->emplace_back(length + 1, 0);
    (void)CopyPoolString(strings, id, texts->back().data(), length + 1);
    return texts->back().data();
  };
  Fields f(record);
  info.start = f.Take<int32_t>();
  if (kind == kTargetKind) {
    info.length = 0;
    info.id = f.Take<uint16_t>();
    info.flags = static_cast<SHORT>(f.Take<uint16_t>());
    info.user_value = f.Take<int32_t>();
    info.name = text(f.Take<uint16_t>());
    info.second = text(f.Take<uint16_t>());
    return info;
  }
  const int32_t end = f.Take<int32_t>();
  // The record holds an end, the public info a length: 5 and 12 become start 5, length 7.
  info.length = end - info.start;
  if (kind == kTrackedChangeKind || kind == kCommentKind) {
    info.id = f.Take<uint16_t>();
    const auto low = f.Take<uint16_t>();
    info.color = f.Take<uint32_t>();
    info.percent = f.Take<uint8_t>();
    info.name = text(f.Take<uint16_t>());
    info.time_low = f.Take<uint32_t>();
    info.time_high = f.Take<uint32_t>();
    if (kind == kTrackedChangeKind) {
      info.flags = static_cast<SHORT>(f.Take<uint16_t>() | low);
    } else {
      info.flags = static_cast<SHORT>(low);
      info.second = text(f.Take<uint16_t>());
      info.user_value = f.Take<int32_t>();
      info.request_flags = 2;  // a comment stored without author stays without one
    }
    return info;
  }
  auto flags = f.Take<uint16_t>();
  // The saved-record bit marks the record, not the region.
  if (kind == kRegionKind && (flags & kRegionSaved) == 0) flags = static_cast<uint16_t>((flags & ~7u) | 0x400);
  // With the saved bit, 0x0807 gives 0x0007; without it, 0x0007 has its low three bits cleared and
  // becomes 0x0400.
  if (kind == kRegionKind) flags = static_cast<uint16_t>(flags & ~kRegionSaved);
  info.flags = static_cast<SHORT>(flags);
  info.color = f.Take<uint32_t>();
  info.percent = f.Take<uint8_t>();
  info.user_value = f.Take<int32_t>();
  info.name = text(f.Take<uint16_t>());
  info.id = f.Take<uint16_t>();
  // Only kind 4 has this value between the id and the second string; the takes must follow the
  // stored order.
  if (kind == kTocKind) info.extra = f.Take<uint32_t>();
  info.second = text(f.Take<uint16_t>());
  return info;
}

}  // namespace

void RangeRecordPlan::Reset() {
  for (int k = 0; k < kPieceRangeKinds; ++k) {
    bytes[k].clear();
    counts[k] = 0;
  }
}

// Rebuilds the plan from nothing on each call. After an error the plan may hold part of the
// records, and strings already pooled stay in the pool.
ErrorCode PlanRangeFieldRecords(const CEditorInstance* instance, int32_t a, int32_t b, bool ends_before_next_block,
                                uint32_t options, SaveStringPool* pool, RangeRecordPlan* plan) {
  plan->Reset();
  for (int kind = 0; kind < kPieceRangeKinds; ++kind) {
    if (kind == 0 && (options & save_option::kPieceMarkedRanges) == 0) continue;
    if ((options & kSkipKind[kind]) != 0) continue;
    const RangeFieldList* list = instance->range_fields[kind];
    if (list == nullptr || list->count == 0) continue;
    if (list->entries == nullptr) return kErrorRangeRecordsCount;
    // With a next block, a target standing exactly at b is left to the piece that starts there, so
    // it is not saved twice.
    const int32_t last = kind == kTargetKind && ends_before_next_block ? b - 1 : b;
    for (int i = 0; i < list->count; ++i) {
      const RangeFieldEntry& e = list->entries[i];
      // Ranges are half open: with a = 100 and b = 150, one ending at 100 or starting at 150 stays
      // out. Targets count their bounds as inside, as a point at the very start would otherwise be
      // lost.
      const bool meets = kind == kTargetKind ? e.end >= a && e.start <= last : e.end > a && e.start < b;
      if (!meets) continue;
      // The format knows targets only by their names: a nameless one cannot be stored.
      if (kind == kTargetKind && (e.second == nullptr || *e.second == 0)) continue;
      // The count is stored in 16 bits; one more record would wrap it to 0.
      if (plan->counts[kind] == 0xFFFF) return kErrorRangeRecordsCount;
      bool failed = false;
      const uint16_t name = Pool(pool, e.name, &failed);
      const uint16_t second = Pool(pool, e.second, &failed);
      if (failed) return kErrorRangeRecordsCount;
      // Clipped to the piece and made relative to it: with a = 100 and b = 150, an entry 90 to 120
      // is stored as 0 to 20. An entry across several pieces leaves a part in each.
      const int32_t start = std::max(e.start, a) - a;
      const int32_t end = std::min(e.end, b) - a;
      LayOut(kind, e, start, end, name, second, &plan->bytes[kind]);
      ++plan->counts[kind];
    }
  }
  return kOk;
}

// The bits are added to what the caller has set, and none is cleared. The first three kinds have
// theirs in the first flag word, the others in the second.
void SetRangeFieldBlockFlags(const RangeRecordPlan& plan, uint16_t* flags, uint16_t* flags2) {
  const uint16_t bits[kPieceRangeKinds] = {piece_flag::kMarkedRanges, piece_flag::kEditableRegions,
                                           piece_flag::kTrackedChanges, piece_flag2::kTargets,
                                           piece_flag2::kTocFields, piece_flag2::kComments};
  for (int kind = 0; kind < kPieceRangeKinds; ++kind) {
    if (plan.counts[kind] == 0) continue;
    if (kind < 3) *flags |= bits[kind];
    else *flags2 |= bits[kind];
  }
}

namespace {

// The position fields of a kind's record: its start and, except for targets, its end.
int PositionFields(int kind) { return kind == kTargetKind ? 1 : 2; }

template <typename Convert>
void ConvertPositions(uint8_t* record, int kind, uint32_t length, Convert convert) {
  for (int f = 0; f < PositionFields(kind); ++f) {
    int32_t value = 0;
    // Copied rather than read through a pointer, because odd record sizes such as 37 leave the
    // positions unaligned.
    std::memcpy(&value, record + 4 * f, 4);
    if (value < 0 || static_cast<uint32_t>(value) > length) continue;  // refused when read
    const auto converted = static_cast<int32_t>(convert(static_cast<uint32_t>(value)));
    std::memcpy(record + 4 * f, &converted, 4);
  }
}

}  // namespace

// The offsets need length + 1 entries, as an end may equal the length. If the first character
// takes two bytes and the rest one, position 3 becomes 4. Run it once per plan: a second pass
// would take byte positions for characters.
void RangeRecordsToBytePositions(const uint32_t* offsets, uint32_t length, RangeRecordPlan* plan) {
  for (int kind = 0; kind < kPieceRangeKinds; ++kind) {
    for (uint32_t i = 0; i < plan->counts[kind]; ++i) {
      ConvertPositions(plan->bytes[kind].data() + size_t{i} * kRecordSizes[kind], kind, length,
                       [offsets](uint32_t k) { return offsets[k]; });
    }
  }
}

// Block offsets come from the view but the changes go to the copy, so the copy must have the same
// layout as the viewed record.
void RangeRecordsToCharPositions(const std::vector<uint32_t>& map, uint32_t length, const PieceRecordView& view,
                                 uint8_t* copy, size_t size) {
  const PieceBlocks& blocks = view.blocks;
  const uint32_t starts[kPieceRangeKinds] = {blocks.range_fields[0], blocks.range_fields[1], blocks.range_fields[2],
                                             blocks.targets, blocks.toc_fields, blocks.comments};
  const uint32_t counts[kPieceRangeKinds] = {blocks.range_field_counts[0], blocks.range_field_counts[1],
                                             blocks.range_field_counts[2], blocks.target_count,
                                             blocks.toc_field_count, blocks.comment_count};
  for (int kind = 0; kind < kPieceRangeKinds; ++kind) {
    if (counts[kind] == 0 || starts[kind] == 0) continue;
    if (uint64_t{starts[kind]} + uint64_t{counts[kind]} * kRecordSizes[kind] > size) continue;  // refused when read
    for (uint32_t i = 0; i < counts[kind]; ++i) {
      ConvertPositions(copy + starts[kind] + size_t{i} * kRecordSizes[kind], kind, length,
                       [&map](uint32_t j) { return map[j]; });
    }
  }
}

// The block is a 16-bit count and the records: three tracked changes take 2 + 3 * 45 = 137 bytes.
// This must agree with what WriteRangeRecordBlock puts out.
uint64_t RangeRecordBlockBytes(const RangeRecordPlan& plan, int kind) {
  return plan.counts[kind] == 0 ? 0 : 2 + uint64_t{plan.bytes[kind].size()};
}

void WriteRangeRecordBlock(const RangeRecordPlan& plan, int kind, RecordWriter* w) {
  if (plan.counts[kind] == 0) return;
  w->Put(plan.counts[kind]);
  w->PutBytes(plan.bytes[kind].data(), plan.bytes[kind].size());
}

// Unlike the piece records, these take no save options into account, and nothing is clipped or
// shifted.
ErrorCode PlanTrailerMarkedRanges(const CEditorInstance* instance, SaveStringPool* pool, std::vector<uint8_t>* records,
                                  uint16_t* count) {
  records->clear();
  *count = 0;
  const RangeFieldList* list = instance->range_fields[0];
  if (list == nullptr || list->count == 0) return kOk;
  if (list->entries == nullptr) return kErrorTrailerRangeStrings;
  for (int i = 0; i < list->count; ++i) {
    const RangeFieldEntry& e = list->entries[i];
    bool failed = false;
    const uint16_t name = Pool(pool, e.name, &failed);
    const uint16_t second = Pool(pool, e.second, &failed);
    if (failed || *count == 0xFFFF) return kErrorTrailerRangeStrings;
    LayOut(0, e, e.start, e.end, name, second, records);
    ++*count;
  }
  // The reader finds records by stride alone, so a total that does not match the count is refused
  // here instead of being written.
  return records->size() == size_t{*count} * kRecordSizes[0] ? kOk : kErrorTrailerRangeRecords;
}

// With a count of 0 the list is left as it is. Otherwise it is emptied before the first record is
// read, so an error later on leaves only the entries added up to then.
ErrorCode ReadTrailerMarkedRanges(CEditorInstance* instance, const uint8_t* records, size_t bytes, uint16_t count,
                                  const StringBlockView& strings) {
  RangeFieldList* list = instance->range_fields[0];
  if (count == 0 || list == nullptr) return kOk;
  ErrorCode rc = ClearRangeFieldList(list, instance);
  if (rc != kOk) return rc;
  for (uint16_t i = 0; i < count; ++i) {
    // Checked for each record in turn, so those that lie wholly inside the bytes are still added
    // before the error.
    if (bytes < (size_t{i} + 1) * kRecordSizes[0]) return kErrorRangeRecordsRead;
    // Owns the strings the info points to, so it has to live until AddRangeField has returned.
    std::vector<std::vector<WCHAR>> texts;
    RangeFieldInfo info = ToInfo(0, records + size_t{i} * kRecordSizes[0], strings, &texts);
    (void)AddRangeField(list, nullptr, instance, &info, false, &rc);
    if (rc != kOk) return rc;
  }
  return kOk;
}

ErrorCode ReadPieceRangeFields(const NativeReadContext& context, CTextBlock* block, const PieceRecordView& record,
                               uint16_t offset, uint32_t options) {
  const PieceBlocks& blocks = record.blocks;
  const uint32_t starts[kPieceRangeKinds] = {blocks.range_fields[0], blocks.range_fields[1], blocks.range_fields[2],
                                             blocks.targets, blocks.toc_fields, blocks.comments};
  const uint32_t counts[kPieceRangeKinds] = {blocks.range_field_counts[0], blocks.range_field_counts[1],
                                             blocks.range_field_counts[2], blocks.target_count,
                                             blocks.toc_field_count, blocks.comment_count};
  // The block's document position costs a walk over the blocks before it: a piece with no
  // range records need not pay it.
  bool any = blocks.footnote_count != 0 && context.instance->range_fields[kFootnoteRangeKind] != nullptr;
  for (int kind = 0; kind < kPieceRangeKinds && !any; ++kind) {
    any = counts[kind] != 0 && context.instance->range_fields[kind] != nullptr;
  }
  if (!any) return kOk;
  // Records count from the start of the piece's text, which went in at the offset within the
  // block; this is the document position of that start.
  const int32_t base = GetBlockStartPos(context.instance, block) + offset;
  for (int kind = 0; kind < kPieceRangeKinds; ++kind) {
    RangeFieldList* list = context.instance->range_fields[kind];
    if (counts[kind] == 0 || list == nullptr) continue;
    const uint64_t end = uint64_t{starts[kind]} + uint64_t{counts[kind]} * kRecordSizes[kind];
    // Checked for the whole block of records before its first one is added. Kinds handled earlier
    // keep their entries when this fails.
    if (starts[kind] == 0 || end > record.size) return kErrorRangeRecordsRead;
    for (uint32_t i = 0; i < counts[kind]; ++i) {
      std::vector<std::vector<WCHAR>> texts;
      RangeFieldInfo info = ToInfo(kind, record.data + starts[kind] + i * kRecordSizes[kind], record.strings, &texts);
      // Only the start moves, since the length is a difference. With a base of 1020, a record 5 to
      // 12 becomes start 1025, length 7.
      info.start += base;
      if ((options & read_option::kNewFieldIds) != 0) info.id = 0;
      ErrorCode error = kOk;
      (void)AddRangeField(list, nullptr, context.instance, &info, false, &error);
      if (error != kOk) return error;
    }
  }
  // Footnotes come last and use the same base; this is why the early return above also asks for
  // them.
  return ReadFootnoteRecords(context, base, record, options);
}

}  // namespace qd
