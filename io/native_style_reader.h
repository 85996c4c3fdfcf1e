// ReadStyleTable: the style records of a native image's trailer (version 900 and later) as a
// loaded style table, before the pieces whose runs and paragraphs name them by number.
//
// The records are checked whole (lengths that add up, names that end inside their record)
// before any is read; the table's names point into the reader's own aligned copy of them,
// which lives as long as the table.
#pragma once

#include <cstdint>
#include <vector>

#include "core/errors.h"
#include "core/save_string_pool.h"
#include "format/style_loading.h"
#include "io/native_byte_reader.h"

namespace qd {

struct LoadedStyles {
  LoadedStyleTable table{};
  std::vector<uint8_t> records;  // the style records, copied
  SaveStringPool strings;        // the trailer's string block, by id
};

// From the cursor at the first piece (not moved). A trailer without styles gives an empty
// table. On an error the table is empty.
[[nodiscard]] ErrorCode ReadStyleTable(const NativeCursor& pieces, uint32_t piece_count, uint32_t object_count,
                                       LoadedStyles* styles);
void FreeStyleTable(LoadedStyles* styles);

}  // namespace qd
