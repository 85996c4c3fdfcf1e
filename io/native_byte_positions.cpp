// Byte positions of 8-bit pieces as character positions (see native_byte_positions.h).
#include "io/native_byte_positions.h"

#include <algorithm>
#include <cstring>

#include "io/native_footnote_records.h"
#include "io/native_range_records.h"
#include "io/native_records.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

// Turns the byte positions in a copied piece record into character positions. WidenBytePositions
// builds one map from byte index to character index out of the text and its code page, then hands
// that map to the rewriters for runs, paragraphs, sections, tables, ranges and footnotes. The
// rewriters patch the copy in place, while offsets and counts come from the blocks already located
// in the view, so the copy must keep the byte layout of its source.
bool IsLeadByte(const CPINFO& info, uint8_t byte) {
  // Lead bytes come as inclusive low/high pairs closed by a zero; a single-byte code page has
  // none, so the loop ends at once.
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    if (byte >= info.LeadByte[i] && byte <= info.LeadByte[i + 1]) return true;
  }
  return false;
}

// The 0-based character of every byte, and the character count behind the last.
bool CharacterOfEachByte(const uint8_t* text, uint32_t length, uint32_t code_page, std::vector<uint32_t>* map) {
  CPINFO info{};
  if (!GetCPInfo(code_page, &info)) return false;
  map->assign(size_t{length} + 1, 0);
  uint32_t character = 0;
  for (uint32_t j = 0; j < length; ++character) {
    (*map)[j] = character;
    // A trail byte shares its lead byte's character, and a lead byte that ends the text counts
    // alone. With 0x81 as a lead byte, 41 81 40 42 gives the map 0, 1, 1, 2, 3.
    if (IsLeadByte(info, text[j]) && j + 1 < length) (*map)[++j] = character;
    ++j;
  }
  (*map)[length] = character;
  return true;
}

// A start and an end (or a length) at offset in the copy, rewritten when they lie in the text.
struct PositionPair {
  uint32_t at;
  bool second_is_length;
};

void Rewrite(const std::vector<uint32_t>& map, uint32_t byte_length, uint8_t* copy, size_t size, PositionPair pair) {
  uint16_t first = 0, second = 0;
  if (!ReadAt(copy, size, pair.at, &first) || !ReadAt(copy, size, size_t{pair.at} + 2, &second)) return;
  const uint32_t start = StoredPosition(first, byte_length);
  const uint32_t end = pair.second_is_length ? start + second : StoredPosition(second, byte_length);
  // Positions are 1-based and may point just behind the text, which reads the map's last entry.
  // Zero would wrap in the subtractions below, so such a pair stays unchanged.
  if (start == 0 || start > byte_length + 1 || end == 0 || end > byte_length + 1) return;  // refused later
  const uint32_t new_start = map[start - 1] + 1;
  // With the map 0, 1, 1, 2, 3, start 2 and length 3 give end 5, hence start 2 and length 3 - 1 =
  // 2.
  const uint32_t new_second = pair.second_is_length ? map[end - 1] - map[start - 1] : map[end - 1] + 1;
  const auto a = static_cast<uint16_t>(new_start);
  const auto b = static_cast<uint16_t>(new_second);
  std::memcpy(copy + pair.at, &a, 2);
  std::memcpy(copy + pair.at + 2, &b, 2);
}

// The first and last positions of every GridCellRecord of count tables at offset.
void RewriteTables(const std::vector<uint32_t>& map, uint32_t byte_length, uint8_t* copy, size_t size,
                   uint32_t offset, uint32_t count) {
  size_t at = offset;
  for (uint32_t t = 0; t < count && offset != 0; ++t) {
    TableGridHead head{};
    if (!ReadAt(copy, size, at, &head)) return;
    const uint64_t cells = uint64_t{head.rows} * head.columns;
    at += sizeof(head);
    // The inner min keeps the subtraction from wrapping when at has passed the end; a table whose
    // cells do not fit ends the walk.
    if (cells * sizeof(GridCellRecord) > size - std::min(size, at)) return;  // refused later
    for (uint64_t i = 0; i < cells; ++i, at += sizeof(GridCellRecord)) {
      Rewrite(map, byte_length, copy, size, {static_cast<uint32_t>(std::min<size_t>(at, UINT32_MAX)), false});
    }
  }
}

}  // namespace

ErrorCode WidenBytePositions(const uint8_t* text, uint32_t length, uint32_t code_page, const PieceRecordView& view,
                             std::vector<uint8_t>* copy) {
  copy->clear();
  std::vector<uint32_t> map;
  if (!CharacterOfEachByte(text, length, code_page == 0 ? CP_ACP : code_page, &map)) return kOk;
  if (map[length] == length) return kOk;  // one byte per character
  copy->assign(view.data, view.data + view.size);
  const PieceBlocks& b = view.blocks;
  // The pair sits 2 bytes into each record; runs hold a start and a length, paragraphs and
  // sections a start and an end.
  for (uint32_t i = 0; i < b.head.runs; ++i) {
    Rewrite(map, length, copy->data(), copy->size(), {b.runs + i * uint32_t{sizeof(RunRecord)} + 2, true});
  }
  for (uint32_t i = 0; i < b.head.paragraphs; ++i) {
    Rewrite(map, length, copy->data(), copy->size(), {b.paragraphs + i * uint32_t{sizeof(ParagraphRecord)} + 2, false});
  }
  if (b.head.flags & piece_flag::kSections) {
    for (uint32_t i = 0; i < b.section_count; ++i) {
      Rewrite(map, length, copy->data(), copy->size(), {b.sections + i * uint32_t{sizeof(PieceSectionRecord)} + 2, false});
    }
  }
  RewriteTables(map, length, copy->data(), copy->size(), b.tables, b.head.tables);
  if (b.head.flags & piece_flag::kNestedTables) {
    RewriteTables(map, length, copy->data(), copy->size(), b.nested_tables, b.nested_table_count);
  }
  if (b.head.flags & piece_flag::kTables) {
    RewriteTables(map, length, copy->data(), copy->size(), b.table_records, b.table_count);
  }
  RangeRecordsToCharPositions(map, length, view, copy->data(), copy->size());
  FootnoteRecordsToCharPositions(map, length, view, copy->data(), copy->size());
  return kOk;
}

}  // namespace qd
