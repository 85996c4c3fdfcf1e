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
// The bytes of a kind's block (its count and records); 0 when the kind has no records.
uint64_t RangeRecordBlockBytes(const RangeRecordPlan& plan, int kind);
void WriteRangeRecordBlock(const RangeRecordPlan& plan, int kind, RecordWriter* w);
// Adds the entries of a read piece whose text was inserted at the block offset.
[[nodiscard]] ErrorCode ReadPieceRangeFields(const NativeReadContext& context, CTextBlock* block,
                                             const PieceRecordView& record, uint16_t offset, uint32_t options);

}  // namespace qd
