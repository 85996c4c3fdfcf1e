// The range-field records of a piece: kinds 0 to 5, each kind in its own block of the
// PieceFormatRecord, with positions relative to the piece and strings as ids of the piece's
// string pool. Footnotes (kind 6) keep records of their own.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct NativeReadContext;
struct PieceRecordView;
struct SaveStringPool;
struct StringBlockView;
class RecordWriter;

constexpr int kPieceRangeKinds = 6;
constexpr ErrorCode kErrorRangeRecordsCount = 12368;
constexpr ErrorCode kErrorRangeRecordsWrite = 12370;

// The laid-out records of one piece, by kind.
struct RangeRecordPlan {
  std::vector<uint8_t> bytes[kPieceRangeKinds];
  uint16_t counts[kPieceRangeKinds] = {};
  void Reset();
};

// Selects the entries of the piece from document position a up to b (a target at a block
// end with a next block belongs to the next piece), lays out their records and enters their
// strings in the pool. options: the writer's.
[[nodiscard]] ErrorCode PlanRangeFieldRecords(const CEditorInstance* instance, int32_t a, int32_t b,
                                              bool ends_before_next_block, uint32_t options, SaveStringPool* pool,
                                              RangeRecordPlan* plan);
// The piece flags of the kinds that have records.
void SetRangeFieldBlockFlags(const RangeRecordPlan& plan, uint16_t* flags, uint16_t* flags2);
// 8-bit pieces: the records' positions (characters from the piece start, 0..length) become
// byte positions; offsets[k] is the byte offset of character k, offsets[length] the bytes.
void RangeRecordsToBytePositions(const uint32_t* offsets, uint32_t length, RangeRecordPlan* plan);
// The reverse on a record copy: map[j] is the character of byte j, map[length] the characters.
void RangeRecordsToCharPositions(const std::vector<uint32_t>& map, uint32_t length, const PieceRecordView& view,
                                 uint8_t* copy, size_t size);
// The bytes of a kind's block (its count and records); 0 when the kind has no records.
uint64_t RangeRecordBlockBytes(const RangeRecordPlan& plan, int kind);
void WriteRangeRecordBlock(const RangeRecordPlan& plan, int kind, RecordWriter* w);
// The document-level copy of the marked ranges in the trailer: every entry unclipped, with
// document positions, strings pooled in the trailer's pool. *count receives the records.
constexpr ErrorCode kErrorTrailerRangeStrings = 12367;
constexpr ErrorCode kErrorTrailerRangeRecords = 12369;
[[nodiscard]] ErrorCode PlanTrailerMarkedRanges(const CEditorInstance* instance, SaveStringPool* pool,
                                                std::vector<uint8_t>* records, uint16_t* count);
// Loading: the marked ranges of the trailer replace those of the list (with their notices).
// A record beyond the bytes given ends the reading with a read error.
[[nodiscard]] ErrorCode ReadTrailerMarkedRanges(CEditorInstance* instance, const uint8_t* records, size_t bytes,
                                                uint16_t count, const StringBlockView& strings);
// Adds the entries of a read piece whose text was inserted at the block offset.
[[nodiscard]] ErrorCode ReadPieceRangeFields(const NativeReadContext& context, CTextBlock* block,
                                             const PieceRecordView& record, uint16_t offset, uint32_t options);

}  // namespace qd
