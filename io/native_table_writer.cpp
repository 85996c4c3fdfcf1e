// The table records of a piece (see native_table_writer.h).
#include "io/native_table_writer.h"

#include <algorithm>

#include "core/save_string_pool.h"
#include "store/text_block.h"
#include "tables/cell_navigation.h"
#include "tables/table_store.h"

namespace qd {
namespace {

// A table part met in the piece: its information and its place in the plan (-1 before its
// first written cell).
struct PartSeen {
  int16_t handle;
  TableInfo info;
  // Counts the part's cells in the range, then is lowered to whole rows; later it only sizes a
  // reservation.
  int cells;
  int table;
};

// Blocks hold a few table parts: a walk with the last one found tried first beats a map.
PartSeen* FindPart(std::vector<PartSeen>* parts, int16_t handle, size_t* last) {
  // The size test also covers the first call, when no part has been collected yet.
  if (*last < parts->size() && (*parts)[*last].handle == handle) return &(*parts)[*last];
  for (size_t i = 0; i < parts->size(); ++i) {
    if ((*parts)[i].handle != handle) continue;
    *last = i;
    // The pointer goes into the vector, so it holds only until the next part is pushed.
    return &(*parts)[i];
  }
  return nullptr;
}

// 0 for no string or an empty one; false when the pool could not take it.
bool PoolText(const WCHAR* text, SaveStringPool* pool, uint16_t* id) {
  *id = 0;
  if (text == nullptr || text[0] == 0) return true;
  *id = AddPoolString(pool, text);
  return *id != 0;
}

// The cells of the range, as 1-based indexes from..to; false when the piece holds none.
bool CellsOfRange(const CTextBlock& block, uint32_t a, uint32_t b, bool whole, int* from, int* to) {
  const int count = block.cell_count();
  const CellRecord* cells = block.cells.data();
  *from = 1;
  *to = count;
  if (whole) return count > 0;
  // A range that reaches the block's end takes in one position more: with b and the block's length
  // both 40, a cell whose last position is 41 still counts as inside.
  const uint32_t end = b == block.length ? b + 1 : b;
  const uint32_t found = FindCellsInRange(cells, static_cast<int>(a), static_cast<int>(end), count);
  // The result packs two 1-based indexes: 0x00050002 means cells 2 to 5. A zero in either half
  // means no cell was found.
  const int first = static_cast<int>(found & 0xFFFF);
  const int last = static_cast<int>(found >> 16);
  if (first == 0 || last == 0 || last < first) return false;
  const CellRecord& c = cells[first - 1];
  // A range inside a single cell yields no table. For a cell from 10 to 20 and a range from 12 to
  // 18, the piece holds text only.
  if (first == last && (c.first < a || c.last > end)) return false;
  *from = first;
  *to = std::min(count, last + CountNestedCells(cells, last, count));
  return true;
}

// Leaves out the cells of each part's last row when it is not whole (with the tables nested
// in them). keep[i - from] for cell i.
ErrorCode RoundToWholeRows(const CTextBlock& block, int from, int to, std::vector<PartSeen>* parts,
                           std::vector<uint8_t>* keep) {
  const CellRecord* cells = block.cells.data();
  const int count = block.cell_count();
  size_t last = 0;
  for (int i = from; i <= to; ++i) {
    const int16_t handle = cells[i - 1].table_handle;
    PartSeen* part = FindPart(parts, handle, &last);
    if (part == nullptr) {
      PartSeen seen{handle, {}, 0, -1};
      if (!GetTableRecord(handle, &seen.info)) return save_error::kUnknownTable;
      // The column count is used as a divisor for the excess here and for the row count in
      // PlanTableRecords, so it must not be 0.
      if (seen.info.columns == 0) seen.info.columns = 1;
      parts->push_back(seen);
      last = parts->size() - 1;
      // The push may have moved the vector's elements, so the pointer is taken afresh.
      part = &parts->back();
    }
    ++part->cells;
  }
  keep->assign(static_cast<size_t>(to - from + 1), 1);
  for (PartSeen& part : *parts) {
    // With 3 columns, 8 cells leave an excess of 2 and 6 are kept. A part with no more cells than
    // columns is kept as it is, so 2 cells of a row of 3 still make a table.
    int excess = part.cells > part.info.columns ? part.cells % part.info.columns : 0;
    part.cells -= excess;
    for (int i = to; i >= from && excess > 0; --i) {
      // Cells already dropped along with an enclosing cell are passed over without using up the
      // excess.
      if (cells[i - 1].table_handle != part.handle || (*keep)[static_cast<size_t>(i - from)] == 0) continue;
      const int nested = CountNestedCells(cells, i, count);
      // Nested cells follow their enclosing cell directly in the array. The bound at to keeps the
      // index inside keep, which covers only the range.
      for (int k = i; k <= std::min(to, i + nested); ++k) (*keep)[static_cast<size_t>(k - from)] = 0;
      --excess;
    }
  }
  return kOk;
}

// The 1-based index of the cell format, its records added when it is new.
ErrorCode CellFormatIndex(int16_t format_id, TableRecordPlan* plan, size_t* last, uint16_t* index) {
  std::vector<int16_t>& ids = plan->format_ids;
  if (*last < ids.size() && ids[*last] == format_id) {
    *index = static_cast<uint16_t>(*last + 1);
    return kOk;
  }
  size_t i = 0;
  while (i < ids.size() && ids[i] != format_id) ++i;
  if (i == ids.size()) {
    CellFormat format{};
    // Fails before anything is pushed, so the three lists of the plan stay equally long.
    if (!GetCellFormat(format_id, &format)) return save_error::kUnknownCellFormat;
    CellFormatRecord record{};
    CellFormatExtension extension{};
    PackTableCellRecord(format, &record, &extension);
    // The ids, records and extensions grow together: one index must name the same format in all
    // three, because the reader looks up both record and extension by it.
    ids.push_back(format_id);
    plan->formats.push_back(record);
    plan->format_extensions.push_back(extension);
  }
  *last = i;
  *index = static_cast<uint16_t>(i + 1);
  return kOk;
}

uint64_t TableBytes(const PlannedTable& t) { return sizeof(TableGridHead) + t.cells.size() * sizeof(GridCellRecord); }

// Must put exactly the bytes TableBytes counts, the head and then its cells.
void PutTable(const PlannedTable& t, RecordWriter* w) {
  w->Put(t.head);
  for (const GridCellRecord& c : t.cells) w->Put(c);
}

}  // namespace

ErrorCode PlanTableRecords(const CTextBlock& block, uint32_t a, uint32_t b, bool whole, uint32_t options,
                           SaveStringPool* pool, TableRecordPlan* plan) {
  // Cleared before the early returns, so a piece without table cells gives kOk and an empty plan.
  plan->Reset();
  int from = 0;
  int to = 0;
  if (block.cell_count() == 0 || b < a || !CellsOfRange(block, a, b, whole, &from, &to)) return kOk;
  std::vector<PartSeen> parts;
  std::vector<uint8_t> keep;
  ErrorCode rc = RoundToWholeRows(block, from, to, &parts, &keep);
  if (rc != kOk) return rc;
  const CellRecord* cells = block.cells.data();
  bool covered = false;
  bool extended = false;
  bool nested = false;
  size_t last_part = 0;
  size_t last_format = 0;
  for (int i = from; i <= to; ++i) {
    if (keep[static_cast<size_t>(i - from)] == 0) continue;
    const CellRecord& c = cells[i - 1];
    PartSeen* part = FindPart(&parts, c.table_handle, &last_part);
    if (part == nullptr) return save_error::kTableOther;
    // A table enters the plan at its first kept cell, which sets the order in which the tables are
    // written. The row count stays 0 until the loop at the end.
    if (part->table < 0) {
      PlannedTable table{};
      uint16_t name = 0;
      if (!PoolText(part->info.name, pool, &name)) return save_error::kTableOther;
      table.head = TableGridHead{0, part->info.columns, part->info.user_id, name, 0};
      table.nested = GetCellNestingDepth(i, cells) > 1;
      // The count can be higher than the cells written, since cells dropped inside another part's
      // cell are not taken off it. It serves as an upper bound only.
      table.cells.reserve(static_cast<size_t>(part->cells));
      nested = nested || table.nested;
      part->table = static_cast<int>(plan->tables.size());
      plan->tables.push_back(std::move(table));
    }
    // Looked up by index for each cell, because adding a table can move the others in the vector.
    PlannedTable& table = plan->tables[static_cast<size_t>(part->table)];
    GridCellRecord g{};
    // Positions become relative to the piece, starting at 1: with a = 101, a cell from 101 to 105
    // becomes 1 to 5. Both ends move alike, so a placeholder keeps its first one above its last.
    g.first = static_cast<uint16_t>(c.first - (a - 1));
    g.last = static_cast<uint16_t>(c.last - (a - 1));
    g.x = GetCellOffsetInParent(cells, i);
    g.width = c.width;
    rc = CellFormatIndex(c.format_id, plan, &last_format, &g.cell_format);
    if (rc != kOk) return rc;
    g.merge_flags = c.merge_flags & 7;
    GridCellExtension e{};
    if (!PoolText(c.cell_string, pool, &g.string_id) || !PoolText(c.formula, pool, &e.formula_id) ||
        !PoolText(c.number_format, pool, &e.number_format_id)) {
      return save_error::kTableOther;
    }
    e.value_type = c.value_type;
    covered = covered || (c.merge_flags & (kCoveredFromLeft | kCoveredFromAbove)) != 0;
    extended = extended || e.formula_id != 0 || e.number_format_id != 0 || e.value_type != 0;
    table.cells.push_back(g);
    table.extensions.push_back(e);
  }
  for (PlannedTable& t : plan->tables) {
    const auto n = static_cast<uint32_t>(t.cells.size());
    const uint32_t columns = t.head.columns;
    // The reader finds the next table from rows times columns, so that product has to match the
    // cells written. With 3 columns, 6 cells give 2 rows; 2 cells give 1 row and the columns drop
    // to 2.
    t.head.rows = static_cast<uint16_t>(std::max<uint32_t>(1, n / columns));
    t.head.columns = static_cast<uint16_t>(std::min(n, columns));
  }
  // One covered cell, formula, number format or value type anywhere moves all tables of the piece
  // into the table block. Nested tables can be kept apart only when that has not happened.
  plan->in_table_block = covered || extended;
  plan->grid_extensions = extended;
  plan->nested_apart = !plan->in_table_block && nested && (options & save_option::kNestedTablesApart) != 0;
  return kOk;
}

// Needs an offset for each position used, including the one behind the last character when a cell
// starts there. Call it once per plan, as a second call would take byte positions for character
// positions.
void TablePositionsToBytes(const uint32_t* offsets, TableRecordPlan* plan) {
  const auto at = [offsets](uint32_t position) { return static_cast<uint16_t>(offsets[position - 1] + 1); };
  for (PlannedTable& t : plan->tables) {
    for (GridCellRecord& c : t.cells) {
      const bool placeholder = c.first == uint32_t{c.last} + 1;
      const uint16_t first = at(c.first);
      // A placeholder's last comes from its new first, not from the offsets. With offsets 0, 1, 3,
      // a first of 3 becomes 4 and its last of 2 would become 2; it must be 3 to stay one below.
      c.last = placeholder ? static_cast<uint16_t>(first - 1) : at(c.last);
      c.first = first;
    }
  }
}

// Has to count the same tables WriteBaseTableRecords puts, by the same two conditions.
uint16_t BaseTableCount(const TableRecordPlan& plan) {
  if (plan.in_table_block) return 0;
  size_t n = 0;
  for (const PlannedTable& t : plan.tables) n += plan.nested_apart && t.nested ? 0 : 1;
  return static_cast<uint16_t>(n);
}

// At most one of the two flags is set, since PlanTableRecords sets nested_apart only outside the
// table block.
uint16_t TableFlags(const TableRecordPlan& plan) {
  return static_cast<uint16_t>((plan.in_table_block ? piece_flag::kTables : 0) |
                               (plan.nested_apart ? piece_flag::kNestedTables : 0));
}

uint16_t TableFlags2(const TableRecordPlan& plan) {
  return plan.grid_extensions ? piece_flag2::kGridCellExtensions : uint16_t{0};
}

// Adds up what the four writers below put, so a change to one of them needs the same change here.
// The single 2s are the 16-bit table counts that lead the table block and the nested block.
uint64_t TableRecordBytes(const TableRecordPlan& plan) {
  if (plan.empty()) return 0;
  uint64_t n = plan.formats.size() * (sizeof(CellFormatRecord) + sizeof(CellFormatExtension));
  uint64_t cells = 0;
  for (const PlannedTable& t : plan.tables) {
    n += TableBytes(t);
    cells += t.cells.size();
  }
  if (plan.in_table_block) n += 2;
  if (plan.nested_apart) n += 2;
  if (plan.grid_extensions) n += cells * sizeof(GridCellExtension);
  return n;
}

void WriteBaseTableRecords(const TableRecordPlan& plan, RecordWriter* w) {
  if (!plan.in_table_block) {
    for (const PlannedTable& t : plan.tables) {
      if (!(plan.nested_apart && t.nested)) PutTable(t, w);
    }
  }
  // The formats are written wherever the tables go, because cells in each of the blocks refer to
  // them by number.
  for (const CellFormatRecord& f : plan.formats) w->Put(f);
}

void WriteNestedTableBlock(const TableRecordPlan& plan, RecordWriter* w) {
  if (!plan.nested_apart) return;
  const auto n = std::count_if(plan.tables.begin(), plan.tables.end(), [](const PlannedTable& t) { return t.nested; });
  w->Put(static_cast<uint16_t>(n));
  for (const PlannedTable& t : plan.tables) {
    if (t.nested) PutTable(t, w);
  }
}

void WriteTableBlocks(const TableRecordPlan& plan, RecordWriter* w) {
  // The format extensions come first and are written even when there is no table block to follow.
  for (const CellFormatExtension& e : plan.format_extensions) w->Put(e);
  if (!plan.in_table_block) return;
  w->Put(static_cast<uint16_t>(plan.tables.size()));
  for (const PlannedTable& t : plan.tables) PutTable(t, w);
}

void WriteGridCellExtensions(const TableRecordPlan& plan, RecordWriter* w) {
  if (!plan.grid_extensions) return;
  // Runs through tables and cells in the order WriteTableBlocks uses, with nothing in between, as
  // the reader finds an extension by counting cells: after a table of 4 cells, the next one starts
  // at index 4.
  for (const PlannedTable& t : plan.tables) {
    for (const GridCellExtension& e : t.extensions) w->Put(e);
  }
}

}  // namespace qd
