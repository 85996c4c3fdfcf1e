// The footnote records of a piece (flags2 0x40 block): one 43-byte record per footnote whose
// reference meets the piece, each followed by the footnote's text as the pieces of a native
// image taken from the footnote text window. Reading adds the footnotes with their texts.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct NativeReadContext;
struct PieceRecordView;
struct SaveStringPool;
class RecordWriter;

constexpr ErrorCode kErrorFootnoteTexts = 12391;
constexpr ErrorCode kErrorFootnoteRecords = 12393;
constexpr ErrorCode kErrorFootnoteRead = 16662;  // a text runs past its record

struct FootnoteRecordPlan {
  std::vector<uint8_t> bytes;  // records with their texts, as written
  uint16_t count = 0;
  void Reset() {
    bytes.clear();
    count = 0;
  }
};

// The footnotes whose references meet document positions a..b: their records (start and end
// cut to the piece, relative to a) and texts. Nothing with the writer option 0x2000000.
[[nodiscard]] ErrorCode PlanFootnoteRecords(const CEditorInstance* instance, int32_t a, int32_t b, uint32_t options,
                                            SaveStringPool* pool, FootnoteRecordPlan* plan);
uint64_t FootnoteRecordBlockBytes(const FootnoteRecordPlan& plan);
void WriteFootnoteRecordBlock(const FootnoteRecordPlan& plan, RecordWriter* w);

// 8-bit pieces count their text in bytes: the records' start and end (characters from the
// piece start, 0..length) become byte positions; offsets[k] is the byte offset of character k.
void FootnoteRecordsToBytePositions(const uint32_t* offsets, uint32_t length, FootnoteRecordPlan* plan);
// The reverse on a record copy: map[j] is the character of byte j, map[length] the characters.
// Records that do not fit are left for the reader to refuse.
void FootnoteRecordsToCharPositions(const std::vector<uint32_t>& map, uint32_t length, const PieceRecordView& view,
                                    uint8_t* copy, size_t size);

// Adds the piece's footnotes at base (the piece's document position). A record whose text
// runs past the piece's record is a read error; the footnotes before it stay.
[[nodiscard]] ErrorCode ReadFootnoteRecords(const NativeReadContext& context, int32_t base,
                                            const PieceRecordView& record, uint32_t options);

}  // namespace qd
