// WriteBlockRecords (see native_block_writer.h).
//
// The measuring pass collects everything the record holds into a BlockRecordPlan (which
// runs, paragraphs and section pieces, the distinct fonts and paragraph formats with their
// descriptions, the string pool); the length follows from it alone, and the writing pass
// writes exactly that plan in the order of the record: head, base arrays, then the blocks in
// flag-bit order.
#include "io/native_block_writer.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/editor_instance.h"
#include "core/save_string_pool.h"
#include "fields/field_data_table.h"
#include "format/paragraph_format.h"
#include "format/style_sheet.h"
#include "io/native_font_record.h"
#include "io/native_footnote_records.h"
#include "io/native_object_writer.h"
#include "io/native_paragraph_record.h"
#include "io/native_range_records.h"
#include "io/native_records.h"
#include "io/native_table_writer.h"
#include "io/section_list.h"
#include "qdwin/kernel.h"
#include "store/font_table.h"
#include "store/paragraph_format_pool.h"
#include "store/text_block.h"

namespace qd {
namespace {

// A run, paragraph or section piece as it goes into the record: positions relative to the
// range.
struct PlacedRun {
  // Points into the block's own run array. WritePlan reads colours, style and field data through
  // it, so the block's runs must stay unchanged and in place from planning to writing.
  const CharRun* run;
  // 1-based within the range, in characters until ToBytePositions turns it into a byte position.
  uint16_t start;
  uint16_t length;
  // 1-based: fonts[font_index - 1] is the font of this run.
  uint16_t font_index;
};

struct PlacedSpan {
  uint16_t index;  // format index or section index
  uint16_t start;
  // A position of 65536 does not fit and is held as 0, so it has to go through EndPosition before
  // anyone calculates with it.
  uint16_t end;
  // Null for section pieces and for paragraphs planned without kStyleNumbers; StyleNumber turns
  // null into 0.
  const StyleNode* style;
};

// A FieldDataRecord: its head and the field table's block that holds its data.
struct PlacedFieldData {
  FieldDataHead head;
  // Only the handle is kept. WriteFieldData locks it when the record is written, so the field
  // table must keep the block alive until then.
  HGLOBAL data;
};

// A font as the record stores it.
struct PackedFont {
  FontRecord record;
  FontExtension extension;
};

struct BlockRecordPlan {
  std::vector<PlacedRun> runs;
  // Runs parallel to fonts: font_ids[i] is the id whose packed description is fonts[i]. The same
  // holds for format_ids and formats.
  std::vector<int16_t> font_ids;
  std::vector<PackedFont> fonts;
  std::vector<PlacedSpan> paragraphs;
  std::vector<int16_t> format_ids;
  std::vector<ParagraphFormat> formats;
  std::vector<PlacedSpan> sections;
  std::vector<PlacedFieldData> field_data;         // host data, type data, names
  std::vector<PlacedFieldData> second_field_data;  // extra blocks
  // Filled by WritePlan and kept here only for its capacity. Reset leaves it and format_extensions
  // alone because WritePlan assigns both afresh.
  std::vector<ListRecord> lists;                      // written with the formats
  std::vector<ParagraphFormatExtension> format_extensions;
  TableRecordPlan tables;
  // Heads and data together, exactly the bytes WriteFieldData puts for field_data.
  uint64_t field_bytes = 0;
  uint64_t second_field_bytes = 0;
  RangeRecordPlan ranges;  // range-field records, kinds 0 to 5
  ObjectRecordPlan objects;
  FootnoteRecordPlan footnotes;
  SaveStringPool pool;
  uint16_t flags = piece_flag::kAlwaysWritten;
  uint16_t flags2 = piece_flag2::kAlwaysWritten;
  // Terminators included, but without the 16-bit count that stands before the strings.
  uint32_t string_bytes = 0;
  uint32_t code_page = 0;  // taken on the planning thread: the record may be written on another
  // Summed in 64 bits, so that PlanRecord can compare it with UINT32_MAX before anything narrows
  // it.
  uint64_t length = 0;

  BlockRecordPlan() = default;
  // The destructor frees the pool, so a copied plan would free the same strings twice.
  BlockRecordPlan(const BlockRecordPlan&) = delete;
  BlockRecordPlan& operator=(const BlockRecordPlan&) = delete;
  ~BlockRecordPlan() { FreeStringPool(&pool); }

  // Empty again, keeping the capacity of its arrays for the next piece.
  void Reset() {
    runs.clear();
    font_ids.clear();
    fonts.clear();
    paragraphs.clear();
    format_ids.clear();
    formats.clear();
    sections.clear();
    field_data.clear();
    second_field_data.clear();
    tables.Reset();
    field_bytes = second_field_bytes = 0;
    ranges.Reset();
    objects.Reset();
    footnotes.Reset();
    ClearStringPool(&pool);
    flags = piece_flag::kAlwaysWritten;
    flags2 = piece_flag2::kAlwaysWritten;
    string_bytes = 0;
    code_page = 0;
    length = 0;
  }
};

struct CachedFont {
  int16_t id;
  PackedFont packed;
};

}  // namespace

struct BlockWriteCache::State {
  // Kept across pieces: resetting a plan empties its own font list but not this cache.
  std::vector<CachedFont> fonts;
  // The one plan behind PlanBlockRecords and WritePlannedBlockRecords. WriteBlockRecords with the
  // same cache overwrites it, so no such call may come between those two.
  BlockRecordPlan plan;
  // Held by pointer, so a plan keeps its address when the vector grows for a later slot.
  std::vector<std::unique_ptr<BlockRecordPlan>> slots;  // plans kept for a later write
  // The last block written and its document start: pieces come in document order, and a
  // lookup per piece would walk the blocks before it each time.
  const CTextBlock* block = nullptr;
  // Stays right only while the text before the block keeps its length.
  int32_t block_start = 0;
};

namespace {

// The slots of earlier caches, kept for the next: a save plans every piece before writing any,
// and making a few hundred plans afresh for each save cost about as much as writing their
// records. Taken and given back whole under the mutex, so no two caches share a plan.
constexpr size_t kMostSparePlans = 1024;

struct SparePlans {
  std::mutex mutex;
  std::vector<std::unique_ptr<BlockRecordPlan>> plans;
};

SparePlans& Spares() {
  static SparePlans spares;
  return spares;
}

}  // namespace

BlockWriteCache::BlockWriteCache() : state_(std::make_unique<State>()) {
  SparePlans& spares = Spares();
  std::lock_guard<std::mutex> lock(spares.mutex);
  // The swap leaves the shared list empty, so a second cache made while this one lives starts
  // without slots and makes its own.
  state_->slots.swap(spares.plans);
}

BlockWriteCache::~BlockWriteCache() {
  std::vector<std::unique_ptr<BlockRecordPlan>>& slots = state_->slots;
  // Caps what stays allocated between saves; the plans beyond the cap are destroyed here.
  if (slots.size() > kMostSparePlans) slots.resize(kMostSparePlans);
  // Done before taking the mutex, so other caches do not wait while the plans are emptied. Spare
  // plans are thus already empty when handed out.
  for (const std::unique_ptr<BlockRecordPlan>& plan : slots) plan->Reset();
  SparePlans& spares = Spares();
  std::lock_guard<std::mutex> lock(spares.mutex);
  // The larger set is kept. The smaller one ends up in slots and is freed with state_, after the
  // lock has been released.
  if (spares.plans.size() < slots.size()) spares.plans.swap(slots);
}

namespace {

// The range and its relative positions: block position p becomes p - (first - 1).
struct Range {
  uint32_t first;
  uint32_t last;  // first - 1 for an empty range
  // True for an empty block too, where first is 1 and last is 0.
  bool whole;

  // With first = 11, position 11 becomes 1 and position 16 becomes 6. The position behind 65535
  // characters, 65536, narrows to 0.
  uint16_t Relative(uint32_t position) const { return static_cast<uint16_t>(position - (first - 1)); }
};

// A block has a handful of fonts and formats: a walk beats a map. The last one found is
// tried first, since neighbouring runs and paragraphs mostly share theirs.
inline uint16_t IndexOf(std::vector<int16_t>* ids, int16_t id, size_t* last, bool* added) {
  // Returns a 1-based index. With ids {7, 9}, id 9 gives 2; id 4 is appended, gives 3 and sets
  // added, which tells the caller to append the matching description so that both arrays stay
  // parallel.
  const size_t n = ids->size();
  // The bound is tested first because the list is still empty on the first call, when *last is 0.
  if (*last < n && (*ids)[*last] == id) {
    *added = false;
    return static_cast<uint16_t>(*last + 1);
  }
  size_t i = 0;
  while (i < n && (*ids)[i] != id) ++i;
  *added = i == n;
  if (*added) ids->push_back(id);
  *last = i;
  return static_cast<uint16_t>(i + 1);
}

// The first run to write: the one that holds the first position, an empty run standing
// exactly there taking precedence; with the format-before option the one before it.
uint32_t FirstRunIndex(const CTextBlock& b, uint32_t position) {
  for (uint32_t i = 0; i < b.run_count(); ++i) {
    const CharRun& r = b.runs[i];
    // With runs at 1 (length 5), 6 (length 0) and 6 (length 4), position 6 picks the empty run:
    // the first one ends before 6, since 1 + 5 is not greater than 6. Position 5 picks the first
    // run.
    if (r.length == 0 ? r.start == position : uint32_t{r.start} + r.length > position) return i;
  }
  // The position lies behind all runs, as at the end of the text, so the last run supplies the
  // format. The caller has already ruled out a block without runs, for which this would wrap.
  return b.run_count() - 1u;
}

// The packed records of a font, from the cache when it met the font before.
bool PackFont(int16_t font_id, BlockWriteCache::State* cache, PackedFont* packed) {
  if (cache != nullptr) {
    for (const CachedFont& f : cache->fonts) {
      if (f.id != font_id) continue;
      *packed = f.packed;
      return true;
    }
  }
  LOGFONTW font{};
  // An unknown font is not cached; the caller stops the plan with kUnknownFont.
  if (GetFontDescription(font_id, &font, nullptr, nullptr) == 0) return false;
  PackFontRecord(font, &packed->record, &packed->extension);
  if (cache != nullptr) cache->fonts.push_back({font_id, *packed});
  return true;
}

// Chooses the runs that touch the range, clips them to it and collects each distinct font once. An
// empty range still yields a run, so the record has a format to give.
ErrorCode PlanRuns(const CTextBlock& b, const Range& range, uint32_t options, BlockWriteCache::State* cache,
                   BlockRecordPlan* plan) {
  if (b.run_count() == 0) return save_error::kNoRuns;
  uint32_t from = 0;
  uint32_t to = b.run_count() - 1u;
  if (!range.whole) {
    // At position 1 there is no character before, so the option has no effect there.
    const bool before = (options & save_option::kFormatBefore) != 0 && range.first > 1;
    from = FirstRunIndex(b, before ? range.first - 1 : range.first);
    // An empty range has last = first - 1, so a run starting at first or later is not added by the
    // loop below.
    to = from;
    while (to + 1 < b.run_count() && b.runs[to + 1].start <= range.last) ++to;
  }
  plan->runs.reserve(to - from + 1);
  size_t last_font = 0;
  for (uint32_t i = from; i <= to; ++i) {
    const CharRun& r = b.runs[i];
    // The part of the run inside the range; a run before it keeps only its format.
    const uint32_t begin = std::max<uint32_t>(r.start, range.first);
    // For the range 10 to 20, a run at 4 with length 10 gives begin 10 and end 14, hence length 4.
    // A run ending before the range gives end <= begin and length 0; the comparison below keeps
    // that difference from wrapping.
    const uint32_t end = std::min<uint32_t>(uint32_t{r.start} + r.length, range.last + 1);
    // The first run is placed at 1 whatever its own start, because it may begin before the range
    // or, with kFormatBefore, lie wholly in front of it.
    PlacedRun placed{&r, i == from ? uint16_t{1} : range.Relative(begin),
                     static_cast<uint16_t>(end > begin ? end - begin : 0), 0};
    bool added = false;
    placed.font_index = IndexOf(&plan->font_ids, r.font_id, &last_font, &added);
    if (added) {
      PackedFont packed{};
      if (!PackFont(r.font_id, cache, &packed)) return save_error::kUnknownFont;
      plan->fonts.push_back(packed);
    }
    plan->runs.push_back(placed);
  }
  return kOk;
}

// Paragraphs or section pieces that the range touches: from the one holding the first
// position to the one holding the position behind the last.
template <typename Entry, typename Start, typename End>
void SpanRange(const Entry* entries, uint32_t count, const Range& range, Start start, End end, uint32_t* from,
               uint32_t* to) {
  *from = 0;
  *to = count - 1;
  // An end still belongs to its entry: with entries 1-10, 11-20 and 21-30, the range 12 to 15
  // takes the second alone, while 10 to 20 takes all three, since 10 is the end of the first and
  // 21, behind the range, starts the third. The count must not be 0, or count - 1 wraps.
  if (range.whole) return;
  while (*from + 1 < count && end(entries[*from]) < range.first) ++*from;
  *to = *from;
  while (*to + 1 < count && start(entries[*to + 1]) <= range.last + 1) ++*to;
}

// Works like PlanRuns, but on paragraphs and their formats. The texts of a format are pooled here
// and not first at writing, because Settle needs the complete pool to know the length.
ErrorCode PlanParagraphs(const CTextBlock& b, const Range& range, uint32_t options, BlockRecordPlan* plan) {
  if (b.paragraph_count() == 0) return save_error::kNoParagraphs;
  uint32_t from = 0;
  uint32_t to = 0;
  SpanRange(b.paragraphs.data(), b.paragraph_count(), range, [](const ParagraphEntry& p) { return uint32_t{p.start}; },
            [](const ParagraphEntry& p) { return EndPosition(p.end); }, &from, &to);
  const bool numbered = (options & save_option::kStyleNumbers) != 0;
  plan->paragraphs.reserve(to - from + 1);
  size_t last_format = 0;
  for (uint32_t i = from; i <= to; ++i) {
    const ParagraphEntry& p = b.paragraphs[i];
    const uint32_t start = i == from ? std::max<uint32_t>(p.start, range.first) : p.start;
    // The first and last paragraph are cut to the range. For 12 to 15 inside a paragraph from 11
    // to 20, the start becomes 1 and the end, position 16, becomes 5.
    const uint32_t end = i == to && !range.whole ? range.last + 1 : EndPosition(p.end);
    bool added = false;
    const uint16_t index = IndexOf(&plan->format_ids, p.format_id, &last_format, &added);
    if (added) {
      ParagraphFormat format{};
      if (!GetParagraphFormat(static_cast<uint16_t>(p.format_id), &format)) return save_error::kUnknownParagraphFormat;
      if (!PoolParagraphFormatTexts(format, &plan->pool)) return save_error::kPooling;
      plan->formats.push_back(format);
    }
    plan->paragraphs.push_back({index, range.Relative(start), range.Relative(end), numbered ? p.style : nullptr});
  }
  return kOk;
}

// Besides filling the plan, this may add entries to the instance's section list, so that each
// piece can store an index into it. Planning is therefore not read-only for the instance.
ErrorCode PlanSections(CEditorInstance* instance, const CTextBlock& b, const Range& range, BlockRecordPlan* plan) {
  const uint32_t count = b.sections.count;
  if (count == 0) return save_error::kSectionPieces;
  uint32_t from = 0;
  uint32_t to = 0;
  SpanRange(b.sections.items, count, range, [](const SectionEntry& s) { return uint32_t{s.start}; },
            [](const SectionEntry& s) { return EndPosition(s.end); }, &from, &to);
  for (uint32_t i = from; i <= to; ++i) {
    const SectionEntry& s = b.sections.items[i];
    uint16_t index = 0;
    const ErrorCode rc = FindOrAddSectionListEntry(instance, s, &index);
    // The in-use error is passed on as it is, so that callers can tell it from a section that
    // could not be entered.
    if (rc != kOk) return rc == kErrorSectionListInUse ? rc : save_error::kSectionPieces;
    const uint32_t start = i == from ? std::max<uint32_t>(s.start, range.first) : s.start;
    const uint32_t end = i == to && !range.whole ? range.last + 1 : EndPosition(s.end);
    plan->sections.push_back({index, range.Relative(start), range.Relative(end), nullptr});
  }
  plan->flags |= piece_flag::kSections;
  return kOk;
}

// The name of a field, pooled; 0 when it has none.
bool PoolFieldName(HGLOBAL name, SaveStringPool* pool, uint16_t* id) {
  *id = 0;
  if (name == nullptr) return true;
  const auto* text = static_cast<const WCHAR*>(GlobalLock(name));
  if (text == nullptr) return false;
  *id = text[0] != 0 ? AddPoolString(pool, text) : 0;
  // For a text that is not empty, id 0 means the pool did not take it, which is a failure; for an
  // empty one it just means no name. Decided before the unlock, because it still reads the text.
  const bool pooled = text[0] == 0 || *id != 0;
  GlobalUnlock(name);
  return pooled;
}

// The FieldDataRecords of every field whose first run in the range starts it, in four passes:
// host data, type data, extra blocks (the second block), names of text form fields.
ErrorCode PlanFieldData(const CEditorInstance* instance, BlockRecordPlan* plan) {
  struct Started {
    const CharRun* run;
    FieldDataEntry entry;
  };
  std::vector<Started> fields;
  uint16_t previous = 0;
  for (size_t i = 0; i < plan->runs.size(); ++i) {
    const CharRun& r = *plan->runs[i].run;
    // A change of id starts a field, and the first run of the range always does, even when its
    // field began earlier. Field ids 3, 3, 0, 4 give two fields, at the first and the fourth run.
    const bool starts = r.field_id != 0 && (i == 0 || r.field_id != previous);
    previous = r.field_id;
    if (!starts) continue;
    Started f{&r, {}};
    (void)GetFieldDataEntry(instance, r.field_id, &f.entry);
    fields.push_back(f);
  }
  constexpr uint8_t kTextForm = 16;
  // Counts the bytes along with the record, so that field_bytes and second_field_bytes cannot
  // drift from what WriteFieldData puts: a head with 10 bytes of data adds sizeof(FieldDataHead) +
  // 10.
  const auto add = [](std::vector<PlacedFieldData>* to, uint64_t* bytes, const FieldDataHead& head, HGLOBAL data) {
    to->push_back({head, data});
    *bytes += sizeof(FieldDataHead) + uint64_t{head.data_length};
  };
  for (const Started& f : fields) {
    // Host data is independent of the field's type: a field can get a record here, with type 0 in
    // its head, and another one in the next pass.
    if ((f.run->field_flags & 0x80) == 0) continue;
    const FieldDataEntry& e = f.entry;
    add(&plan->field_data, &plan->field_bytes, {f.run->field_id, 0, 0, 0, e.host_value, e.host_size}, e.host_data);
  }
  for (const Started& f : fields) {
    const uint8_t type = f.run->field_type;
    // Fields without a type have nothing to store here; text form fields wait for the last pass,
    // which keeps their names behind all type data.
    if (type == 0 || type == kTextForm) continue;
    const FieldDataEntry& e = f.entry;
    uint16_t name = 0;
    if (!PoolFieldName(e.name, &plan->pool, &name)) return save_error::kOther;
    add(&plan->field_data, &plan->field_bytes, {f.run->field_id, type, name, 0, e.type_value, e.type_size},
        e.type_data);
  }
  for (const Started& f : fields) {
    const FieldDataEntry& e = f.entry;
    if (e.extra_data == nullptr || e.extra_size == 0) continue;
    // Kept apart from the other records because this block is written behind flags2, with a count
    // of its own.
    add(&plan->second_field_data, &plan->second_field_bytes, {f.run->field_id, f.run->field_type, 0, 0, 0, e.extra_size},
        e.extra_data);
  }
  for (const Started& f : fields) {
    if (f.run->field_type != kTextForm) continue;
    uint16_t name = 0;
    if (!PoolFieldName(f.entry.name, &plan->pool, &name)) return save_error::kOther;
    // A text form field without a name gets no record at all; one with a name gets a bare head
    // with no data.
    if (name != 0) add(&plan->field_data, &plan->field_bytes, {f.run->field_id, kTextForm, name, 0, 0, 0}, nullptr);
  }
  // Both counts are stored in 16 bits, and WritePlan narrows them without a further test.
  if (plan->field_data.size() > UINT16_MAX || plan->second_field_data.size() > UINT16_MAX) return save_error::kOther;
  if (!plan->second_field_data.empty()) plan->flags2 |= piece_flag2::kSecondFieldData;
  return kOk;
}

// Character positions of the plan as byte positions of 8-bit text.
void ToBytePositions(const uint32_t* offsets, BlockRecordPlan* plan) {
  // offsets[i] is the number of bytes before the i-th (0-based) character, with one more entry for
  // the end. Characters of 1, 2 and 1 bytes give {0, 1, 3, 4}: position 3 becomes 4, and the end
  // position 4 becomes 5.
  const auto at = [offsets](uint32_t position) { return static_cast<uint16_t>(offsets[position - 1] + 1); };
  for (PlacedRun& r : plan->runs) {
    // Both lookups need the start in characters, so it is read before r.start is overwritten. With
    // the offsets above, a run at 2 with length 2 gets length 4 - 1 = 3 and start 2.
    const uint32_t start = r.start;
    r.length = static_cast<uint16_t>(offsets[start - 1 + r.length] - offsets[start - 1]);
    r.start = at(start);
  }
  for (std::vector<PlacedSpan>* spans : {&plan->paragraphs, &plan->sections}) {
    for (PlacedSpan& s : *spans) {
      s.start = at(s.start);
      // EndPosition comes first because an end of 65536 is held as 0, and looking up 0 - 1 would
      // index far outside the offsets.
      s.end = at(EndPosition(s.end));
    }
  }
}

uint64_t StringBlockBytes(const SaveStringPool& pool) {
  uint64_t bytes = 0;
  for (uint16_t i = 0; i < pool.count; ++i) {
    uint64_t n = 0;
    while (pool.entries[i].text[n] != 0) ++n;
    // Each string counts with its terminator: "ab" and "c" take 6 + 4 = 10 bytes.
    bytes += (n + 1) * sizeof(WCHAR);
  }
  return bytes;
}

// Fixes the flags and the length once the plan is complete; strings or records added later would
// not be counted. Each term matches a block put by WritePlan, so a change to one needs the same
// change in the other, or WritePlanAt fails with kOther.
void Settle(BlockRecordPlan* plan) {
  const uint64_t nr = plan->runs.size();
  const uint64_t nf = plan->fonts.size();
  const uint64_t np = plan->paragraphs.size();
  const uint64_t npf = plan->formats.size();
  // These flags must be set before the sum below, which reads them to decide which optional blocks
  // count.
  if (plan->objects.anchored_count > 0) plan->flags |= piece_flag::kAnchoredObjects;
  if (plan->pool.count > 0) plan->flags |= piece_flag::kStrings;
  plan->flags |= TableFlags(plan->tables);
  plan->flags2 |= TableFlags2(plan->tables);
  plan->string_bytes = static_cast<uint32_t>(StringBlockBytes(plan->pool));
  uint64_t n = sizeof(PieceFormatHead) + nr * sizeof(RunRecord) + nf * sizeof(FontRecord) +
               np * sizeof(ParagraphRecord) + npf * sizeof(ParagraphFormatRecord) + plan->field_bytes;
  n += nf * sizeof(FontExtension) + sizeof(CodePageBlock) + npf * sizeof(ListRecord) + nr * sizeof(RunExtension) +
       np * sizeof(ParagraphExtension);
  // The 2 is the 16-bit count in front of the block, as for the strings, the second field data and
  // the anchored objects.
  if (plan->flags & piece_flag::kSections) n += 2 + plan->sections.size() * sizeof(PieceSectionRecord);
  if (plan->flags & piece_flag::kStrings) n += 2 + uint64_t{plan->string_bytes};
  if (plan->flags2 & piece_flag2::kSecondFieldData) n += 2 + plan->second_field_bytes;
  for (int kind = 0; kind < kPieceRangeKinds; ++kind) n += RangeRecordBlockBytes(plan->ranges, kind);
  n += FootnoteRecordBlockBytes(plan->footnotes);
  n += 2 + npf * sizeof(ParagraphFormatExtension);  // flags2 and its always-written block
  n += plan->objects.inline_records.size() + plan->objects.extensions.size() * sizeof(InlineObjectExtension);
  if (plan->flags & piece_flag::kAnchoredObjects) n += 2 + plan->objects.anchored_records.size();
  n += TableRecordBytes(plan->tables);
  plan->length = n;
}

// One field of a packed record written in place; T is the field's type.
template <typename T>
inline void StoreField(uint8_t* record, size_t offset, T value) {
  // Copied byte by byte because the record may lie at any address in the image, with no alignment
  // for T.
  std::memcpy(record + offset, &value, sizeof(value));
}

// 0 stands for no style: a null pointer, a style without a live node, or a number that is not
// positive.
uint16_t StyleNumber(const StyleNode* style) {
  const StyleNode* live = style != nullptr ? GetLiveStyle(const_cast<StyleNode*>(style)) : nullptr;
  return live != nullptr && live->number > 0 ? static_cast<uint16_t>(live->number) : 0;
}

// Heads and data as measured; false when a data block could not be read.
bool WriteFieldData(const std::vector<PlacedFieldData>& records, RecordWriter* w) {
  for (const PlacedFieldData& f : records) {
    w->Put(f.head);
    if (f.head.data_length == 0) continue;
    const void* data = f.data != nullptr ? GlobalLock(f.data) : nullptr;
    // GlobalSize may exceed the size asked for at allocation, so only a smaller block is an error:
    // reading on would run past its end.
    if (data == nullptr || GlobalSize(f.data) < f.head.data_length) {
      if (data != nullptr) GlobalUnlock(f.data);
      return false;
    }
    w->PutBytes(data, f.head.data_length);
    GlobalUnlock(f.data);
  }
  return true;
}

// Puts the blocks in the order of the record. Settle only adds up sizes, so two swapped blocks
// would still pass the length check; the order has to be kept here by hand. The plan is not const
// because its scratch arrays are refilled and its pool is handed to PackParagraphFormat.
void WritePlan(BlockRecordPlan& plan, uint32_t options, RecordWriter* w, bool* string_overflow,
               bool* data_missing) {
  const bool no_fields = (options & save_option::kNoTextFields) != 0;
  const bool numbered = (options & save_option::kStyleNumbers) != 0;
  // Zeroed, so that a member not set below is written as 0.
  PieceFormatHead head{};
  head.runs = static_cast<uint16_t>(plan.runs.size());
  head.fonts = static_cast<uint16_t>(plan.fonts.size());
  head.paragraphs = static_cast<uint16_t>(plan.paragraphs.size());
  head.paragraph_formats = static_cast<uint16_t>(plan.formats.size());
  head.inline_objects = plan.objects.inline_count;
  head.tables = BaseTableCount(plan.tables);
  head.cell_formats = static_cast<uint16_t>(plan.tables.formats.size());
  head.field_data = static_cast<uint16_t>(plan.field_data.size());
  head.flags = plan.flags;
  w->Put(head);
  // The space for the whole array is taken at once. Nothing here clears it, so each member is
  // stored, and a new member of RunRecord would need a store of its own.
  if (uint8_t* out = w->Take(plan.runs.size() * sizeof(RunRecord))) {
    for (const PlacedRun& p : plan.runs) {
      const CharRun& r = *p.run;
      StoreField<uint16_t>(out, offsetof(RunRecord, font_index), p.font_index);
      StoreField<uint16_t>(out, offsetof(RunRecord, start), p.start);
      StoreField<uint16_t>(out, offsetof(RunRecord, length), p.length);
      StoreField<int16_t>(out, offsetof(RunRecord, baseline), r.baseline_shift);
      StoreField<uint32_t>(out, offsetof(RunRecord, text_color), r.text_color);
      StoreField<uint16_t>(out, offsetof(RunRecord, field_id), no_fields ? uint16_t{0} : r.field_id);
      StoreField<uint8_t>(out, offsetof(RunRecord, field_flags), no_fields ? uint8_t{0} : r.field_flags);
      StoreField<uint8_t>(out, offsetof(RunRecord, field_type), no_fields ? uint8_t{0} : r.field_type);
      StoreField<uint32_t>(out, offsetof(RunRecord, background_color), r.background_color);
      out += sizeof(RunRecord);
    }
  }
  for (const PackedFont& f : plan.fonts) w->Put(f.record);
  if (uint8_t* out = w->Take(plan.paragraphs.size() * sizeof(ParagraphRecord))) {
    for (const PlacedSpan& p : plan.paragraphs) {
      StoreField<uint16_t>(out, offsetof(ParagraphRecord, format_index), p.index);
      StoreField<uint16_t>(out, offsetof(ParagraphRecord, start), p.start);
      StoreField<uint16_t>(out, offsetof(ParagraphRecord, end), p.end);
      out += sizeof(ParagraphRecord);
    }
  }
  std::vector<ListRecord>& lists = plan.lists;
  std::vector<ParagraphFormatExtension>& format_extensions = plan.format_extensions;
  // Sized anew for each piece, since the arrays may still hold the entries of the previous write.
  lists.assign(plan.formats.size(), ListRecord{});
  format_extensions.assign(plan.formats.size(), ParagraphFormatExtension{});
  for (size_t i = 0; i < plan.formats.size(); ++i) {
    ParagraphFormatRecord record;
    // One call yields three parts that lie in different places: the record goes out now, the list
    // record behind the code page, and the extension after the range records of kind 3.
    PackParagraphFormat(plan.formats[i], &plan.pool, &record, &lists[i], &format_extensions[i]);
    w->Put(record);
  }
  w->PutBytes(plan.objects.inline_records.data(), plan.objects.inline_records.size());
  WriteBaseTableRecords(plan.tables, w);
  // Writing goes on after a failure; WritePlanAt sees the flag at the end and rejects the whole
  // record.
  if (!WriteFieldData(plan.field_data, w)) *data_missing = true;
  for (const PackedFont& f : plan.fonts) w->Put(f.extension);
  CodePageBlock code_page{};
  code_page.code_page = plan.code_page;
  w->Put(code_page);
  for (const ListRecord& l : lists) w->Put(l);
  if (uint8_t* out = w->Take(plan.runs.size() * sizeof(RunExtension))) {
    for (const PlacedRun& p : plan.runs) {
      const CharRun& r = *p.run;
      StoreField<uint16_t>(out, offsetof(RunExtension, style_number), numbered ? StyleNumber(r.style) : uint16_t{0});
      StoreField<uint8_t>(out, offsetof(RunExtension, field_extra), no_fields ? uint8_t{0} : r.field_extra);
      // Stored although it carries nothing, because the taken bytes are not cleared here.
      StoreField<uint8_t>(out, offsetof(RunExtension, reserved), 0);
      StoreField<uint16_t>(out, offsetof(RunExtension, language), r.language);
      // The names cross over: the record's field_word takes the run's field_value, while the run's
      // field_word goes to field_number below.
      StoreField<uint32_t>(out, offsetof(RunExtension, field_word), r.field_value);
      StoreField<uint8_t>(out, offsetof(RunExtension, field_byte), r.field_byte);
      StoreField<int16_t>(out, offsetof(RunExtension, field_number), r.field_word);
      StoreField<uint16_t>(out, offsetof(RunExtension, width_percent), r.width_percent);
      StoreField<int16_t>(out, offsetof(RunExtension, spacing), r.spacing);
      // The record has one byte for the effects, so only the low eight bits are written.
      StoreField<uint8_t>(out, offsetof(RunExtension, effects), static_cast<uint8_t>(r.effects & 0xFF));
      out += sizeof(RunExtension);
    }
  }
  if (uint8_t* out = w->Take(plan.paragraphs.size() * sizeof(ParagraphExtension))) {
    for (const PlacedSpan& p : plan.paragraphs) {
      // Only the style number is stored, so the rest of the extension is cleared first.
      std::memset(out, 0, sizeof(ParagraphExtension));
      StoreField<uint16_t>(out, offsetof(ParagraphExtension, style_number), StyleNumber(p.style));
      out += sizeof(ParagraphExtension);
    }
  }
  WriteNestedTableBlock(plan.tables, w);
  if (plan.flags & piece_flag::kAnchoredObjects) {
    w->Put(plan.objects.anchored_count);
    w->PutBytes(plan.objects.anchored_records.data(), plan.objects.anchored_records.size());
  }
  if (plan.flags & piece_flag::kSections) {
    w->Put(static_cast<uint16_t>(plan.sections.size()));
    for (const PlacedSpan& s : plan.sections) w->Put(PieceSectionRecord{s.index, s.start, s.end, {}});
  }
  if (plan.flags & piece_flag::kStrings) {
    w->Put(plan.pool.count);
    size_t left = plan.string_bytes;
    for (uint16_t i = 0; i < plan.pool.count; ++i) {
      const WCHAR* text = plan.pool.entries[i].text;
      size_t n = 0;
      while (text[n] != 0) ++n;
      const size_t bytes = (n + 1) * sizeof(WCHAR);
      // string_bytes was measured by Settle, before PackParagraphFormat was given the pool. A
      // string beyond that size would spill into the space of the blocks behind, so writing stops
      // here.
      if (bytes > left) {
        *string_overflow = true;
        return;
      }
      w->PutBytes(text, bytes);
      left -= bytes;
    }
  }
  // The inline object extensions, the cell formats and tables, then the ranges of kinds 0 to
  // 2, come before flags2 and its blocks.
  for (const InlineObjectExtension& e : plan.objects.extensions) w->Put(e);
  WriteTableBlocks(plan.tables, w);
  for (int kind = 0; kind < 3; ++kind) WriteRangeRecordBlock(plan.ranges, kind, w);
  // Written whether or not an optional block follows; Settle counts its two bytes unconditionally.
  w->Put(plan.flags2);
  WriteGridCellExtensions(plan.tables, w);
  if (plan.flags2 & piece_flag2::kSecondFieldData) {
    w->Put(static_cast<uint16_t>(plan.second_field_data.size()));
    if (!WriteFieldData(plan.second_field_data, w)) *data_missing = true;
  }
  WriteRangeRecordBlock(plan.ranges, 3, w);
  for (const ParagraphFormatExtension& e : format_extensions) w->Put(e);
  WriteRangeRecordBlock(plan.ranges, 4, w);
  WriteRangeRecordBlock(plan.ranges, 5, w);
  WriteFootnoteRecordBlock(plan.footnotes, w);
}

// Everything the record of the range holds, measured into plan.
ErrorCode PlanRecord(CEditorInstance* instance, const CTextBlock* block, uint32_t first, uint32_t last,
                     uint32_t options, const uint32_t* byte_offsets, BlockWriteCache::State* shared,
                     BlockRecordPlan& plan) {
  const Range range{first, last, first == 1 && last == block->length};
  plan.Reset();
  // Runs come first because PlanFieldData walks the planned runs. The first error skips the steps
  // after it.
  ErrorCode rc = PlanRuns(*block, range, options, shared, &plan);
  if (rc == kOk) rc = PlanParagraphs(*block, range, options, &plan);
  // An empty range has runs, paragraphs and perhaps sections, but no characters that could hold
  // tables, objects, range fields or footnotes.
  if (rc == kOk && last >= first) rc = PlanTableRecords(*block, first, last, range.whole, options, &plan.pool, &plan.tables);
  if (rc == kOk && (options & save_option::kNoTextFields) == 0 && instance->field_data != nullptr) {
    rc = PlanFieldData(instance, &plan);
  }
  if (rc == kOk && (options & save_option::kSections) != 0) rc = PlanSections(instance, *block, range, &plan);
  if (rc == kOk && last >= first) {
    rc = PlanObjectRecords(instance, *block, first, last, options, nullptr, &plan.pool, &plan.objects);
  }
  if (rc == kOk && last >= first) {
    int32_t start = 0;
    if (shared != nullptr && shared->block == block) {
      start = shared->block_start;
    } else if (shared != nullptr && shared->block != nullptr && shared->block == block->prev) {
      // For the block right after the last one, its start follows by addition: a block at 1000
      // with length 500 puts the next at 1500. Any other jump takes the full lookup.
      start = shared->block_start + shared->block->length;
    } else {
      start = GetBlockStartPos(instance, block);
    }
    // Debug builds check the shortcut against the full lookup, which catches a remembered start
    // that has gone stale.
    assert(start == GetBlockStartPos(instance, block));
    if (shared != nullptr) {
      shared->block = block;
      shared->block_start = start;
    }
    // Turns 1-based block positions into document positions: with start 100, first 3 and last 7, a
    // is 102 and b is 107, just behind the last character.
    const int32_t a = start + static_cast<int32_t>(first) - 1;
    const int32_t b = a + static_cast<int32_t>(last - first + 1);
    // Set when the range reaches the end of its block and another block follows.
    const bool before_next = last == block->length && block->next != nullptr;
    rc = PlanRangeFieldRecords(instance, a, b, before_next, options, &plan.pool, &plan.ranges);
    if (rc == kOk) SetRangeFieldBlockFlags(plan.ranges, &plan.flags, &plan.flags2);
    if (rc == kOk) rc = PlanFootnoteRecords(instance, a, b, options, &plan.pool, &plan.footnotes);
    if (rc == kOk && plan.footnotes.count != 0) plan.flags2 |= piece_flag2::kFootnotes;
  }
  if (rc != kOk) return rc;
  // Converted only now, because all planners work in character positions. Without offsets the
  // positions stay in characters.
  if (byte_offsets != nullptr) {
    ToBytePositions(byte_offsets, &plan);
    TablePositionsToBytes(byte_offsets, &plan.tables);
    RangeRecordsToBytePositions(byte_offsets, last - first + 1, &plan.ranges);
    FootnoteRecordsToBytePositions(byte_offsets, last - first + 1, &plan.footnotes);
  }
  Settle(&plan);
  plan.code_page = GetACP();
  // Callers narrow the length to 32 bits after success, so a longer record has to fail here.
  return plan.length > UINT32_MAX ? save_error::kOther : kOk;
}

// The planned record at out, every one of its length bytes.
ErrorCode WritePlanAt(BlockRecordPlan& plan, uint32_t options, uint8_t* out, uint32_t length) {
  bool string_overflow = false;
  bool data_missing = false;
  RecordWriter w(out, length);
  WritePlan(plan, options, &w, &string_overflow, &data_missing);
  // Tested first: WritePlan returned early in this case, so bytes are left over too and the next
  // test would hide the cause.
  if (string_overflow) return save_error::kStringBlockOverflow;
  // Bytes left over mean that Settle measured more than WritePlan put, and an overflow that it
  // measured less.
  if (w.overflow() || w.left() != 0 || data_missing) return save_error::kOther;
  return kOk;
}

}  // namespace

ErrorCode PlanBlockRecords(CEditorInstance* instance, const CTextBlock* block, uint32_t options,
                           const uint32_t* byte_offsets, BlockWriteCache* cache, uint32_t* record_length) {
  *record_length = 0;
  // The cache is required here, unlike in WriteBlockRecords, which also works without one.
  BlockWriteCache::State* shared = cache->state();
  const ErrorCode rc = PlanRecord(instance, block, 1, block->length, options, byte_offsets, shared, shared->plan);
  if (rc == kOk) *record_length = static_cast<uint32_t>(shared->plan.length);
  return rc;
}

ErrorCode WritePlannedBlockRecords(BlockWriteCache* cache, uint32_t options, uint8_t* out, uint32_t record_length) {
  BlockRecordPlan& plan = cache->state()->plan;
  // Catches a plan replaced since it was measured by one of another length; a different plan of
  // the same length would pass.
  if (plan.length != record_length) return save_error::kOther;
  return WritePlanAt(plan, options, out, record_length);
}

ErrorCode PlanBlockRecordsInto(CEditorInstance* instance, const CTextBlock* block, uint32_t options,
                               const uint32_t* byte_offsets, BlockWriteCache* cache, size_t slot,
                               uint32_t* record_length) {
  *record_length = 0;
  BlockWriteCache::State* shared = cache->state();
  while (shared->slots.size() <= slot) shared->slots.push_back(std::make_unique<BlockRecordPlan>());
  // Each slot has its own plan, but fonts and the last block's start are shared through the cache,
  // so planning slots of one cache must not run in parallel.
  BlockRecordPlan& plan = *shared->slots[slot];
  const ErrorCode rc = PlanRecord(instance, block, 1, block->length, options, byte_offsets, shared, plan);
  if (rc == kOk) *record_length = static_cast<uint32_t>(plan.length);
  return rc;
}

// Lets a caller follow the current section from piece to piece: a piece planned without sections
// passes on the carried index. The slot must have been planned, since at() throws for one out of
// range.
uint16_t PlannedLastSection(const BlockWriteCache& cache, size_t slot, uint16_t carried) {
  const BlockRecordPlan& plan = *cache.state()->slots.at(slot);
  return plan.sections.empty() ? carried : plan.sections.back().index;
}

ErrorCode WritePlannedSlot(const BlockWriteCache& cache, size_t slot, uint32_t options, uint8_t* out,
                           uint32_t record_length) {
  // The cache is const but the plan is not: WritePlan refills its scratch arrays. Different slots
  // have separate arrays; one slot must not be written by two threads at once.
  BlockRecordPlan& plan = *cache.state()->slots.at(slot);
  if (plan.length != record_length) return save_error::kOther;
  return WritePlanAt(plan, options, out, record_length);
}

// Plans and writes in one call, appending the record to the image. Unlike the planning functions,
// it adds to *record_length, so the caller sets it beforehand and can sum several pieces.
ErrorCode WriteBlockRecords(CEditorInstance* instance, const CTextBlock* block, uint32_t first, uint32_t last,
                            uint32_t options, NativeImage* image, uint32_t* record_length,
                            const uint32_t* byte_offsets, BlockWriteCache* cache) {
  BlockRecordPlan own;
  BlockWriteCache::State* shared = cache != nullptr ? cache->state() : nullptr;
  // With a cache its plan is reused along with its capacity; otherwise the local one serves and
  // frees its pool on return.
  BlockRecordPlan& plan = shared != nullptr ? shared->plan : own;
  ErrorCode rc = PlanRecord(instance, block, first, last, options, byte_offsets, shared, plan);
  if (rc != kOk) return rc;
  const auto length = static_cast<uint32_t>(plan.length);
  // The plan already knows the length, so measuring returns before the image is touched.
  if (options & save_option::kMeasureOnly) {
    *record_length += length;
    return kOk;
  }
  size_t at = 0;
  // The writer puts every byte of the record (an overflow or a gap is an error below).
  rc = GrowNativeImageToFill(image, length, save_error::kImageMemory, &at);
  if (rc != kOk) return rc;
  {
    // The inner scope ends the lock before the error path below reallocates the same handle.
    ImageLock lock(image->handle);
    rc = lock.data() == nullptr ? save_error::kImageLock : WritePlanAt(plan, options, lock.data() + at, length);
  }
  if (rc != kOk) {
    // Give the bytes back: the caller's image stays as it was.
    if (HGLOBAL shrunk = GlobalReAlloc(image->handle, at, GMEM_MOVEABLE)) image->handle = shrunk;
    // Set even when the reallocation fails: the block is then merely larger than needed, and the
    // bytes behind at no longer count as part of the image.
    image->size = at;
    return rc;
  }
  *record_length += length;
  return kOk;
}

}  // namespace qd
