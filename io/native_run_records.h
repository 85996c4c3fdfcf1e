// Applying the RunRecords of a piece: each run's font is interned, its text field set up
// (field ids, field data, names; type-4 fields become targets) and the run written into the
// block with SetRunFormat.
//
// The FieldDataRecords of the base array form three consecutive groups (host data, type data,
// name entries), each consumed from its start as the runs that own fields are met; a group's
// cursor never leaves the record, and a record's data never reaches past it.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/native_block_records.h"
#include "qdwin/gdi_text.h"

namespace qd {

// fonts: one LOGFONTW per FontRecord, in record order.
[[nodiscard]] ErrorCode ApplyRunRecords(const NativeReadContext& context, CTextBlock* block,
                                        const PieceRecordView& record, const LOGFONTW* fonts, uint16_t offset,
                                        uint32_t options);

namespace read_testing {
// Whether pieces of plain runs take their own loop (a test compares it with the general one).
void UsePlainRunLoop(bool use);
}  // namespace read_testing

}  // namespace qd
