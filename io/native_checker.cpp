// CheckNativeData (see native_checker.h).
//
// The checks run in the order of the format's rules and return at the first fault. Offsets
// are reported from the image start: each level adds the offset of the part it hands on.
#include "io/native_checker.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "io/native_byte_reader.h"
#include "io/native_probes.h"
#include "io/native_records.h"
#include "io/native_size_walkers.h"
#include "io/native_style_table.h"
#include "io/native_table_checker.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

using namespace check_error;

constexpr uint16_t kOldestChecked = 420;
constexpr uint16_t kFirstWithTrailer = 610;
constexpr uint16_t kFirstWithStyles = 900;
constexpr uint16_t kFirstWithStyleNumbers = 1300;
constexpr uint8_t kMaxStructureLevel = 10;
constexpr uint8_t kFieldHostData = 0x80;
constexpr uint8_t kTextFormField = 16;

// A fault: its code and its offset from the start of the part being checked.
struct Fault {
  ErrorCode code = kOk;
  uint64_t at = 0;
};

Fault At(ErrorCode code, uint64_t at) { return Fault{code, at}; }

bool AllowedChar(uint16_t c) {
  if (c == 0 || c >= 32) return true;
  switch (c) {
    case 1: case 2: case 9: case 10: case 11: case 12: case 14: case 29: case 30: case 31: return true;
    default: return false;
  }
}

// Sixteen UTF-16 units in one vector (GCC and Clang vector extensions).
using UnitVector = uint16_t __attribute__((vector_size(32)));
using LaneWords = uint64_t __attribute__((vector_size(32)));
constexpr uint32_t kStretchUnits = 64;
// How far ahead of the copy its source is asked for: the document's text is read once, from
// memory or a distant cache, and a block's text is too short for the hardware to ramp up.
constexpr size_t kCopyAhead = 2048;

// The image holds text at any even address. GCC loads a vector type whose alignment is lowered
// to 2 straight from the image, where a byte copy goes through the stack and stalls every
// load; Clang takes such a type's vector alignment for granted, and compiles the copy well.
#if defined(__clang__)
inline void LoadStretch(const uint8_t* at, UnitVector* v) {
  for (int k = 0; k < 4; ++k) std::memcpy(&v[k], at + k * sizeof(UnitVector), sizeof(UnitVector));
}
#else
using LooseUnitVector = uint16_t __attribute__((vector_size(32), aligned(2), may_alias));
inline void LoadStretch(const uint8_t* at, UnitVector* v) {
  const auto* loose = reinterpret_cast<const LooseUnitVector*>(at);
  for (int k = 0; k < 4; ++k) v[k] = loose[k];
}
#endif

bool ScanUnits(const PieceView& piece, uint32_t from, uint32_t to, uint32_t* marks, uint32_t* placeholders,
               uint32_t* bad) {
  for (uint32_t i = from; i < to; ++i) {
    const uint16_t c = PieceChar(piece, i);
    if (c >= 32) continue;
    if (!AllowedChar(c)) {
      *bad = i;
      return false;
    }
    *marks += c == 10 ? 1 : 0;
    *placeholders += c == 1 ? 1 : 0;
  }
  return true;
}

bool AnyLane(const UnitVector& v) {
  const auto w = __builtin_bit_cast(LaneWords, v);
  return (w[0] | w[1] | w[2] | w[3]) != 0;
}

// Whether a stretch holds a unit below 32.
[[gnu::always_inline]] inline bool HoldsControl(const UnitVector* v) {
  const UnitVector low01 = v[0] < v[1] ? v[0] : v[1];
  const UnitVector low23 = v[2] < v[3] ? v[2] : v[3];
  const UnitVector low = low01 < low23 ? low01 : low23;
  return AnyLane(__builtin_bit_cast(UnitVector, low < 32));
}

// Adds a stretch's paragraph marks and placeholders to the lanes; false when it holds a
// character not allowed below 32 (3 to 8, 13 and 15 to 28).
[[gnu::always_inline]] inline bool CountControls(const UnitVector* v, UnitVector* mark_lanes,
                                                 UnitVector* placeholder_lanes) {
  UnitVector refused{};
  for (int k = 0; k < 4; ++k) {
    const UnitVector& u = v[k];
    refused |= __builtin_bit_cast(UnitVector, (u - 3) < 6) | __builtin_bit_cast(UnitVector, u == 13) |
               __builtin_bit_cast(UnitVector, (u - 15) < 14);
    *mark_lanes -= __builtin_bit_cast(UnitVector, u == 10);
    *placeholder_lanes -= __builtin_bit_cast(UnitVector, u == 1);
  }
  return !AnyLane(refused);
}

uint32_t SumLanes(const UnitVector& v) {
  uint32_t sum = 0;
  for (int k = 0; k < 16; ++k) sum += v[k];
  return sum;
}

// Wide text in stretches of 64 units: a stretch without a control character costs one
// comparison; one with a control character is counted a vector at a time, without a
// branch per unit. Returns the number of stretches passed, fewer than given when one
// holds a character not allowed (the caller finds it unit by unit). Built twice, for
// AVX2 and for the baseline, and picked when the module loads.
__attribute__((target_clones("avx2", "default"))) uint32_t ScanWideStretches(const uint8_t* text, uint32_t stretches,
                                                                              uint32_t* marks,
                                                                              uint32_t* placeholders) {
  UnitVector mark_lanes{};
  UnitVector placeholder_lanes{};
  uint32_t s = 0;
  for (; s < stretches; ++s) {
    const uint8_t* at = text + size_t{s} * kStretchUnits * 2;
    UnitVector v[4];
    LoadStretch(at, v);
    if (!HoldsControl(v)) continue;
    if (!CountControls(v, &mark_lanes, &placeholder_lanes)) break;
  }
  // A lane gains at most 4 a stretch, and a piece has at most 1024 stretches.
  *marks += SumLanes(mark_lanes);
  *placeholders += SumLanes(placeholder_lanes);
  return s;
}

#if defined(__clang__)
inline void StoreStretch(uint8_t* at, const UnitVector* v) {
  for (int k = 0; k < 4; ++k) std::memcpy(at + k * sizeof(UnitVector), &v[k], sizeof(UnitVector));
}
#else
inline void StoreStretch(uint8_t* at, const UnitVector* v) {
  auto* loose = reinterpret_cast<LooseUnitVector*>(at);
  for (int k = 0; k < 4; ++k) loose[k] = v[k];
}
#endif

// As ScanWideStretches, over the text being copied to `to`: each stretch is stored as it is
// scanned, so the text is read once. Stops, as the scan does, at a stretch holding a
// character not allowed, that stretch not yet copied.
uint32_t CopyWideStretchesPortable(uint8_t* to, const uint8_t* from, uint32_t stretches, uint32_t* marks,
                                   uint32_t* placeholders) {
  UnitVector mark_lanes{};
  UnitVector placeholder_lanes{};
  const size_t last_ahead = size_t{stretches} * kStretchUnits * 2;
  uint32_t s = 0;
  for (; s < stretches; ++s) {
    const size_t offset = size_t{s} * kStretchUnits * 2;
    UnitVector v[4];
    if (offset + kCopyAhead < last_ahead) {
      __builtin_prefetch(from + offset + kCopyAhead);
      __builtin_prefetch(from + offset + kCopyAhead + 64);
    }
    LoadStretch(from + offset, v);
    if (HoldsControl(v) && !CountControls(v, &mark_lanes, &placeholder_lanes)) break;
    StoreStretch(to + offset, v);
  }
  *marks += SumLanes(mark_lanes);
  *placeholders += SumLanes(placeholder_lanes);
  return s;
}

#if defined(__x86_64__)
// Counts and stores one stretch of a pair that holds a control unit; false, and nothing
// stored, when the stretch holds one not allowed.
__attribute__((target("avx2"))) inline bool CountAndStoreStretch(const __m256i* v, uint8_t* to, UnitVector* mark_lanes,
                                                                 UnitVector* placeholder_lanes) {
  UnitVector u[4];
  for (int k = 0; k < 4; ++k) u[k] = reinterpret_cast<UnitVector>(v[k]);
  if (!CountControls(u, mark_lanes, placeholder_lanes)) return false;
  for (int k = 0; k < 4; ++k) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to) + k, v[k]);
  return true;
}

// The same with AVX2 instructions, two stretches a test: most pairs hold no control unit, and
// one test of all eight vectors costs less than the portable test of four.
__attribute__((target("avx2"))) uint32_t CopyWideStretchesAvx2(uint8_t* to, const uint8_t* from, uint32_t stretches,
                                                               uint32_t* marks, uint32_t* placeholders) {
  constexpr size_t kStretchBytes = kStretchUnits * 2;
  UnitVector mark_lanes{};
  UnitVector placeholder_lanes{};
  const size_t end = size_t{stretches} * kStretchBytes;
  const __m256i below = _mm256_set1_epi16(32);
  const __m256i below_minus_one = _mm256_set1_epi16(31);
  const __m256i mark = _mm256_set1_epi16(10);
  size_t at = 0;
  bool refused = false;
  for (; at + 2 * kStretchBytes <= end; at += 2 * kStretchBytes) {
    if (at + kCopyAhead < end) {
      for (size_t line = 0; line < 2 * kStretchBytes; line += 64) __builtin_prefetch(from + at + kCopyAhead + line);
    }
    __m256i v[8];
    for (int k = 0; k < 8; ++k) v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + at) + k);
    const __m256i least = _mm256_min_epu16(_mm256_min_epu16(_mm256_min_epu16(v[0], v[1]), _mm256_min_epu16(v[2], v[3])),
                                           _mm256_min_epu16(_mm256_min_epu16(v[4], v[5]), _mm256_min_epu16(v[6], v[7])));
    // Nonzero lanes where a unit lies below 32.
    const __m256i short_of = _mm256_subs_epu16(below, least);
    if (_mm256_testz_si256(short_of, short_of)) {
      for (int k = 0; k < 8; ++k) _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at) + k, v[k]);
      continue;
    }
    // Most pairs that hold a control unit hold paragraph marks and nothing else below 32.
    __m256i marks_at[8];
    __m256i others = _mm256_setzero_si256();
    for (int k = 0; k < 8; ++k) {
      marks_at[k] = _mm256_cmpeq_epi16(v[k], mark);
      const __m256i low = _mm256_cmpeq_epi16(_mm256_min_epu16(v[k], below_minus_one), v[k]);
      others = _mm256_or_si256(others, _mm256_andnot_si256(marks_at[k], low));
    }
    if (_mm256_testz_si256(others, others)) {
      for (int k = 0; k < 8; ++k) {
        mark_lanes -= reinterpret_cast<UnitVector>(marks_at[k]);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + at) + k, v[k]);
      }
      continue;
    }
    if (!CountAndStoreStretch(v, to + at, &mark_lanes, &placeholder_lanes)) {
      refused = true;
      break;
    }
    if (!CountAndStoreStretch(v + 4, to + at + kStretchBytes, &mark_lanes, &placeholder_lanes)) {
      at += kStretchBytes;
      refused = true;
      break;
    }
  }
  if (!refused && at < end) {
    __m256i v[4];
    for (int k = 0; k < 4; ++k) v[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + at) + k);
    if (CountAndStoreStretch(v, to + at, &mark_lanes, &placeholder_lanes)) at += kStretchBytes;
  }
  *marks += SumLanes(mark_lanes);
  *placeholders += SumLanes(placeholder_lanes);
  return static_cast<uint32_t>(at / kStretchBytes);
}
#endif

using CopyStretches = uint32_t (*)(uint8_t*, const uint8_t*, uint32_t, uint32_t*, uint32_t*);

// The copy this processor runs best, picked on first use.
uint32_t CopyWideStretches(uint8_t* to, const uint8_t* from, uint32_t stretches, uint32_t* marks,
                           uint32_t* placeholders) {
#if defined(__x86_64__)
  static const CopyStretches copy = __builtin_cpu_supports("avx2") ? CopyWideStretchesAvx2 : CopyWideStretchesPortable;
#else
  static const CopyStretches copy = CopyWideStretchesPortable;
#endif
  return copy(to, from, stretches, marks, placeholders);
}

// One pass over a piece's text: the paragraph marks and object placeholders, and the first
// character not allowed (false).
bool ScanText(const PieceView& piece, uint32_t* marks, uint32_t* placeholders, uint32_t* bad) {
  uint32_t i = 0;
  if (piece.unit == 2) {
    const uint32_t stretches = piece.length / kStretchUnits;
    i = ScanWideStretches(piece.text, stretches, marks, placeholders) * kStretchUnits;
  }
  return ScanUnits(piece, i, piece.length, marks, placeholders, bad);
}

// A stored position against 1..L + 1; a piece of 65535 units ends at 65536, stored as 0.
uint32_t Pos(uint16_t stored, uint32_t length) { return stored == 0 && length == 0xFFFF ? 0x10000u : stored; }
bool InText(uint32_t position, uint32_t length) { return position >= 1 && position <= length + 1; }

// What the record checks need to know of the piece and its record.
struct PieceContext {
  const PieceView* piece;
  const uint8_t* record;
  size_t size;
  const PieceBlocks* blocks;
  uint32_t length;
  uint32_t strings;  // H
  uint32_t style_count;
  uint32_t section_count;
  uint16_t version;
  uint16_t* last_section;
  uint32_t marks;         // paragraph marks of the text
  uint32_t placeholders;  // object placeholders (1) of the text
};

template <typename T>
T Item(const PieceContext& c, uint32_t offset, uint32_t index) {
  T value{};
  (void)ReadAt(c.record, c.size, offset + size_t{index} * sizeof(T), &value);
  return value;
}

uint16_t CharAt(const PieceContext& c, uint32_t position) {
  return position >= 1 && position <= c.length ? PieceChar(*c.piece, position - 1) : 0;
}

// Counts as well the field data records the runs' fields need (see CheckFieldData), while
// each run is at hand.
Fault CheckRuns(const PieceContext& c, uint32_t* needed_field_data) {
  const PieceFormatHead& h = c.blocks->head;
  const auto offset = [&c](uint32_t i) { return uint64_t{c.blocks->runs} + uint64_t{i} * sizeof(RunRecord); };
  // Each record is read once: the one after a run is the next run.
  RunRecord next = h.runs > 0 ? Item<RunRecord>(c, c.blocks->runs, 0) : RunRecord{};
  uint32_t needed = 0;
  uint16_t previous_field = 0;
  for (uint32_t i = 0; i < h.runs; ++i) {
    const RunRecord r = next;
    if (r.field_id != 0 && (i == 0 || r.field_id != previous_field)) {
      needed += (r.field_flags & kFieldHostData) ? 1 : 0;
      needed += r.field_type != 0 && r.field_type != kTextFormField ? 1 : 0;
    }
    previous_field = r.field_id;
    if (!InText(Pos(r.start, c.length), c.length)) return At(kRunStart, offset(i));
    if (r.length > c.length) return At(kRunLength, offset(i));
    if (r.font_index < 1 || r.font_index > h.fonts) return At(kRunFont, offset(i));
    if (i + 1 == h.runs) {
      if (Pos(r.start, c.length) + r.length != c.length + 1) return At(kRunEnd, offset(i));
      continue;
    }
    next = Item<RunRecord>(c, c.blocks->runs, i + 1);
    if (Pos(r.start, c.length) + r.length != Pos(next.start, c.length)) return At(kRunContiguity, offset(i + 1));
    if (r.length == 0 && next.length == 0) return At(kRunsBothEmpty, offset(i + 1));
    if (Pos(next.start, c.length) < Pos(r.start, c.length)) return At(kRunOrder, offset(i + 1));
  }
  if (h.runs == 0) return At(kRunEnd, c.blocks->runs);
  *needed_field_data = needed;
  return {};
}

Fault CheckParagraphs(const PieceContext& c) {
  const PieceFormatHead& h = c.blocks->head;
  const auto offset = [&c](uint32_t i) { return uint64_t{c.blocks->paragraphs} + uint64_t{i} * sizeof(ParagraphRecord); };
  if (h.paragraphs != c.marks + 1) return At(kParagraphCount, c.blocks->paragraphs);
  ParagraphRecord next = h.paragraphs > 0 ? Item<ParagraphRecord>(c, c.blocks->paragraphs, 0) : ParagraphRecord{};
  for (uint32_t i = 0; i < h.paragraphs; ++i) {
    const ParagraphRecord p = next;
    const uint32_t start = Pos(p.start, c.length);
    const uint32_t end = Pos(p.end, c.length);
    if (!InText(start, c.length)) return At(kParagraphStart, offset(i));
    if (!InText(end, c.length)) return At(kParagraphEnd, offset(i));
    if (p.format_index < 1 || p.format_index > h.paragraph_formats) return At(kParagraphFormat, offset(i));
    if (i + 1 == h.paragraphs) {
      if (end != c.length + 1) return At(kParagraphLastEnd, offset(i));
      continue;
    }
    if (CharAt(c, end) != 10) return At(kParagraphMark, offset(i));
    next = Item<ParagraphRecord>(c, c.blocks->paragraphs, i + 1);
    if (Pos(next.start, c.length) != end + 1) return At(kParagraphContinuity, offset(i + 1));
  }
  return {};
}

// needed: one record for each field a run starts with host data, one for each of a type
// other than the text form field's.
Fault CheckFieldData(const PieceContext& c, uint32_t needed) {
  const PieceFormatHead& h = c.blocks->head;
  if (h.field_data < needed) return At(kFieldDataTooFew, c.blocks->field_data);
  uint64_t at = c.blocks->field_data;
  for (uint32_t k = 0; k < h.field_data; ++k) {
    FieldDataHead d{};
    (void)ReadAt(c.record, c.size, static_cast<size_t>(at), &d);
    bool known = false;
    for (uint32_t i = 0; i < h.runs && !known; ++i) known = Item<RunRecord>(c, c.blocks->runs, i).field_id == d.field_id;
    if (!known) return At(kFieldDataUnknown, at);
    if (d.value == 0 && d.data_length == 0 && d.name_id == 0) return At(kFieldDataEmpty, at);
    at += sizeof(d) + uint64_t{d.data_length};
  }
  return {};
}

Fault CheckSections(const PieceContext& c) {
  const uint32_t n = c.blocks->section_count;
  const auto offset = [&c](uint32_t i) { return uint64_t{c.blocks->sections} + uint64_t{i} * sizeof(PieceSectionRecord); };
  if (n > c.marks + 1) return At(kSectionCount, c.blocks->sections);
  for (uint32_t i = 0; i < n; ++i) {
    const auto s = Item<PieceSectionRecord>(c, c.blocks->sections, i);
    if (i == 0 && c.last_section != nullptr && *c.last_section != 0 && s.section_index != *c.last_section) {
      return At(kSectionNotContinued, offset(i));
    }
    const uint32_t start = Pos(s.start, c.length);
    const uint32_t end = Pos(s.end, c.length);
    if (s.section_index < 1 || s.section_index > c.section_count) return At(kSectionIndex, offset(i));
    if (!InText(start, c.length)) return At(kSectionStart, offset(i));
    if (!InText(end, c.length)) return At(kSectionEnd, offset(i));
    if (i + 1 == n) {
      if (end != c.length + 1) return At(kSectionLastEnd, offset(i));
      continue;
    }
    if (CharAt(c, end) != 10) return At(kSectionMark, offset(i));
    const auto next = Item<PieceSectionRecord>(c, c.blocks->sections, i + 1);
    if (Pos(next.start, c.length) != end + 1) return At(kSectionContinuity, offset(i + 1));
  }
  if (n > 0 && c.last_section != nullptr) *c.last_section = Item<PieceSectionRecord>(c, c.blocks->sections, n - 1).section_index;
  return {};
}

bool Zero(const uint8_t* bytes, size_t n) {
  return std::all_of(bytes, bytes + n, [](uint8_t b) { return b == 0; });
}

// One rule of a fixed-size range-field record: a u16 or u32 at an offset and its limit.
struct FieldRule {
  uint32_t offset;
  uint32_t width;  // 2 or 4
  uint32_t low;
  bool to_strings;  // the limit is H, else L
  ErrorCode code;
};

Fault CheckFixedRecords(const PieceContext& c, uint32_t first, uint32_t count, uint32_t record_size,
                        const FieldRule* rules, size_t rule_count, uint32_t zero_at, uint32_t zero_bytes,
                        ErrorCode zero_code, bool variable) {
  uint64_t at = first;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* r = c.record + at;
    for (size_t k = 0; k < rule_count; ++k) {
      const FieldRule& rule = rules[k];
      uint32_t value = 0;
      if (rule.width == 2) {
        uint16_t v = 0;
        std::memcpy(&v, r + rule.offset, 2);
        value = v;
      } else {
        std::memcpy(&value, r + rule.offset, 4);
      }
      const uint32_t limit = rule.to_strings ? c.strings : c.length;
      if (value < rule.low || value > limit) return At(rule.code, at);
    }
    if (!Zero(r + zero_at, zero_bytes)) return At(zero_code, at);
    uint32_t data = 0;
    if (variable) std::memcpy(&data, r + native_size::kFootnoteDataSizeAt, sizeof(data));
    at += record_size + uint64_t{data};
  }
  return {};
}

Fault CheckTables(const PieceContext& c, uint32_t tables, uint32_t count) {
  if (count == 0) return {};
  const PieceFormatHead& h = c.blocks->head;
  TableCheckInput in{};
  in.tables = c.record + tables;
  in.available = c.size - tables;
  in.count = count;
  in.length = c.length;
  in.piece = c.piece;
  in.cell_formats = c.record + c.blocks->cell_formats;
  in.cell_format_count = h.cell_formats;
  in.paragraphs = c.record + c.blocks->paragraphs;
  in.paragraph_count = h.paragraphs;
  uint64_t fault = 0;
  const ErrorCode rc = CheckTableRecords(in, &fault);
  return rc == kOk ? Fault{} : At(rc, tables + fault);
}

Fault CheckRecord(const PieceContext& c) {
  const PieceBlocks& b = *c.blocks;
  const PieceFormatHead& h = b.head;
  uint32_t needed_field_data = 0;
  if (Fault f = CheckRuns(c, &needed_field_data); f.code) return f;
  if (Fault f = CheckParagraphs(c); f.code) return f;
  for (uint32_t i = 0; i < h.paragraph_formats; ++i) {
    if (Item<ParagraphFormatRecord>(c, b.paragraph_formats, i).flags & 0x3800) {
      return At(kParagraphFormatBits, b.paragraph_formats + uint64_t{i} * sizeof(ParagraphFormatRecord));
    }
  }
  if (c.placeholders != h.inline_objects) return At(kObjectCount, b.inline_objects);
  if (Fault f = CheckTables(c, b.tables, h.tables); f.code) return f;
  if (Fault f = CheckFieldData(c, needed_field_data); f.code) return f;
  if (h.flags & piece_flag::kListRecords) {
    for (uint32_t i = 0; i < h.paragraph_formats; ++i) {
      const auto l = Item<ListRecord>(c, b.list_records, i);
      if (l.prefix_id > c.strings || l.suffix_id > c.strings) {
        return At(kListStringId, b.list_records + uint64_t{i} * sizeof(ListRecord));
      }
    }
  }
  // Stored style numbers are 16-bit: a limit above them (the writer's own check leaves the
  // limit to the image's) is never passed.
  if (c.version >= kFirstWithStyleNumbers && c.style_count < UINT16_MAX) {
    if (h.flags & piece_flag::kRunExtensions) {
      for (uint32_t i = 0; i < h.runs; ++i) {
        if (Item<RunExtension>(c, b.run_extensions, i).style_number > c.style_count) {
          return At(kRunStyle, b.run_extensions + uint64_t{i} * sizeof(RunExtension));
        }
      }
    }
    if (h.flags & piece_flag::kParagraphExtensions) {
      for (uint32_t i = 0; i < h.paragraphs; ++i) {
        if (Item<ParagraphExtension>(c, b.paragraph_extensions, i).style_number > c.style_count) {
          return At(kParagraphStyle, b.paragraph_extensions + uint64_t{i} * sizeof(ParagraphExtension));
        }
      }
    }
  }
  if (h.flags & piece_flag::kNestedTables) {
    if (Fault f = CheckTables(c, b.nested_tables, b.nested_table_count); f.code) return f;
  }
  if (h.flags & piece_flag::kSections) {
    if (Fault f = CheckSections(c); f.code) return f;
  }
  if (h.flags & piece_flag::kTables) {
    if (Fault f = CheckTables(c, b.table_records, b.table_count); f.code) return f;
  }
  const uint16_t f2 = b.flags2;
  if ((f2 & piece_flag2::kGridCellExtensions) && !(h.flags & piece_flag::kTables)) {
    return At(kGridExtensionsAlone, b.flags2_word);
  }
  if (f2 & piece_flag2::kTargets) {
    static constexpr FieldRule rules[] = {{0, 4, 0, false, 53121}, {12, 2, 0, true, 53122}, {14, 2, 1, true, 53123}};
    if (Fault f = CheckFixedRecords(c, b.targets, b.target_count, native_size::kTarget, rules, 3, 16, 16, 53124, false);
        f.code) {
      return f;
    }
  }
  if (f2 & piece_flag2::kParagraphFormatExtensions) {
    for (uint32_t i = 0; i < h.paragraph_formats; ++i) {
      if (Item<ParagraphFormatExtension>(c, b.paragraph_format_extensions, i).structure_level > kMaxStructureLevel) {
        return At(kParagraphFormatLevel, b.paragraph_format_extensions + uint64_t{i} * sizeof(ParagraphFormatExtension));
      }
    }
  }
  if (f2 & piece_flag2::kTocFields) {
    static constexpr FieldRule rules[] = {{0, 4, 0, false, 53126}, {4, 4, 0, false, 53127}, {19, 2, 0, true, 53128}};
    if (Fault f = CheckFixedRecords(c, b.toc_fields, b.toc_field_count, native_size::kTocField, rules, 3, 29, 20,
                                    53129, false);
        f.code) {
      return f;
    }
  }
  if (f2 & piece_flag2::kComments) {
    static constexpr FieldRule rules[] = {
        {0, 4, 0, false, 53130}, {4, 4, 0, false, 53131}, {17, 2, 0, true, 53132}, {27, 2, 0, true, 53133}};
    if (Fault f = CheckFixedRecords(c, b.comments, b.comment_count, native_size::kComment, rules, 4, 33, 14, 53134,
                                    false);
        f.code) {
      return f;
    }
  }
  if (f2 & piece_flag2::kFootnotes) {
    static constexpr FieldRule rules[] = {{0, 4, 0, false, 53135}, {4, 4, 0, false, 53136}};
    if (Fault f = CheckFixedRecords(c, b.footnotes, b.footnote_count, native_size::kFootnoteHead, rules, 2, 27, 16,
                                    53137, true);
        f.code) {
      return f;
    }
  }
  return {};
}

// The section part: each record's head size, and every content piece of kinds 0 to 3.
Fault CheckDocumentPart(uint16_t version, const uint8_t* data, size_t size, uint32_t style_count, uint64_t* part_size) {
  *part_size = 0;
  uint16_t count = 0;
  if (!ReadAt(data, size, 0, &count)) return At(kErrorReadMemory, 0);
  uint64_t at = 2;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t total = 0;
    uint32_t head = 0;
    uint16_t content = 0;
    if (!ReadAt(data, size, static_cast<size_t>(at), &total) || !ReadAt(data, size, static_cast<size_t>(at + 4), &head)) {
      return At(kErrorReadMemory, at);
    }
    if (head != 22 && head != sizeof(SectionRecordHead)) return At(kSectionHeadSize, at + 4);
    if (total < head || total > size - at) return At(kErrorReadMemory, at);
    (void)ReadAt(data, size, static_cast<size_t>(at + 8), &content);
    uint32_t pieces = 0;  // beyond the first, per kind
    (void)ReadAt(data, size, static_cast<size_t>(at + 10), &pieces);
    uint64_t piece = at + head;
    for (int k = 0; k < 4; ++k) {
      if ((content & (1u << k)) == 0) continue;
      for (uint32_t n = section_pieces::PiecesOf(pieces, k); n > 0; --n) {
        uint64_t consumed = 0;
        uint64_t fault = 0;
        const ErrorCode rc = CheckNativePiece(version, data + piece, static_cast<size_t>(at + total - piece),
                                              style_count, 0, nullptr, &consumed, &fault);
        if (rc != kOk) return At(rc, piece + fault);
        piece += consumed;
      }
    }
    at += total;
  }
  *part_size = at;
  return {};
}

struct ImageFacts {
  NativeHeader header;
  uint32_t style_count;
  uint32_t section_count;
  uint64_t section_part;  // from the image start; 0 without one
};

Fault ReadImageFacts(const uint8_t* data, size_t size, ImageFacts* facts) {
  const NativeHeader& h = facts->header;
  NativeCursor cursor = MakeNativeCursor(data, size);
  cursor.position = sizeof(NativeHeader);
  if (h.version >= kFirstWithStyles) {
    uint32_t count = 0;
    if (CountStyleRecords(INVALID_HANDLE_VALUE, &cursor, h.piece_count, h.object_count, &count) != kOk) {
      return At(kStyleTable, sizeof(NativeHeader));
    }
    facts->style_count = count;
  }
  if (h.version >= kFirstWithTrailer) {
    uint64_t offset = 0;
    uint16_t sections = 0;
    if (GetDocumentPartOffset(INVALID_HANDLE_VALUE, &cursor, h.piece_count, h.object_count, &offset) != kOk ||
        !ReadAt(data, size, static_cast<size_t>(sizeof(NativeHeader) + offset), &sections)) {
      return At(kSectionPart, sizeof(NativeHeader));
    }
    facts->section_part = sizeof(NativeHeader) + offset;
    facts->section_count = sections;
  }
  return {};
}

// The largest style number and section index the checks of a piece compared with their limits.
void LargestLimited(const PieceContext& c, WrittenPieceCheck* seen) {
  const PieceBlocks& b = *c.blocks;
  const PieceFormatHead& h = b.head;
  uint32_t style = 0;
  if (c.version >= kFirstWithStyleNumbers && (h.flags & piece_flag::kRunExtensions)) {
    for (uint32_t i = 0; i < h.runs; ++i) {
      style = std::max<uint32_t>(style, Item<RunExtension>(c, b.run_extensions, i).style_number);
    }
  }
  if (c.version >= kFirstWithStyleNumbers && (h.flags & piece_flag::kParagraphExtensions)) {
    for (uint32_t i = 0; i < h.paragraphs; ++i) {
      style = std::max<uint32_t>(style, Item<ParagraphExtension>(c, b.paragraph_extensions, i).style_number);
    }
  }
  uint16_t section = 0;
  if (h.flags & piece_flag::kSections) {
    for (uint32_t i = 0; i < b.section_count; ++i) {
      section = std::max(section, Item<PieceSectionRecord>(c, b.sections, i).section_index);
    }
  }
  seen->style_number = style;
  seen->section_index = section;
}

ErrorCode CheckPiece(uint16_t version, const uint8_t* data, size_t size, uint32_t style_count, uint32_t section_count,
                     uint16_t* last_section, uint64_t* consumed, uint64_t* fault, const PieceTextCounts* known,
                     WrittenPieceCheck* seen) {
  *consumed = 0;
  *fault = 0;
  NativeCursor cursor = MakeNativeCursor(data, size);
  uint16_t length = 0;
  uint32_t unit = 1;
  if (ErrorCode rc = ReadPieceHeader(INVALID_HANDLE_VALUE, &cursor, &length, &unit); rc != kOk) return rc;
  PieceView piece{};
  piece.text = cursor.at();
  piece.length = length;
  piece.unit = unit;
  const uint64_t text_bytes = (uint64_t{length} + 1) * unit;
  if (cursor.remaining() < text_bytes) {
    *fault = cursor.position;
    return kErrorReadMemory;
  }
  uint32_t marks = known != nullptr ? known->marks : 0;
  uint32_t placeholders = known != nullptr ? known->placeholders : 0;
  uint32_t bad = 0;
  if (known == nullptr && !ScanText(piece, &marks, &placeholders, &bad)) {
    *fault = 4 + uint64_t{bad} * unit;
    return kBadCharacter;
  }
  if (PieceChar(piece, length) != 0) {
    *fault = 4 + uint64_t{length} * unit;
    return kNotTerminated;
  }
  cursor.position += static_cast<size_t>(text_bytes);
  const size_t length_at = cursor.position;
  uint32_t record_length = 0;
  if (ReadNativeMemory(&cursor, &record_length, sizeof(record_length)) != kOk) {
    *fault = length_at;
    return kErrorReadMemory;
  }
  if (record_length < native_size::kSmallestPieceRecord) {
    *fault = length_at;
    return kRecordTooShort;
  }
  const size_t record_at = cursor.position;
  piece.record = cursor.at();
  piece.record_length = record_length;
  if (cursor.remaining() < record_length) {
    *fault = record_at;
    return kErrorReadMemory;
  }
  // The parts walked within the stated length must fill it exactly.
  PieceBlocks blocks;
  if (!LocatePieceBlocks(piece.record, record_length, &blocks) || blocks.end != record_length) {
    *fault = record_at;
    return kRecordLength;
  }
  PieceContext c{&piece, piece.record, record_length, &blocks, length, blocks.string_count, style_count,
                 section_count, version, last_section, marks, placeholders};
  const Fault f = CheckRecord(c);
  if (f.code != kOk) {
    *fault = record_at + f.at;
    return f.code;
  }
  if (seen != nullptr) LargestLimited(c, seen);
  *consumed = record_at + record_length;
  return kOk;
}

}  // namespace

ErrorCode CheckNativePiece(uint16_t version, const uint8_t* data, size_t size, uint32_t style_count,
                           uint32_t section_count, uint16_t* last_section, uint64_t* consumed, uint64_t* fault,
                           const PieceTextCounts* known) {
  return CheckPiece(version, data, size, style_count, section_count, last_section, consumed, fault, known, nullptr);
}

void CheckWrittenPiece(uint16_t version, const uint8_t* data, size_t size, PieceTextScan* scan) {
  if (!scan->checked_complete) return;
  if (scan->checked.empty()) scan->version = version;
  const size_t index = scan->checked.size();
  // Without the text's counts the piece is left to the image's check.
  if (version != scan->version || !scan->complete || scan->pieces.size() != index + 1) {
    scan->checked_complete = false;
    return;
  }
  WrittenPieceCheck seen;
  uint16_t last_section = scan->last_section;
  uint64_t fault = 0;
  if (CheckPiece(version, data, size, UINT32_MAX, UINT16_MAX, &last_section, &seen.size, &fault, &scan->pieces[index],
                 &seen) != kOk) {
    scan->checked_complete = false;
    return;
  }
  seen.last_section = last_section;
  scan->last_section = last_section;
  scan->checked.push_back(seen);
}

void CheckPieceAlone(uint16_t version, const uint8_t* data, size_t size, const PieceTextCounts& counts,
                     uint16_t section_in, WrittenPieceAnswer* answer) {
  *answer = WrittenPieceAnswer{};
  answer->section_in = section_in;
  uint16_t last_section = section_in;
  uint64_t fault = 0;
  answer->passed = CheckPiece(version, data, size, UINT32_MAX, UINT16_MAX, &last_section, &answer->seen.size, &fault,
                              &counts, &answer->seen) == kOk;
  answer->seen.last_section = last_section;
}

void AddWrittenPiece(uint16_t version, const uint8_t* data, size_t size, const WrittenPieceAnswer* answer,
                     PieceTextScan* scan) {
  if (!scan->checked_complete) return;
  // Checked with another carried index than the pieces before leave it: check it as they do.
  if (answer == nullptr || answer->section_in != scan->last_section) {
    CheckWrittenPiece(version, data, size, scan);
    return;
  }
  if (scan->checked.empty()) scan->version = version;
  const size_t index = scan->checked.size();
  // The answer was taken with the piece's own counts, the last ones added.
  if (version != scan->version || !scan->complete || scan->pieces.size() != index + 1 || !answer->passed) {
    scan->checked_complete = false;
    return;
  }
  scan->last_section = answer->seen.last_section;
  scan->checked.push_back(answer->seen);
}

bool ScanPieceText(const uint8_t* text, uint16_t length, uint32_t unit, PieceTextCounts* counts) {
  *counts = PieceTextCounts{};
  PieceView piece{};
  piece.text = text;
  piece.length = length;
  piece.unit = unit;
  uint32_t bad = 0;
  return ScanText(piece, &counts->marks, &counts->placeholders, &bad);
}

bool CopyAndScanWideText(uint8_t* to, const uint8_t* from, uint16_t length, PieceTextCounts* counts) {
  *counts = PieceTextCounts{};
  const uint32_t copied = CopyWideStretches(to, from, length / kStretchUnits, &counts->marks, &counts->placeholders);
  const size_t done = size_t{copied} * kStretchUnits * 2;
  std::memcpy(to + done, from + done, size_t{length} * 2 - done);
  PieceView piece{};
  piece.text = to;
  piece.length = length;
  piece.unit = 2;
  uint32_t bad = 0;
  return ScanUnits(piece, copied * kStretchUnits, length, &counts->marks, &counts->placeholders, &bad);
}

ErrorCode CheckNativeBytes(const uint8_t* data, size_t size, uint64_t* size_out, uint16_t* version_out,
                           const PieceTextScan* known) {
  uint64_t ignored_size = 0;
  uint16_t ignored_version = 0;
  if (size_out == nullptr) size_out = &ignored_size;
  if (version_out == nullptr) version_out = &ignored_version;
  *size_out = 0;
  *version_out = kNativeVersion;
  ImageFacts facts{};
  if (!ReadAt(data, size, 0, &facts.header)) return kErrorReadMemory;
  *version_out = facts.header.version;
  if (facts.header.version < kOldestChecked) return kVersionTooOld;
  if (Fault f = ReadImageFacts(data, size, &facts); f.code) {
    *size_out = f.at;
    return f.code;
  }
  uint64_t at = sizeof(NativeHeader);
  uint16_t last_section = 0;
  const bool counted = known != nullptr && known->complete && known->pieces.size() == facts.header.piece_count;
  const bool checked = counted && known->checked_complete && known->checked.size() == facts.header.piece_count &&
                       known->version == facts.header.version;
  for (uint32_t i = 0; i < facts.header.piece_count; ++i) {
    if (checked) {
      // Passed as written; only the limits of the finished image are left to compare.
      const WrittenPieceCheck& w = known->checked[i];
      if (w.style_number <= facts.style_count && w.section_index <= facts.section_count && w.size <= size - at) {
        at += w.size;
        last_section = w.last_section;
        continue;
      }
    }
    uint64_t consumed = 0;
    uint64_t fault = 0;
    const ErrorCode rc =
        CheckNativePiece(facts.header.version, data + at, size - static_cast<size_t>(at), facts.style_count,
                         facts.section_count, &last_section, &consumed, &fault, counted ? &known->pieces[i] : nullptr);
    if (rc != kOk) {
      *size_out = at + fault;
      return rc;
    }
    at += consumed;
  }
  if (facts.section_count == 0) {
    *size_out = at;
    return kOk;
  }
  uint64_t part = 0;
  const Fault f = CheckDocumentPart(facts.header.version, data + facts.section_part,
                                    size - static_cast<size_t>(facts.section_part), facts.style_count, &part);
  if (f.code != kOk) {
    *size_out = facts.section_part + f.at;
    return f.code;
  }
  *size_out = facts.section_part + part;
  return kOk;
}

ErrorCode CheckNativeData(HGLOBAL image, uint64_t* size_out, uint16_t* version_out, const PieceTextScan* known) {
  if (size_out != nullptr) *size_out = 0;
  if (version_out != nullptr) *version_out = kNativeVersion;
  const auto* data = image != nullptr ? static_cast<const uint8_t*>(GlobalLock(image)) : nullptr;
  if (data == nullptr) return kNotLocked;
  const ErrorCode rc = CheckNativeBytes(data, GlobalSize(image), size_out, version_out, known);
  GlobalUnlock(image);
  return rc;
}

uint32_t PackCheckerCode(ErrorCode code) {
  if (code == kOk) return 0;
  return 0x10000u | ((code & 0xFC0u) << 2) | (code & 0x3Fu);
}

}  // namespace qd
