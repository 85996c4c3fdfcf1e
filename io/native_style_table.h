// The style table of a native image's trailer, as the checker and the readers find it.
//
// The trailer lies behind the pieces and the object records; its style records are checked
// for lengths that add up and names that end inside them before anyone reads them.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/native_byte_reader.h"

namespace qd {

constexpr ErrorCode kErrorStyleTable = 4376;

// From the source position of the first piece: the number of style records, after checking
// that they and the trailer's string block lie whole inside the trailer. The source
// position is restored.
[[nodiscard]] ErrorCode CountStyleRecords(HANDLE file, NativeCursor* cursor, uint32_t piece_count,
                                          uint32_t object_count, uint32_t* count);

}  // namespace qd
