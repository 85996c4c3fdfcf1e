// Copying UTF-16 text into a block while checking it as a block requires, in one pass: the
// text is read once, a vector of units at a time, and only a stretch that holds a control is
// looked at more closely.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "qdwin/types.h"

namespace qd {

// Copies count units from `from` to `to` (which must not overlap; both at even addresses)
// and appends the 0-based offset of every paragraph mark (10) to *marks, in order. False
// when a unit is a control a block may not hold (every control but 1, 2, 9, 10, 11, 12, 14
// and 31): then what `to` and *marks hold is of no use.
[[nodiscard]] bool CopyStorableUnits(WCHAR* to, const WCHAR* from, size_t count, std::vector<uint16_t>* marks);

}  // namespace qd
