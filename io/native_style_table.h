// The style table of a native image's trailer, as the checker and the readers find it.
//
// The trailer lies behind the pieces and the object records; its style records are checked
// for lengths that add up and names that end inside them before anyone reads them.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "format/style_loading.h"
#include "io/native_byte_reader.h"

namespace qd {

struct WalkedPieces;

constexpr ErrorCode kErrorStyleTableMemory = 4375;
constexpr ErrorCode kErrorStyleTable = 4376;
constexpr ErrorCode kErrorStyleTableTaken = 4377;
constexpr ErrorCode kErrorStylePoolMemory = 4382;

// The loaded style table of an image: one entry per StyleRecord, the names pointing into
// the table's own copy of the records.
struct NativeStyleTable {
  LoadedStyleTable table{nullptr, 0};
  uint8_t* records = nullptr;  // new[]
};

// From the source position of the first piece: the number of style records, after checking
// that they and the trailer's string block lie whole inside the trailer. The source
// position is restored.
[[nodiscard]] ErrorCode CountStyleRecords(HANDLE file, NativeCursor* cursor, uint32_t piece_count,
                                          uint32_t object_count, uint32_t* count);
// Reads the style table from the source position of the first piece (restored afterwards).
// A target that already holds a table is refused (4377) and freed; on any error the target
// is empty. walked: the pieces' walk already made, or null.
[[nodiscard]] ErrorCode ReadStyleTable(HANDLE file, NativeCursor* cursor, uint32_t piece_count,
                                       uint32_t object_count, NativeStyleTable* target,
                                       const WalkedPieces* walked = nullptr);
void FreeStyleTable(NativeStyleTable* table);

}  // namespace qd
