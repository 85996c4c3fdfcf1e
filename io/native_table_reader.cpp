// The table step of a piece's record (see native_table_reader.h).
#include "io/native_table_reader.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "core/editor_instance.h"
#include "io/native_checker.h"
#include "io/native_table_checker.h"
#include "io/native_table_records.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/cell_format.h"
#include "tables/table_store.h"

namespace qd {
namespace {

// Turns the table records of one piece into parts in the table store and cell records in a text
// block. ApplyTableRecords picks the list of tables, WalkTables bounds it, ChooseTables decides
// which tables may be made, and MakeTable makes those one after another. The marks from
// ChooseTables count only tables that have cells, so each loop over them must skip empty tables
// the same way. PieceTables carries the largest last position from table to table, so tables must
// be made in list order.
constexpr uint32_t kRedrawFormulaCells = 0x4000000;

struct TableAt {
  size_t at;  // the head, from the list's start
  uint32_t cells;
  TableGridHead head;
};

size_t TableBytes(const TableAt& t) { return sizeof(TableGridHead) + size_t{t.cells} * sizeof(GridCellRecord); }

// Where each table of a list lies; false when one runs past the list's bytes.
bool WalkTables(const TableList& list, std::vector<TableAt>* tables) {
  tables->clear();
  size_t at = 0;
  for (uint32_t t = 0; t < list.count; ++t) {
    TableAt table{at, 0, {}};
    if (!ReadAt(list.tables, list.available, at, &table.head)) return false;
    // The rows are widened before multiplying, so the product is made in 32 bits unsigned; even
    // 65535 * 65535 = 4294836225 fits.
    table.cells = uint32_t{table.head.rows} * table.head.columns;
    // The subtraction cannot wrap: the head has just been read from inside the bytes, so at is
    // below available.
    if (TableBytes(table) > list.available - at) return false;
    tables->push_back(table);
    at += TableBytes(table);
  }
  return true;
}

// Expects a table that WalkTables found in this same list and an i below t.cells; that walk is
// what bounds the read, so its result is dropped here.
GridCellRecord CellOf(const TableList& list, const TableAt& t, uint32_t i) {
  GridCellRecord c{};
  (void)ReadAt(list.tables, list.available, t.at + sizeof(TableGridHead) + size_t{i} * sizeof(c), &c);
  return c;
}

// A copy of the index-th string of the piece, null for 0 or an id the block does not hold.
struct PooledText {
  std::u16string text;
  bool present = false;
  const WCHAR* get() const { return present ? text.c_str() : nullptr; }
};

PooledText TextOf(const StringBlockView& strings, uint16_t id) {
  PooledText t;
  uint32_t length = 0;
  const uint8_t* at = id != 0 && id <= strings.count ? GetPoolString(strings, id, &length) : nullptr;
  if (at == nullptr) return t;
  t.text.resize(length);
  std::memcpy(t.text.data(), at, size_t{length} * sizeof(WCHAR));
  // A string of length 0 is still present: get() then gives a pointer to an empty text, not null.
  t.present = true;
  return t;
}

// The caller owns the new[] array; the extra element takes the terminator that c_str() supplies.
WCHAR* NewName(const PooledText& name) {
  if (!name.present) return nullptr;
  auto* copy = new (std::nothrow) WCHAR[name.text.size() + 1];
  if (copy != nullptr) std::memcpy(copy, name.text.c_str(), (name.text.size() + 1) * sizeof(WCHAR));
  return copy;
}

// The tables to make: each one's cells checked against the text and the cell formats (a
// failing table is reported and left out); then all of them together in their order.
ErrorCode ChooseTables(const NativeReadContext& context, const CTextBlock& block, uint16_t offset,
                       const PieceRecordView& record, const TableList& list, const std::vector<TableAt>& tables,
                       uint32_t length, std::vector<uint8_t>* chosen) {
  const PieceBlocks& b = record.blocks;
  // The length can count one character more than the block took. With offset 90, length 11 and a
  // block of 100 characters, in_block is 10. The offset must not exceed the block's length, or the
  // subtraction would wrap.
  const uint32_t in_block = std::min<uint32_t>(length, uint32_t{block.length} - offset);
  const PieceView text{reinterpret_cast<const uint8_t*>(block.chars() + offset), static_cast<uint16_t>(in_block), 2,
                       nullptr, 0, 0};
  // The paragraphs stay null, so the checks skip the paragraph test; the table fields are filled
  // in only for the second check below.
  TableCheckInput in{};
  in.length = length;
  in.piece = &text;
  in.cell_formats = record.data + b.cell_formats;
  in.cell_format_count = b.head.cell_formats;
  chosen->clear();
  uint32_t count = 0;
  for (const TableAt& t : tables) {
    if (t.cells == 0) continue;
    uint64_t fault = 0;
    ErrorCode rc = CheckTableCells(in, list.tables + t.at + sizeof(TableGridHead), t.cells, t.head.columns, &fault);
    // An end mark behind the text the block took would put the cell outside its block.
    for (uint32_t i = 0; rc == kOk && i < t.cells; ++i) {
      const GridCellRecord c = CellOf(list, t, i);
      // With in_block 10 and length 11, a cell ending at 11 passes the check above but is refused
      // here, while a placeholder with first 11 and last 10 stays allowed.
      if ((c.last >= c.first && c.last > in_block) || c.first > in_block + 1) rc = check_error::kCellLast;
    }
    if (rc != kOk) {
      ReportErrorDeferred(context.window, rc);
      chosen->push_back(0);  // marks a table left out
      continue;
    }
    chosen->push_back(1);
    ++count;
  }
  // The cells that are made must nest and follow each other as a block's cells do.
  std::vector<uint8_t> bytes;
  // Marks were pushed only for tables with cells, so k must move on only for those, or marks and
  // tables would drift apart.
  size_t k = 0;
  for (const TableAt& t : tables) {
    if (t.cells == 0) continue;
    if ((*chosen)[k++] != 0) bytes.insert(bytes.end(), list.tables + t.at, list.tables + t.at + TableBytes(t));
  }
  in.tables = bytes.data();
  in.available = bytes.size();
  in.count = count;
  uint64_t fault = 0;
  // The fault offset is not used, since it counts from the copied bytes and not from the list. An
  // error here ends the step before any table is made.
  return count == 0 ? kOk : CheckTableRecords(in, &fault);
}

struct PieceTables {
  const PieceRecordView* record;
  uint32_t options;
  uint32_t largest = 0;  // the largest last position placed so far
};

// One table's part and cells; ext_base: the index of its first cell among the grid cells.
ErrorCode MakeTable(const NativeReadContext& context, CTextBlock* block, uint16_t offset, const TableList& list,
                    const TableAt& t, uint32_t ext_base, PieceTables* piece) {
  const PieceRecordView& record = *piece->record;
  const PieceBlocks& b = record.blocks;
  TableInfo info{};
  info.rows = t.head.rows;
  info.columns = t.head.columns;
  info.user_id = t.head.user_id;
  // With kNewTables each part is flagged new, and a user id the store already holds is also marked
  // as inherited. Without it, only a table whose user id is 0 counts as new.
  if (piece->options & read_option::kNewTables) {
    info.flags = kTableNew;
    if (t.head.user_id != 0 && FindTableHandle(t.head.user_id, 0) != 0) info.flags |= kTableUserIdInherited;
  } else {
    info.flags = t.head.user_id == 0 ? kTableNew : 0;
  }
  info.name = NewName(TextOf(record.strings, t.head.name_id));
  const uint32_t added = AddTableRecord(info);
  // The low word is the handle and the high word an error: 5 is handle 5, 0x00120000 returns error
  // 18, and 0 returns kCellArrayGrow. The name is freed only on this path.
  if ((added & 0xFFFF) == 0 || added > 0xFFFF) {
    delete[] info.name;
    return added > 0xFFFF ? static_cast<ErrorCode>(added >> 16) : kCellArrayGrow;
  }
  const auto handle = static_cast<int16_t>(added);
  const bool format_extensions = (b.head.flags & piece_flag::kCellFormatExtensions) != 0;
  const bool grid_extensions = (b.head.flags & piece_flag::kTables) != 0 &&
                               (b.flags2 & piece_flag2::kGridCellExtensions) != 0;
  int previous = 0;
  for (uint32_t i = 0; i < t.cells; ++i) {
    const GridCellRecord g = CellOf(list, t, i);
    GridCellExtension e{};
    // A cell beyond the stored extensions keeps the zeroed one: no formula, no number format,
    // value type 0.
    if (grid_extensions && ext_base + i < b.grid_cell_extension_count) {
      e = record.Get<GridCellExtension>(b.grid_cell_extensions, ext_base + i);
    }
    // Cell formats are numbered from 1. CheckTableCells has refused 0 and numbers above the count,
    // so the index stays inside the formats.
    const auto stored = record.Get<CellFormatRecord>(b.cell_formats, g.cell_format - 1u);
    const auto extension =
        format_extensions ? record.Get<CellFormatExtension>(b.cell_format_extensions, g.cell_format - 1u)
                          : CellFormatExtension{};
    CellDescription d{};
    d.x = g.x;
    d.width = g.width;
    d.merge_flags = g.merge_flags & 7;
    d.value_type = e.value_type;
    UnpackCellFormatRecord(stored, format_extensions ? &extension : nullptr, &d.format);
    const PooledText text = TextOf(record.strings, g.string_id);
    const PooledText formula = TextOf(record.strings, e.formula_id);
    const PooledText number_format = TextOf(record.strings, e.number_format_id);
    if (formula.present) context.instance->layout_request_bits |= kRedrawFormulaCells;
    const uint32_t first = g.first;
    // The shift is the gap between the text placed so far and this cell: with largest 10, a first
    // of 14 gives 3 and a first of 11 gives 0.
    const int shift = first > piece->largest + 1 ? static_cast<int>(first - piece->largest - 1) : 0;
    // A cell that starts at or before the largest last position lies in text an earlier cell
    // already reached. After an outer cell 1 to 20, a nested cell starting at 5 gets 255 instead
    // of 1.
    const int depth = first <= piece->largest || (piece->options & read_option::kCellsDeep) != 0 ? 255 : 1;
    // A placeholder has the same first position as the cell after it, so position alone cannot
    // place it; it goes right behind the table's previous cell.
    int index = g.last < g.first ? previous + 1 : 0;
    const ErrorCode rc = InsertCellRecord(block, static_cast<int>(first) + offset, int{g.last} + offset, shift,
                                          handle, d, depth, true, text.get(), formula.get(), number_format.get(),
                                          &index);
    // Cells made before the failure stay in the block. The failing cell counts among those given
    // back: with 6 cells and a failure at i = 2, four are released.
    if (rc != kOk) {
      // The part counted every cell: give back those that were not made.
      for (uint32_t k = i; k < t.cells; ++k) (void)ReleaseTableRecord(handle, false);
      return rc;
    }
    previous = index;
    // A nested table ends before its outer cell does, so the maximum keeps the outer end: 20 stays
    // 20 after a nested cell ending at 8.
    piece->largest = std::max<uint32_t>(piece->largest, g.last);
  }
  return kOk;
}

}  // namespace

uint32_t MergeNestedTableRecords(const TableList& main, const TableList& nested, std::vector<uint8_t>* merged) {
  merged->clear();
  std::vector<TableAt> outer;
  std::vector<TableAt> inner;
  if (!WalkTables(main, &outer) || !WalkTables(nested, &inner)) return 0;
  uint32_t count = 0;
  const auto append = [&](const TableList& list, const TableAt& t) {
    merged->insert(merged->end(), list.tables + t.at, list.tables + t.at + TableBytes(t));
    ++count;
  };
  size_t j = 0;
  for (const TableAt& t : outer) {
    append(main, t);
    const uint32_t end = t.cells > 0 ? CellOf(main, t, t.cells - 1).last : 0;
    // j only moves forward, so nested tables are taken in their stored order. With main tables
    // ending at 20 and 50 and nested ones starting at 5, 30 and 60, the result is main, 5, main,
    // 30, 60.
    while (j < inner.size() && (inner[j].cells == 0 || CellOf(nested, inner[j], 0).first <= end)) {
      append(nested, inner[j++]);
    }
  }
  // A nested table that starts beyond every main table still has its place: after them.
  while (j < inner.size()) append(nested, inner[j++]);
  return count;
}

ErrorCode ApplyTableRecords(const NativeReadContext& context, CTextBlock* block, uint16_t offset,
                            const PieceRecordView& record, uint32_t options) {
  const PieceBlocks& b = record.blocks;
  const uint32_t length = record.text_length + ((options & read_option::kOneMoreCharacter) != 0 ? 1u : 0u);
  const auto list_at = [&record](uint32_t at, uint32_t count) {
    // An offset beyond the record gives 0 available bytes instead of a wrapped difference, and
    // WalkTables then fails on the first head.
    return TableList{record.data + at, at <= record.size ? record.size - at : 0, count};
  };
  TableList list{};
  std::vector<uint8_t> merged;
  if (b.head.flags & piece_flag::kTables) {
    list = list_at(b.table_records, b.table_count);
  } else {
    list = list_at(b.tables, b.head.tables);
    if ((b.head.flags & piece_flag::kNestedTables) != 0 && b.nested_table_count > 0) {
      const uint32_t n = MergeNestedTableRecords(list, list_at(b.nested_tables, b.nested_table_count), &merged);
      // A list that runs past its bytes makes the merge return 0, which cannot equal this sum
      // because at least one nested table is expected.
      if (n != list.count + b.nested_table_count) return kErrorReadMemory;
      // The list now points into merged, which is declared outside this branch so that it outlives
      // the list's use.
      list = TableList{merged.data(), merged.size(), n};
    }
  }
  if (list.count == 0) return kOk;
  std::vector<TableAt> tables;
  if (!WalkTables(list, &tables)) return kErrorReadMemory;
  std::vector<uint8_t> chosen;
  ErrorCode rc = ChooseTables(context, *block, offset, record, list, tables, length, &chosen);
  if (rc != kOk) return rc;
  PieceTables piece{&record, options};
  uint32_t ext_base = 0;
  size_t k = 0;
  for (const TableAt& t : tables) {
    // Tables left out still advance the base, because extensions are stored for their cells too:
    // if a first table of 4 cells is left out, the second still starts at extension 4.
    const uint32_t base = ext_base;
    ext_base += t.cells;
    if (t.cells == 0 || chosen[k++] == 0) continue;
    rc = MakeTable(context, block, offset, list, t, base, &piece);
    if (rc != kOk) return rc;
  }
  return kOk;
}

}  // namespace qd
