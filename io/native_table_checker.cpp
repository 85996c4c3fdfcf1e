// The table checks of a piece (see native_table_checker.h).
//
// Cells are collected table by table into one array in position order: a table's first
// cell goes before the first collected cell that starts later (or at the same position when
// the new cell is covered from the left), its other cells follow it one after another; the
// collected cells must then nest and follow each other as the cell array of a block does.
#include "io/native_table_checker.h"

#include <vector>

#include "io/native_byte_reader.h"
#include "io/native_checker.h"
#include "io/native_records.h"

namespace qd {
namespace {

using namespace check_error;

constexpr uint16_t kCoveredLeft = 1;
constexpr uint16_t kCoveredAbove = 2;
constexpr uint16_t kMergedRight = 4;
constexpr uint32_t kMaxGridCells = 65535;

bool InText(uint32_t position, uint32_t length) { return position >= 1 && position <= length + 1; }

uint16_t CharAt(const TableCheckInput& in, uint32_t position) {
  return in.piece != nullptr && position >= 1 && position <= in.length ? PieceChar(*in.piece, position - 1) : 0;
}

bool ParagraphEndsAt(const TableCheckInput& in, uint32_t position) {
  for (uint32_t i = 0; i < in.paragraph_count; ++i) {
    ParagraphRecord p{};
    std::memcpy(&p, in.paragraphs + size_t{i} * sizeof(p), sizeof(p));
    if (p.end == position) return true;
  }
  return false;
}

struct CollectedCell {
  uint32_t table;  // 1-based number of its TableGridRecord
  uint16_t cell_format;
  uint32_t first;
  uint32_t last;
  int32_t x;
  int32_t width;
  uint16_t merge_flags;
  uint64_t table_offset;
};

bool IsPlaceholder(const CollectedCell& c) { return c.first == c.last + 1; }

// The enclosing cell of the nearest outer level, 0-based + 1 (0 at top level): a placeholder
// first steps back to the last earlier cell of its table that has text; then the nearest
// earlier cell of another table whose last position is not smaller encloses it.
size_t FindParentCell(const std::vector<CollectedCell>& cells, size_t index) {
  size_t at = index;
  if (IsPlaceholder(cells[at])) {
    size_t k = at;
    while (k > 0 && (cells[k - 1].table != cells[index].table || IsPlaceholder(cells[k - 1]))) --k;
    if (k == 0) return 0;
    at = k - 1;
  }
  for (size_t k = at; k > 0; --k) {
    if (cells[k - 1].table != cells[at].table && cells[k - 1].last >= cells[at].last) return k;
  }
  return 0;
}

bool ContinuesAfter(const std::vector<CollectedCell>& cells, size_t index) {
  for (size_t k = index + 1; k < cells.size(); ++k) {
    if (cells[k].table == cells[index].table) return true;
  }
  return false;
}

// The parent's width less its side borders and side margins.
int64_t InnerWidth(const TableCheckInput& in, const CollectedCell& parent) {
  CellFormatRecord f{};
  if (parent.cell_format >= 1 && parent.cell_format <= in.cell_format_count) {
    std::memcpy(&f, in.cell_formats + size_t{parent.cell_format - 1u} * sizeof(f), sizeof(f));
  }
  return int64_t{parent.width} - f.border_widths[0] - f.border_widths[2] - f.margins[0] - f.margins[2];
}

constexpr int32_t kNestedWidthSlack = 15;

// The order of all collected cells; *fault the offset to report (a nested cell too wide is
// reported at its table, the other faults at the end of the tables).
ErrorCode CheckCellOrder(const TableCheckInput& in, const std::vector<CollectedCell>& cells, uint64_t end,
                         uint64_t* fault) {
  *fault = end;
  for (size_t i = 0; i < cells.size(); ++i) {
    const CollectedCell& c = cells[i];
    const size_t parent = FindParentCell(cells, i);
    if (parent != 0 && InnerWidth(in, cells[parent - 1]) < int64_t{c.x} + c.width - kNestedWidthSlack) {
      *fault = c.table_offset;
      return kNestedTooWide;
    }
    if (i == 0) continue;
    const CollectedCell& p = cells[i - 1];
    if (p.table == c.table && FindParentCell(cells, i - 1) != parent) return kCellParents;
    if (p.first == c.first && parent != i && (p.merge_flags & (kCoveredLeft | kCoveredAbove)) == 0) {
      return kEqualStarts;
    }
    if (c.first < p.first) return kCellOrder;
    if (p.table != c.table && ContinuesAfter(cells, i - 1) && c.last > p.last) return kNestedEndsAfter;
  }
  return kOk;
}

}  // namespace

ErrorCode CheckTableCells(const TableCheckInput& in, const uint8_t* first, uint32_t cells, uint32_t columns,
                          uint64_t* fault) {
  for (uint32_t i = 0; i < cells; ++i) {
    *fault = uint64_t{i} * sizeof(GridCellRecord);
    GridCellRecord c{};
    std::memcpy(&c, first + *fault, sizeof(c));
    const bool covered = (c.merge_flags & (kCoveredLeft | kCoveredAbove)) != 0;
    if (!InText(c.first, in.length)) return kCellFirst;
    if (c.last >= c.first && !InText(c.last, in.length)) return kCellLast;
    if (c.cell_format < 1 || c.cell_format > in.cell_format_count) return kCellFormat;
    if (!covered && c.last < c.first) return kCellBackwards;
    if (covered && c.first != uint32_t{c.last} + 1) return kCoveredCellNotEmpty;
    if (in.piece != nullptr) {
      if (c.last >= c.first && CharAt(in, c.last) != 10 && CharAt(in, c.last) != 0) return kCellEndMark;
      const uint16_t before = CharAt(in, c.first - 1u);
      if (i == 0 && c.first > 1 && before != 10 && before != 11 && before != 12 && before != 14) return kTableNoBreak;
    }
    if (i + 1 < cells) {
      GridCellRecord next{};
      std::memcpy(&next, first + *fault + sizeof(c), sizeof(next));
      if (next.first != uint32_t{c.last} + 1) return kCellContinuity;
      if (i + 1 < columns && (c.merge_flags & kMergedRight) == 0 && int64_t{c.x} + c.width != next.x) {
        return kCellAbutting;
      }
    }
    if (in.paragraphs != nullptr && c.last >= c.first && !ParagraphEndsAt(in, c.last)) return kCellParagraph;
  }
  return kOk;
}

ErrorCode CheckTableRecords(const TableCheckInput& in, uint64_t* fault) {
  *fault = 0;
  uint64_t at = 0;
  uint32_t total = 0;
  std::vector<CollectedCell> collected;
  for (uint32_t t = 0; t < in.count; ++t) {
    TableGridHead head{};
    if (!ReadAt(in.tables, in.available, static_cast<size_t>(at), &head)) {
      *fault = at;
      return kErrorReadMemory;
    }
    const uint32_t cells = uint32_t{head.rows} * head.columns;
    total += cells;
    if (total > kMaxGridCells) {
      *fault = at;
      return kTooManyGridCells;
    }
    if (uint64_t{cells} * sizeof(GridCellRecord) > in.available - at - sizeof(head)) {
      *fault = at;
      return kErrorReadMemory;
    }
    const uint8_t* first = in.tables + at + sizeof(head);
    uint64_t cell_fault = 0;
    const ErrorCode rc = CheckTableCells(in, first, cells, head.columns, &cell_fault);
    if (rc != kOk) {
      *fault = at + sizeof(head) + cell_fault;
      return rc;
    }
    if (cells > 0) {
      GridCellRecord c{};
      std::memcpy(&c, first, sizeof(c));
      const bool covered_left = (c.merge_flags & kCoveredLeft) != 0;
      auto place = collected.begin();
      while (place != collected.end() && (place->first < c.first || (place->first == c.first && !covered_left))) {
        ++place;
      }
      std::vector<CollectedCell> table;
      for (uint32_t i = 0; i < cells; ++i) {
        std::memcpy(&c, first + size_t{i} * sizeof(c), sizeof(c));
        table.push_back({t + 1, c.cell_format, c.first, c.last, c.x, c.width, c.merge_flags, at});
      }
      collected.insert(place, table.begin(), table.end());
    }
    at += sizeof(head) + uint64_t{cells} * sizeof(GridCellRecord);
  }
  return CheckCellOrder(in, collected, at, fault);
}

}  // namespace qd
