// The table bits of a laid-out line (LineEntry::cell_flags) that row layout sets and reads,
// beside the ones layout names itself (layout/line_entry.h).
#pragma once

#include <cstdint>

namespace qd {

constexpr uint32_t kTableInColumn1 = 0x100;
constexpr uint32_t kTableReachesLastColumn = 0x200;
constexpr uint32_t kTableFirstRowOfTable = 0x400;
constexpr uint32_t kTableLastRowOfTable = 0x800;
constexpr uint32_t kTableRowOneOfPart = 0x1000;
constexpr uint32_t kTableLastRowOfPart = 0x2000;
constexpr uint32_t kTableAligned = 0x4000;
constexpr uint32_t kTableKeepRow = 0x8000;
constexpr uint32_t kTableExtended = 0x10000;
constexpr uint32_t kTableAlignMoved = 0x20000;
constexpr uint32_t kTableRightEdge = 0x40000;
constexpr uint32_t kTableLeftEdge = 0x80000;
constexpr uint32_t kTableHeaderRow = 0x100000;
constexpr uint32_t kTableColumnBreakPending = 0x200000;
constexpr uint32_t kTableNumberCell = 0x400000;

}  // namespace qd
