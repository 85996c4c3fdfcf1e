// The cell format messages: reading and setting the format, geometry and strings of one
// cell, a row, a column or a whole table, and reading and replacing a cell's text.
//
// Cells are addressed by row over all parts and column. A row of 0 means every row (until
// one is missing), a column of 0 every column. On reading, a field that differs between the
// addressed cells holds its mixed marker; on setting, a field holding its unchanged marker
// is left alone. The short record (42 bytes) is never touched past its end.
#include <cstring>
#include <new>
#include <vector>

#include "core/message_families.h"
#include "core/notifications.h"
#include "core/wide_text.h"
#include "edit/edit_positions.h"
#include "io/selection_text.h"
#include "layout/reformat_driver.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/cell_format.h"
#include "tables/cell_separators.h"
#include "tables/formula_bridge.h"
#include "tables/formula_links.h"
#include "tables/recalc_queue.h"
#include "tables/table_parts.h"
#include "tables/table_store.h"

namespace qd {
namespace {

// The record's size field picks its form. 42 bytes end before the frame line colours, value type
// and strings, so those fields may only be touched behind a long_form check. Both format handlers
// refuse any size other than these two before they look at the rest of the record.
constexpr int16_t kShortSize = 42;
constexpr int16_t kLongSize = 136;
// Serves both directions: "differs between cells" on reading and "leave alone" on setting. A
// record read from several cells can therefore be sent back without flattening their different
// colours. It is distinct from the special colours kColorAutomatic, kColorShowThrough and
// kColorNone, which are real values to store.
constexpr uint32_t kMixedColor = 0x80000000;
// Or-ed into a non-zero status from the formula calls before it is reported as an error code.
constexpr ErrorCode kModuleStatus = 0x740;

// A cell's place instead of a pointer to its record. The index counts from 1, so index 1 is
// cells[0], and 0 means "not found" and must be ruled out before record() is called. record()
// looks the element up anew each time, so a Cell outlives a reallocation of the array, which a
// kept CellRecord reference would not.
struct Cell {
  CTextBlock* block;
  int index;
  CellRecord& record() const { return block->cells[static_cast<uint32_t>(index - 1)]; }
};

// The addressed cells in rows and then columns, from the table's found part.
struct Addressing {
  CTextBlock* block;
  int16_t handle;
  int first_row, last_row;  // last_row 0: until a row is missing
  int first_column, last_column;
};

// Turns the 0 wildcards into loop bounds. The column count is known from the table record, but the
// rows are spread over the table's parts, so "every row" stays open-ended with last_row 0. Whether
// a given row or column exists is not checked here; ForEachCell then simply finds no cell.
bool ResolveTable(const CEditorInstance* instance, uint32_t table_id, int row, int column, Addressing* a) {
  a->block = FindTableById(instance, table_id, &a->handle);
  TableInfo info{};
  if (a->block == nullptr || !GetTableRecord(a->handle, &info)) return false;
  a->first_row = row != 0 ? row : 1;
  a->last_row = row != 0 ? row : 0;
  a->first_column = column != 0 ? column : 1;
  a->last_column = column != 0 ? column : info.columns;
  return true;
}

// Calls f(cell, row, column) for each addressed cell; false from f ends the walk.
template <typename F>
void ForEachCell(const Addressing& a, F f) {
  for (int row = a.first_row; a.last_row == 0 || row <= a.last_row; ++row) {
    bool row_found = false;
    for (int column = a.first_column; column <= a.last_column; ++column) {
      // The lookup takes both by address and may move them to another part of the table, so each
      // search starts again from the found part with fresh copies.
      CTextBlock* block = a.block;
      int16_t handle = a.handle;
      const int index = FindCellByRowColumn(&block, &handle, row, column);
      // A missing cell ends the whole walk, not just its row. With last_row 0 this is the normal
      // way out: in a table of 3 rows, the lookup of row 4 fails at its first column.
      if (index == 0) return;
      row_found = true;
      if (!f(Cell{block, index}, row, column)) return;
    }
    // Needed when the column loop does not run at all, as with a column count of 0. Without it an
    // open-ended walk would never stop.
    if (!row_found) return;
  }
}

// SysAllocString answers null for null, so a missing text is passed as an empty one. The receiver
// gets an empty BSTR it can tell from the null of a string it did not ask for.
BSTR CopyToBstr(const WCHAR* text) { return SysAllocString(text != nullptr ? text : u""); }

// Null and empty count as the same string, because CopyString stores an empty text as null.
bool SameString(const WCHAR* a, const WCHAR* b) {
  const bool a_empty = a == nullptr || a[0] == 0;
  const bool b_empty = b == nullptr || b[0] == 0;
  if (a_empty || b_empty) return a_empty == b_empty;
  return CompareWideText(a, b) == 0;
}

// The field as read so far, or its mixed marker when this cell differs.
template <typename T>
T Mixed(T so_far, T value, T mixed) {
  // A mixed field stays mixed: widths of 15, 20 and 15 give 15, then -1, then -1 again, since 15
  // does not equal -1.
  return so_far == value ? so_far : mixed;
}

WCHAR* CopyString(const WCHAR* text);

bool UsesA1Notation(const CEditorInstance* instance) {
  return (instance->behaviour_options2 & kSecondA1Notation) != 0;
}

// The number and the column count must describe the whole table, so the columns come from the
// first part that the numbering reports, not from the part holding the cell.
int32_t CellNumberOf(const Cell& cell, int32_t* columns) {
  CTextBlock* first_block = nullptr;
  int16_t first_handle = 0;
  const int32_t number = GetTableCellNumber(cell.block, cell.index, &first_block, &first_handle);
  TableInfo info{};
  (void)GetTableRecord(first_handle, &info);
  *columns = info.columns;
  return number;
}

// The stored formula in the host's notation; as stored when it cannot be converted.
BSTR FormulaForInterface(CEditorInstance* instance, const Cell& cell) {
  const WCHAR* stored = cell.record().formula;
  if (!UsesA1Notation(instance)) return CopyToBstr(stored);
  int32_t columns = 0;
  const int32_t number = CellNumberOf(cell, &columns);
  // The converted text is already a BSTR and passes to the caller as it is; FormulaForStore frees
  // the result of the same call with SysFreeString.
  WCHAR* converted = CallConvertFormula(instance, stored, number, columns, kConvertToInterface, nullptr);
  return converted != nullptr ? converted : CopyToBstr(stored);
}

// The host's formula in the stored notation (new[]); a missing module keeps it as given.
WCHAR* FormulaForStore(CEditorInstance* instance, const Cell& cell, const WCHAR* given, ErrorCode* error) {
  if (!UsesA1Notation(instance)) return CopyString(given);
  int32_t columns = 0;
  const int32_t number = CellNumberOf(cell, &columns);
  uint16_t status = 0;
  WCHAR* converted = CallConvertFormula(instance, given, number, columns, kConvertToStored, &status);
  // A failed conversion is recorded but does not stop the caller. The formula is still stored, as
  // converted or as given, and the message can answer TRUE while an error is reported.
  if (status != 0) *error = static_cast<ErrorCode>(status | kModuleStatus);
  if (converted == nullptr) return CopyString(given);
  // Cell records free their strings with delete[], so the BSTR has to be copied into a new[]
  // buffer before it is released.
  WCHAR* copy = CopyString(converted);
  SysFreeString(converted);
  return copy;
}

LRESULT GetCellFormatParams(WPARAM wparam, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  auto* p = reinterpret_cast<QDCELLFORMATPARAMS*>(lparam);
  if (p == nullptr || (p->size != kShortSize && p->size != kLongSize)) {
    *error = QDERR_BAD_CELLFORMAT_SIZE;
    return 0;
  }
  const bool long_form = p->size == kLongSize;
  Addressing a{};
  if (!ResolveTable(instance, static_cast<uint32_t>(wparam), p->row, p->column, &a)) {
    *error = QDERR_CELLFORMAT_NO_TABLE;
    return 0;
  }
  // The cell's string and formula are only returned for one exactly addressed cell; the number
  // format can be asked for over any range.
  const bool single = p->row != 0 && p->column != 0;
  // These markers are what the caller sees if the walk finds no cell.
  p->x = p->width = -1;
  for (int i = 0; i < 4; ++i) p->borders[i] = p->margins[i] = -1;
  p->background = kMixedColor;
  p->vertical_alignment = 255;
  p->reserved = 0;
  if (long_form) {
    p->reserved_long = 0;
    for (int i = 0; i < 4; ++i) p->border_colors[i] = kMixedColor;
    std::memset(p->reserved2, 0, sizeof(p->reserved2));
    // The pointers are overwritten without being freed, so strings from an earlier read must be
    // released by the caller before the record is used again.
    p->cell_string = p->formula = p->number_format = nullptr;
    p->value_type = 255;
    p->formula_error = p->number_format_error = 0;
    std::memset(p->reserved3, 0, sizeof(p->reserved3));
  }
  // Input from the caller, and so not reset above: 1 asks for the cell string, 2 for the formula,
  // 4 for the number format. The short record has no such field and asks for nothing.
  const int16_t flags = long_form ? p->string_flags : 0;
  // Borrowed from the first cell's record and not to be freed. Later cells are compared with this
  // pointer, because the returned copy may already have been blanked.
  const WCHAR* first_number_format = nullptr;
  bool read = false;
  ForEachCell(a, [&](const Cell& cell, int, int) {
    const CellRecord& c = cell.record();
    const CellRecord* cells = cell.block->cells.data();
    const int count = cell.block->cell_count();
    TableInfo info{};
    (void)GetTableRecord(c.table_handle, &info);
    // Zero-filled so that a failed lookup gives zeros instead of undefined values.
    CellFormat f{};
    (void)GetCellFormat(c.format_id, &f);
    const int32_t x = GetCellOffsetInParent(cells, cell.index);
    const int32_t width = GetOwnColumnWidth(cells, cell.index, info.columns, count);
    // The first cell must overwrite the markers instead of going through Mixed: comparing -1 with
    // a real width of 15 would leave the field at -1 for good.
    if (!read) {
      p->x = x;
      p->width = width;
      std::memcpy(p->borders, f.borders, sizeof(f.borders));
      std::memcpy(p->margins, f.margins, sizeof(f.margins));
      p->background = f.background;
      p->vertical_alignment = f.vertical_alignment;
      p->row_options = f.row_options;
      p->minimum_height = f.minimum_height;
      if (long_form) {
        std::memcpy(p->border_colors, f.border_colors, sizeof(f.border_colors));
        p->value_type = c.value_type;
        first_number_format = c.number_format;
        if ((flags & 4) != 0) p->number_format = CopyToBstr(c.number_format);
        if (single && (flags & 1) != 0 && c.cell_string != nullptr) p->cell_string = CopyToBstr(c.cell_string);
        if (single && (flags & 2) != 0 && c.formula != nullptr) p->formula = FormulaForInterface(instance, cell);
      }
      read = true;
      return true;
    }
    p->x = Mixed(p->x, x, -1);
    p->width = Mixed(p->width, width, -1);
    for (int i = 0; i < 4; ++i) {
      p->borders[i] = Mixed(p->borders[i], f.borders[i], int16_t{-1});
      p->margins[i] = Mixed(p->margins[i], f.margins[i], int16_t{-1});
    }
    p->background = Mixed(p->background, f.background, kMixedColor);
    p->vertical_alignment = Mixed(p->vertical_alignment, f.vertical_alignment, uint8_t{255});
    if (long_form) {
      for (int i = 0; i < 4; ++i) p->border_colors[i] = Mixed(p->border_colors[i], f.border_colors[i], kMixedColor);
      p->value_type = Mixed(p->value_type, c.value_type, uint8_t{255});
      // An empty string is the mixed marker of the number format. Formats "0.00", "0" and "0.00"
      // give a copy of the first, which the second cell replaces with an empty BSTR; the length
      // test then keeps later cells from replacing it again.
      if ((flags & 4) != 0 && !SameString(first_number_format, c.number_format) && p->number_format != nullptr &&
          p->number_format[0] != 0) {
        SysFreeString(p->number_format);
        p->number_format = CopyToBstr(nullptr);
      }
    }
    return true;
  });
  // FALSE without an error means that the table exists but no cell was found at the given row and
  // column.
  return read ? TRUE : FALSE;
}

// An empty text becomes null, which is how a record holds "no string" and how an empty string in a
// set request removes one. Otherwise the result is a new[] buffer, terminator included, owned by
// the caller.
WCHAR* CopyString(const WCHAR* text) {
  if (text == nullptr || text[0] == 0) return nullptr;
  const size_t n = static_cast<size_t>(GetWideTextLength(text));
  auto* copy = new (std::nothrow) WCHAR[n + 1];
  if (copy != nullptr) std::memcpy(copy, text, sizeof(WCHAR) * (n + 1));
  return copy;
}

// Moves the records after the cell up to the end of its row (nested cells included) by d.
void MoveRestOfRow(CellRecord* cells, int index, int column, int columns, int count, int32_t d, bool from_cell) {
  // From column 2 of 5 this steps 3 cells on, to the row's last one, and then adds the cells
  // nested in it. If no such cell is found, the move runs to the end of the block's cells.
  const int row_last = NextCellOfTable(cells, index, columns - column, count);
  const int last = row_last != 0 ? row_last + CountNestedCells(cells, row_last, count) : count;
  for (int i = from_cell ? index : index + 1; i <= last; ++i) cells[i - 1].x += d;
}

// Starts from the cell's own format, passed by value, so every field left at its marker keeps that
// cell's value even when many different cells are set at once.
CellFormat ApplyFormatFields(const QDCELLFORMATPARAMS& p, bool long_form, CellFormat f) {
  for (int i = 0; i < 4; ++i) {
    if (p.borders[i] != -1) f.borders[i] = p.borders[i];
    if (p.margins[i] != -1) f.margins[i] = p.margins[i];
  }
  if (p.background != kMixedColor) f.background = p.background;
  if (p.vertical_alignment != 255) f.vertical_alignment = p.vertical_alignment;
  // The row options are two independent pairs, and a pair with neither bit set is left alone.
  // Stored 5 (may break, no header) with a request of 2 (keep together) gives 5 & ~3 = 4, then 4 |
  // 2 = 6, so the header choice survives.
  if ((p.row_options & (kRowMayBreak | kRowKeepTogether)) != 0) {
    f.row_options = static_cast<uint8_t>((f.row_options & ~(kRowMayBreak | kRowKeepTogether)) |
                                         (p.row_options & (kRowMayBreak | kRowKeepTogether)));
  }
  if ((p.row_options & (kRowNoHeader | kRowHeader)) != 0) {
    f.row_options = static_cast<uint8_t>((f.row_options & ~(kRowNoHeader | kRowHeader)) |
                                         (p.row_options & (kRowNoHeader | kRowHeader)));
  }
  // 0 is a real value here, automatic height, so only -1 can mean unchanged.
  if (p.minimum_height != -1) f.minimum_height = p.minimum_height;
  if (long_form) {
    for (int i = 0; i < 4; ++i) {
      if (p.border_colors[i] != kMixedColor) f.border_colors[i] = p.border_colors[i];
    }
  }
  return f;
}

LRESULT SetCellFormatParams(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  auto* p = reinterpret_cast<QDCELLFORMATPARAMS*>(lparam);
  if (p == nullptr || (p->size != kShortSize && p->size != kLongSize)) {
    *error = QDERR_BAD_CELLFORMAT_SIZE_SET;
    return 0;
  }
  const bool long_form = p->size == kLongSize;
  // Both strings are validated before any cell is touched, so a bad formula or number format
  // leaves the table as it was.
  if (long_form) {
    int32_t position = 0;
    if (p->formula != nullptr && p->formula[0] != 0) {
      const uint32_t rc = CallValidateFormula(instance, p->formula, UsesA1Notation(instance) ? 0 : 1, &position);
      if (rc != 0) {
        // Reported counting from 1: a mistake at the first character gives 1, distinct from the 0
        // that a read puts in this field.
        p->formula_error = static_cast<uint16_t>(position + 1);
        *error = static_cast<ErrorCode>(rc | kModuleStatus);
        return 0;
      }
    }
    if (p->number_format != nullptr && p->number_format[0] != 0) {
      const uint32_t rc = CallValidateNumberFormat(instance, p->number_format, &position);
      if (rc != 0) {
        p->number_format_error = static_cast<uint16_t>(position + 1);
        *error = static_cast<ErrorCode>(rc | kModuleStatus);
        return 0;
      }
    }
  }
  Addressing a{};
  if (!ResolveTable(instance, static_cast<uint32_t>(wparam), p->row, p->column, &a)) {
    *error = QDERR_SETCELLFORMAT_NO_TABLE;
    return 0;
  }
  const bool single = p->row != 0 && p->column != 0;
  const bool one_column = p->column != 0;
  bool changed = false;
  bool relink = false;
  Cell first{nullptr, 0};
  Cell last{nullptr, 0};
  ForEachCell(a, [&](const Cell& cell, int, int column) {
    CellRecord* cells = cell.block->cells.data();
    const int count = cell.block->cell_count();
    TableInfo info{};
    (void)GetTableRecord(cells[cell.index - 1].table_handle, &info);
    // A new x is only taken for one column, since a whole row cannot start at one place. The left
    // neighbour absorbs the move: for a cell going from 2000 to 2300, d is 300, the cell before it
    // grows by 300, and this cell and the rest of its row shift by 300.
    if (p->x != -1 && one_column) {
      const int32_t d = p->x - GetCellOffsetInParent(cells, cell.index);
      if (column > 1) {
        const int before = PrevCellOfTable(cells, cell.index, 1);
        if (before != 0) cells[before - 1].width += d;
      }
      MoveRestOfRow(cells, cell.index, column, info.columns, count, d, true);
    }
    if (p->width != -1) {
      // Applied as a difference, so cells further right keep their own widths and only move.
      // Setting three columns of 1000 to 1200 in turn moves the second by 200 and the third by 200
      // twice, 400 in all.
      const int32_t d = p->width - GetOwnColumnWidth(cells, cell.index, info.columns, count);
      CellRecord& c = cells[cell.index - 1];
      c.width += d;
      // A cell covered from the left belongs to a merged cell that starts further left in its row,
      // so the owner's width has to grow by the same amount. The index test keeps a cell that is
      // its own owner from growing twice.
      if ((c.merge_flags & kCoveredFromLeft) != 0 && (c.merge_flags & kCoveredFromAbove) == 0) {
        int origin_column = column;
        const int owner = FindMergeOriginCell(cells, cell.index, info.columns, &origin_column, nullptr);
        if (owner != cell.index) cells[owner - 1].width += d;
      }
      if (column < info.columns) MoveRestOfRow(cells, cell.index, column, info.columns, count, d, false);
    }
    CellRecord& c = cells[cell.index - 1];
    // Zero-filled because formats are compared byte for byte in their store.
    CellFormat old_format{};
    (void)GetCellFormat(c.format_id, &old_format);
    const CellFormat new_format = ApplyFormatFields(*p, long_form, old_format);
    const uint32_t interned = InternCellFormat(&new_format);
    // An id fits in 16 bits; anything larger carries an error code in its upper half. The walk
    // stops there, and cells already set keep their new format.
    if (interned > 0xFFFF) {
      *error = static_cast<ErrorCode>(interned >> 16);
      return false;
    }
    (void)ReleaseCellFormat(c.format_id);
    // The new format is interned before the old one is released, so the record has a valid id to
    // keep if interning fails.
    c.format_id = static_cast<int16_t>(interned);
    if (long_form) {
      // Only a real change of type goes on to the decimal separators; running the swap on a cell
      // that already has the type would alter its text for nothing.
      if (p->value_type != 255 && p->value_type != c.value_type) {
        c.value_type = p->value_type;
        (void)SwapDecimalSeparators(instance, cell.block, cell.index);
        relink = true;
      }
      // For the strings the pointer alone decides: null leaves the stored one, an empty string
      // removes it. string_flags is not consulted on setting.
      if (p->number_format != nullptr) {
        delete[] cells[cell.index - 1].number_format;
        cells[cell.index - 1].number_format = CopyString(p->number_format);
        if (p->number_format[0] != 0) QueueCellAtLevel(instance, cell.block, cell.index, 1);
        relink = true;
      }
      if (single && p->cell_string != nullptr) {
        delete[] cells[cell.index - 1].cell_string;
        cells[cell.index - 1].cell_string = CopyString(p->cell_string);
      }
      // Taken for a single cell only, as the conversion depends on that cell's number in the
      // table.
      if (single && p->formula != nullptr) {
        WCHAR* stored = FormulaForStore(instance, cell, p->formula, error);
        CellRecord& target = cell.record();
        // Worked out before the old formula is freed, while both states are still known. A cell
        // that loses its formula is queued at level 0, a cell given a number format at level 1.
        const bool removed = target.formula != nullptr && stored == nullptr;
        delete[] target.formula;
        target.formula = stored;
        if (removed) QueueCellAtLevel(instance, cell.block, cell.index, 0);
        relink = true;
      }
    }
    if (first.block == nullptr) first = cell;
    last = cell;
    // Set for every cell reached, even if its values were already the requested ones.
    changed = true;
    return true;
  });
  if (!changed) return FALSE;
  if (relink) {
    // Records count characters from 1, while the range starts from 0: cells covering characters 11
    // to 20 give 10 to 20. The links are rebuilt once for the whole range after the walk, not once
    // per cell.
    SelectionRange linked{first.block, last.block, static_cast<uint16_t>(first.record().first - 1),
                          static_cast<uint16_t>(last.record().last), 0, 0};
    RebuildFormulaLinks(instance, &linked, true, nullptr);
  }
  // Naming a header option in the request is enough to lay out the whole document again, whether
  // or not a cell's option changed. Other changes only need the span from the first to the last
  // cell reached.
  if ((p->row_options & (kRowNoHeader | kRowHeader)) != 0) {
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatAll);
  } else {
    const int32_t range[2] = {PositionInDocument(instance, first.block, first.record().first - 1),
                              PositionInDocument(instance, last.block, last.record().last)};
    (void)ReformatAndDisplay(window, nullptr, range, instance, kReformatRange);
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return TRUE;
}

// The cell of a table id, row and column; errors for a missing table or cell.
bool FindAddressedCell(const CEditorInstance* instance, WPARAM wparam, int row, int column, Cell* cell,
                       ErrorCode* error, ErrorCode no_table, ErrorCode no_cell) {
  int16_t handle = 0;
  CTextBlock* block = FindTableById(instance, static_cast<uint32_t>(wparam), &handle);
  if (block == nullptr) {
    *error = no_table;
    return false;
  }
  // The lookup may move block and handle to another part of the table, so the Cell is built from
  // the block it leaves behind, not from the one found by id.
  const int index = FindCellByRowColumn(&block, &handle, row, column);
  if (index == 0) {
    *error = no_cell;
    return false;
  }
  *cell = Cell{block, index};
  return true;
}

LRESULT GetCellRange(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance, ErrorCode* error) {
  auto* values = reinterpret_cast<int32_t*>(lparam);
  if (values == nullptr) return 0;
  // Cleared before the lookup, so a failed request leaves an empty range in the caller's array.
  values[2] = values[3] = 0;
  Cell cell{nullptr, 0};
  if (!FindAddressedCell(instance, wparam, values[0] & 0xFFFF, values[1] & 0xFFFF, &cell, error,
                         QDERR_CELLRANGE_NO_TABLE, QDERR_CELLRANGE_NO_CELL)) {
    return 0;
  }
  const int32_t start = GetBlockStartPos(instance, cell.block);
  values[2] = start + cell.record().first;
  // Leaves out the cell's last character, as reading and replacing the text do. With the block at
  // 100 and a cell from 11 to 20, the range is 111 to 119.
  values[3] = start + cell.record().last - 1;
  return TRUE;
}

LRESULT GetCellText(WPARAM wparam, LPARAM lparam, const CEditorInstance* instance, ErrorCode* error) {
  int16_t handle = 0;
  // A missing table answers 0 quietly, while a missing cell is an error; this first lookup makes
  // the difference. The lookup below therefore never gets to use its no_table code.
  if (FindTableById(instance, static_cast<uint32_t>(wparam), &handle) == nullptr) return 0;
  Cell cell{nullptr, 0};
  // Both addresses travel in one parameter: the row in the low 16 bits, the column in the next 16.
  const auto row = static_cast<int>(lparam & 0xFFFF);
  const auto column = static_cast<int>((lparam >> 16) & 0xFFFF);
  if (!FindAddressedCell(instance, wparam, row, column, &cell, error, QDERR_CELLTEXT_NO_CELL,
                         QDERR_CELLTEXT_NO_CELL)) {
    return 0;
  }
  std::vector<uint8_t> text;
  const CellRecord& c = cell.record();
  const ErrorCode rc = ConvertBlockTextToPlain(cell.block, c.first, static_cast<uint32_t>(c.last - 1), 8, &text);
  if (rc != kOk) {
    *error = rc;
    return 0;
  }
  // Fixed memory has a handle that is also its address, so it can be filled without locking. The
  // block passes to the sender of the message, and nothing here frees it.
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, text.size());
  if (block == nullptr) return 0;
  std::memcpy(static_cast<void*>(block), text.data(), text.size());
  return reinterpret_cast<LRESULT>(block);
}

LRESULT SetCellText(HWND window, WPARAM wparam, LPARAM lparam, CEditorInstance* instance, ErrorCode* error) {
  const auto* record = reinterpret_cast<const QDCELLTEXT*>(lparam);
  if (record == nullptr) return 0;
  Cell cell{nullptr, 0};
  if (!FindAddressedCell(instance, wparam, record->row, record->column, &cell, error, QDERR_SETCELLTEXT_NO_TABLE,
                         QDERR_SETCELLTEXT_NO_CELL)) {
    return 0;
  }
  // Breaks arrive as CR LF; the store keeps paragraph marks.
  std::vector<WCHAR> text;
  // A CR before an LF is dropped and a lone CR becomes an LF, so "a", CR, LF, "b", CR, "c" is
  // stored as five characters. Looking at t[1] reaches the terminator at most. A null text counts
  // as empty and just clears the cell.
  for (const WCHAR* t = record->text; t != nullptr && *t != 0; ++t) {
    if (*t == 13 && t[1] == 10) continue;
    text.push_back(*t == 13 ? WCHAR{10} : *t);
  }
  // Copied out first, because both edits below are placed by the cell's extent before the
  // deletion.
  const int first = cell.record().first;
  const int last = cell.record().last;
  ErrorCode rc = kOk;
  // The negative count deletes backwards from just before the cell's last character, which stays
  // in place. For a cell from 11 to 20, 9 characters go, from position 19 back to 10, and the new
  // text is inserted at 10. A cell with only its last character has nothing to delete.
  if (last > first) rc = InsertDeleteText(instance, cell.block, last - 1, first - last, nullptr, true, 0);
  if (rc == kOk && !text.empty()) {
    rc = InsertDeleteText(instance, cell.block, first - 1, static_cast<int>(text.size()), text.data(), true, 0);
  }
  if (rc != kOk) {
    *error = rc;
    return 0;
  }
  const int32_t start = PositionInDocument(instance, cell.block, first - 1);
  // The extra 1 takes in the cell's last character, which now follows the new text.
  const int32_t range[2] = {start, start + static_cast<int32_t>(text.size()) + 1};
  (void)ReformatAndDisplay(window, nullptr, range, instance, kReformatRange);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return TRUE;
}

}  // namespace

// The handlers only record an error; it is reported here, once, after the work is done. An
// ErrorException thrown by a handler ends up in the same place, and the answer then stays 0
// because its assignment never took place. An error does not imply an answer of 0: a set request
// can succeed for some cells and still report one.
LRESULT HandleCellFormatMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  ErrorCode error = kOk;
  LRESULT answer = 0;
  try {
    switch (message) {
      case QDM_GETCELLFORMAT: answer = GetCellFormatParams(wparam, lparam, instance, &error); break;
      case QDM_SETCELLFORMAT: answer = SetCellFormatParams(window, wparam, lparam, instance, &error); break;
      case QDM_GETCELLRANGE: answer = GetCellRange(wparam, lparam, instance, &error); break;
      case QDM_GETCELLTEXT: answer = GetCellText(wparam, lparam, instance, &error); break;
      case QDM_SETCELLTEXT: answer = SetCellText(window, wparam, lparam, instance, &error); break;
      default: break;
    }
  } catch (const ErrorException& e) {
    error = e.code;
  }
  if (error != kOk) ReportError(window, error);
  return answer;
}

}  // namespace qd
