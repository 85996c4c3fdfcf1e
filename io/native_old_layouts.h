// Older layouts of a piece's formatting record (versions below 420), reshaped into the
// current one before the record is applied.
//
// Versions 310 to 419 differ from the current record only in their 16-byte runs, which gain
// the background colour 0x50000000. Versions below 310 store 66-byte paragraph formats whose
// mapping onto the current record is not known; their pieces are refused (4360) rather than
// read misaligned.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/errors.h"

namespace qd {

// The record in the current layout; 4360 for a version below 310, 16662 when the runs do not
// fit the old record.
[[nodiscard]] ErrorCode ConvertOldPieceRecord(const uint8_t* record, size_t size, uint16_t version,
                                              std::vector<uint8_t>* converted);

}  // namespace qd
