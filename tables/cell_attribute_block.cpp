/*
 * Carries cell formats between the selected cells and a movable global memory block, which holds a
 * header followed by one CellFormat per cell in selection order. Building and applying each
 * collect the selection afresh and match formats to cells by place alone, so the selection must
 * stay the same in between. The attribute and border functions build such a block and walk its
 * formats, either to sum them up or to change them. Changes made in a block reach the document
 * only when the block is applied. A block that is returned belongs to the caller.
 */
#include "tables/cell_attribute_block.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "core/wide_text.h"
#include "edit/selection.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "store/text_block.h"
#include "tables/cell_array.h"
#include "tables/cell_format.h"
#include "tables/cell_separators.h"
#include "tables/formula_links.h"
#include "tables/recalc_queue.h"
#include "tables/table_attribute_record.h"
#include "tables/table_parts.h"
#include "tables/table_queries.h"
#include "tables/table_store.h"
#include "tables/table_structure.h"

namespace qd {
namespace {

// Stands for differing colors when attributes are read, and for leaving the color alone when they
// are set.
constexpr uint32_t kMixedColor = 0x80000000;

// Keeps the block and the 1-based index instead of a pointer, so record() looks the cell up in the
// array each time.
struct CellRef {
  CTextBlock* block;
  int index;
  CellRecord& record() const { return block->cells[static_cast<uint32_t>(index - 1)]; }
};

// The selected cells in selection order and the rectangle's column count; false unless both
// ends of the selection lie in cells.
bool CollectSelectedCells(const CEditorInstance* instance, std::vector<CellRef>* out, int* columns) {
  SelectionRange range{};
  if (!GetSelectionTableCells(instance, &range, nullptr)) return false;
  SelectionIterator it{};
  CTextBlock* block = nullptr;
  uint16_t from = 0;
  uint16_t to = 0;
  while (NextSelectionPiece(instance, &block, &from, &to, kSelectionWalkCells, &it) != 0 || block != nullptr) {
    if (block == nullptr) break;
    const CellRecord* cells = block->cells.data();
    const int count = block->cell_count();
    int first = 0;
    int last = 0;
    // An empty piece is a bare caret and stands for the one cell it is in.
    if (from == to) {
      first = last = FindCellAtPos(from, cells, count);
    } else {
      const uint32_t found = FindCellsInRange(cells, from + 1, to, count);
      first = static_cast<int>(found & 0xFFFF);
      last = static_cast<int>(found >> 16);
    }
    // Goes from cell to cell of one table, because the records of nested cells may stand in
    // between.
    for (int i = first; i != 0 && i <= last; i = NextCellOfTable(cells, i, 1, count)) out->push_back({block, i});
    if (it.last != 0) break;
  }
  if (out->empty()) return false;
  // Only a selection from one cell to another has a rectangle of its own; otherwise the width of
  // the whole table part is taken.
  const bool cell_selection = instance->caret.cell != 0 && instance->anchor.cell != 0 &&
                              (instance->caret.cell != instance->anchor.cell ||
                               instance->caret.block != instance->anchor.block);
  // Corners in columns 2 and 4 make 3 columns. The clamp keeps the count between 1 and the number
  // of cells, so a single cell in a table of 3 columns gives 1.
  CellPosition a{};
  CellPosition b{};
  (void)GetCellPosition(out->front().block, out->front().index, &a);
  (void)GetCellPosition(out->back().block, out->back().index, &b);
  *columns = cell_selection ? std::abs(b.column - a.column) + 1 : a.columns;
  *columns = std::clamp(*columns, 1, static_cast<int>(out->size()));
  return true;
}

WCHAR* ToBstr(const WCHAR* text) { return text != nullptr ? SysAllocString(text) : nullptr; }

// Null and empty text count as the same.
bool SameText(const WCHAR* a, const WCHAR* b) {
  if (a == nullptr || *a == 0) return b == nullptr || *b == 0;
  return b != nullptr && WideTextEquals(a, b);
}

CellFormat* Formats(uint8_t* bytes) { return reinterpret_cast<CellFormat*>(bytes + sizeof(CellAttrBlockHeader)); }

// Calls f(format, row, column) for every format of the block (rows and columns 1-based).
template <typename F>
bool ForEachFormat(HGLOBAL block, F f) {
  // The callback also receives the block's row and column counts, which tell it where the outer
  // edges are.
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  if (bytes == nullptr) return false;
  CellAttrBlockHeader header{};
  std::memcpy(&header, bytes, sizeof(header));
  for (int r = 0; r < header.rows; ++r) {
    for (int c = 0; c < header.columns; ++c) {
      CellFormat format{};
      // Formats lie row by row: in a block of 4 columns, row 2, column 3 is at index 6. Each is
      // copied out, passed to f and copied back, so whatever f changes stays in the block.
      uint8_t* at = bytes + sizeof(header) + sizeof(CellFormat) * static_cast<size_t>(r * header.columns + c);
      std::memcpy(&format, at, sizeof(format));
      f(format, r + 1, c + 1, header.rows, header.columns);
      std::memcpy(at, &format, sizeof(format));
    }
  }
  GlobalUnlock(block);
  return true;
}

}  // namespace

// Null without an error written means that the selection is not in cells; null with an error means
// that memory could not be had. In record, string_flags is input and the other fields are filled
// in.
HGLOBAL BuildCellAttrBlock(CEditorInstance* instance, CellAttrRecord* record, int16_t* table, ErrorCode* error) {
  std::vector<CellRef> cells;
  int columns = 1;
  if (!CollectSelectedCells(instance, &cells, &columns)) return nullptr;
  const size_t size = sizeof(CellAttrBlockHeader) + sizeof(CellFormat) * cells.size();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (block == nullptr) {
    *error = kAttrBlockMemory;
    return nullptr;
  }
  auto* bytes = static_cast<uint8_t*>(GlobalLock(block));
  if (bytes == nullptr) {
    GlobalFree(block);
    *error = kAttrBlockLock;
    return nullptr;
  }
  // Starts at the largest value the header's 16-bit field holds, and the tightest cell decides in
  // the end.
  int32_t spare = 32767;
  for (size_t i = 0; i < cells.size(); ++i) {
    const CellRecord& c = cells[i].record();
    CellFormat format{};
    (void)GetCellFormat(c.format_id, &format);
    std::memcpy(&Formats(bytes)[i], &format, sizeof(format));
    const int32_t content = GetCellContentWidth(instance, cells[i].block, cells[i].index, true);
    // The cell's own borders and margins are taken out of the content width, so spare is the room
    // a frame may use. Width 2000, content 1500 and a frame of 200 leave 700.
    spare = std::min(spare, c.width - (content - HorizontalFrame(format)));
  }
  // The rows follow from the cell count: 6 cells in 3 columns give 2 rows.
  const CellAttrBlockHeader header{kCellAttrBlockVersion,
                                   static_cast<uint16_t>(std::max<size_t>(1, cells.size() / static_cast<size_t>(columns))),
                                   static_cast<uint16_t>(columns), static_cast<int16_t>(spare)};
  std::memcpy(bytes, &header, sizeof(header));
  GlobalUnlock(block);
  if (table != nullptr) *table = cells.front().record().table_handle;
  if (record != nullptr) {
    const CellRecord& first = cells.front().record();
    uint8_t value_type = first.value_type;
    const WCHAR* number_format = first.number_format;
    for (const CellRef& ref : cells) {
      // A value type of 255 marks cells that differ; likewise the number format pointer is dropped
      // once two formats differ.
      if (ref.record().value_type != value_type) value_type = 255;
      if (!SameText(ref.record().number_format, number_format)) number_format = nullptr;
    }
    record->value_type = value_type;
    record->a1_notation = 0;
    record->cell_number = 0;
    record->columns = 0;
    // Cell number and column count have a meaning for a single cell only and stay 0 otherwise.
    if (cells.size() == 1) {
      CTextBlock* first_block = nullptr;
      int16_t first_handle = 0;
      record->cell_number = GetTableCellNumber(cells[0].block, cells[0].index, &first_block, &first_handle);
      TableInfo info{};
      if (GetTableRecord(first.table_handle, &info)) record->columns = static_cast<int16_t>(info.columns);
    }
    // Bit 2 asks for the formula, given for a single cell only, and bit 4 for the number format.
    // Both are BSTRs to be freed with SysFreeString.
    record->formula = (record->string_flags & 2) != 0 && cells.size() == 1 ? ToBstr(first.formula) : nullptr;
    record->number_format = (record->string_flags & 4) != 0 ? ToBstr(number_format != nullptr ? number_format : u"")
                                                            : nullptr;
  }
  return block;
}

// Reckoned from the header, since GlobalSize may report more than was asked for. A block that
// cannot be locked gives 0.
size_t GetCellAttrBlockSize(HGLOBAL block) {
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  if (bytes == nullptr) return 0;
  CellAttrBlockHeader header{};
  std::memcpy(&header, bytes, sizeof(header));
  GlobalUnlock(block);
  return sizeof(header) + sizeof(CellFormat) * static_cast<size_t>(header.rows) * header.columns;
}

// The low word is 0 when nothing was applied, 1 when no difference was noted, 2 for a changed
// format or number format, 3 when the header row option changed, and 4 when a value type change
// was noted first. 3 replaces the others, while 2 and 4 do not replace each other. A nonzero high
// word is an error code.
uint32_t ApplyCellAttrBlock(CEditorInstance* instance, HGLOBAL block, const CellAttrRecord* record, int16_t* table) {
  std::vector<CellRef> cells;
  int columns = 1;
  if (block == nullptr || !CollectSelectedCells(instance, &cells, &columns)) return 0;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(block));
  if (bytes == nullptr) return uint32_t{kAttrApplyLock} << 16;
  CellAttrBlockHeader header{};
  std::memcpy(&header, bytes, sizeof(header));
  // The shorter side decides: a block of 6 formats on 4 selected cells changes 4.
  const size_t n = std::min(cells.size(), static_cast<size_t>(header.rows) * header.columns);
  std::vector<CellFormat> formats(n);
  // Copied out so that the block can be unlocked before the cells are worked on.
  std::memcpy(formats.data(), bytes + sizeof(header), sizeof(CellFormat) * n);
  GlobalUnlock(block);
  // Nothing changes unless every cell's content fits with its new format.
  for (size_t i = 0; i < n; ++i) {
    // A loop of its own, run before the first change: one cell that needs 1800 but is 1700 wide
    // rejects the whole block.
    const int32_t needed = GetCellContentWidthWith(instance, cells[i].block, cells[i].index, &formats[i], true);
    if (needed <= 0 || needed > cells[i].record().width) return 0;
  }
  uint32_t result = 1;
  bool relink = false;
  for (size_t i = 0; i < n; ++i) {
    CellRecord& c = cells[i].record();
    CellFormat old{};
    (void)GetCellFormat(c.format_id, &old);
    // The new reference is taken before the old one is released, so a format that stays the same
    // does not lose its last reference in between.
    const uint32_t interned = InternCellFormat(&formats[i]);
    if (interned > 0xFFFF) return (interned & 0xFFFF0000u) | result;
    const auto id = static_cast<int16_t>(interned);
    if (id != c.format_id && result == 1) result = 2;
    (void)ReleaseCellFormat(c.format_id);
    c.format_id = id;
    // Nested cells keep an x that includes the outer cell's left border and margin, so they move
    // by the change in both: from 15 + 70 to 30 + 100 is a shift of 45.
    const int32_t dx = (formats[i].borders[kLeft] + formats[i].margins[kLeft]) - (old.borders[kLeft] + old.margins[kLeft]);
    if (dx != 0) (void)ShiftNestedCellsX(cells[i].block->cells.data(), cells[i].index, cells[i].block->cell_count(), dx);
    if (((formats[i].row_options ^ old.row_options) & kRowHeader) != 0) result = 3;
    if (record != nullptr) {
      CellRecord& cell = cells[i].record();
      // 255 means to leave each cell's value type as it is.
      if (record->value_type != 255 && record->value_type != cell.value_type) {
        cell.value_type = record->value_type;
        (void)SwapDecimalSeparators(instance, cells[i].block, cells[i].index);
        if (result < 2) result = 4;
        relink = true;
      }
      // Null leaves the number format alone, and an empty string removes it.
      if (record->number_format != nullptr && !SameText(record->number_format, cell.number_format)) {
        delete[] cell.number_format;
        cell.number_format = nullptr;
        if (*record->number_format != 0) {
          const size_t length = static_cast<size_t>(GetWideTextLength(record->number_format));
          cell.number_format = new WCHAR[length + 1];
          std::memcpy(cell.number_format, record->number_format, sizeof(WCHAR) * (length + 1));
          QueueCellAtLevel(instance, cells[i].block, cells[i].index, 1);
        }
        if (result < 2) result = 2;
        relink = true;
      }
    }
  }
  const int16_t handle = cells.front().record().table_handle;
  if (table != nullptr) *table = handle;
  if (relink) {
    // Links are rebuilt once for the whole table after the loop, not for each changed cell.
    SelectionRange range{};
    if (GetTableRange(cells.front().block, handle, &range)) RebuildFormulaLinks(instance, &range, true, nullptr);
  }
  if (result > 1) {
    // A table without a user id is reported by its public handle.
    const int16_t user_id = GetTableUserId(handle);
    QueueNotification(instance, QDN_TABLECHANGED, user_id != 0 ? static_cast<uint16_t>(user_id) : PublicHandle(handle),
                      1);
  }
  return result;
}

// The first format supplies the values, and each later one that differs turns its field into a
// mark for mixed: kMixedColor, 255 or -1. Once set, a mark is not taken back by the cells that
// follow.
bool GetTableAttributes(CEditorInstance* instance, TableAttributeRecord* a, ErrorCode* error) {
  CellAttrRecord record{};
  record.string_flags = static_cast<int16_t>(a->string_flags);
  HGLOBAL block = BuildCellAttrBlock(instance, &record, nullptr, error);
  if (block == nullptr) return false;
  bool first = true;
  (void)ForEachFormat(block, [&](CellFormat& f, int, int, int, int) {
    // A single cell can already be mixed, as frame width, margin and color each need four equal
    // sides to give one value.
    const bool frames_equal = f.borders[0] == f.borders[1] && f.borders[1] == f.borders[2] && f.borders[2] == f.borders[3];
    const bool margins_equal = f.margins[0] == f.margins[1] && f.margins[1] == f.margins[2] && f.margins[2] == f.margins[3];
    const bool colors_equal = f.border_colors[0] == f.border_colors[1] && f.border_colors[1] == f.border_colors[2] &&
                              f.border_colors[2] == f.border_colors[3];
    if (first) {
      a->background_color = f.background;
      a->vertical_alignment = f.vertical_alignment;
      a->minimum_height = f.minimum_height;
      a->frame_width = frames_equal ? f.borders[kLeft] : -1;
      a->cell_margin = margins_equal ? f.margins[kLeft] : -1;
      a->frame_color = colors_equal ? f.border_colors[kLeft] : kMixedColor;
      first = false;
      return;
    }
    if (f.background != a->background_color) a->background_color = kMixedColor;
    if (f.vertical_alignment != a->vertical_alignment) a->vertical_alignment = 255;
    if (f.minimum_height != a->minimum_height) a->minimum_height = -1;
    if (!frames_equal || f.borders[kLeft] != a->frame_width) a->frame_width = -1;
    if (!margins_equal || f.margins[kLeft] != a->cell_margin) a->cell_margin = -1;
    if (!colors_equal || f.border_colors[kLeft] != a->frame_color) a->frame_color = kMixedColor;
  });
  GlobalFree(block);
  a->value_type = record.value_type;
  a->number_format = record.number_format;  // the caller frees it
  // The formula is not handed on, so it is freed here.
  if (record.formula != nullptr) SysFreeString(record.formula);
  return true;
}

// Takes the marks that GetTableAttributes gives for mixed values as fields to leave alone, so
// attributes read and passed back unchanged keep the cells' differences. A frame width of 30 turns
// borders 15, 0, 15, 15 into 30, 0, 30, 30.
HGLOBAL ApplyTableAttributesToBlock(CEditorInstance* instance, const TableAttributeRecord* a, ErrorCode* error) {
  HGLOBAL block = BuildCellAttrBlock(instance, nullptr, nullptr, error);
  if (block == nullptr) return nullptr;
  (void)ForEachFormat(block, [&](CellFormat& f, int, int, int, int) {
    if (a->background_color != kMixedColor) f.background = a->background_color;
    if (a->vertical_alignment != 255) f.vertical_alignment = a->vertical_alignment;
    if (a->minimum_height != -1) f.minimum_height = a->minimum_height;
    for (int side = 0; side < 4; ++side) {
      if (a->frame_color != kMixedColor) f.border_colors[side] = a->frame_color;
      // A new width goes to the lines there are; missing ones stay missing.
      if (a->frame_width != -1 && f.borders[side] > 0) f.borders[side] = a->frame_width;
      if (a->cell_margin != -1) f.margins[side] = a->cell_margin;
    }
  });
  return block;
}

HGLOBAL SetBordersInBlock(CEditorInstance* instance, uint32_t bits, ErrorCode* error) {
  HGLOBAL block = BuildCellAttrBlock(instance, nullptr, nullptr, error);
  if (block == nullptr) return nullptr;
  constexpr int16_t kNewLine = 15;
  // Every line has two bits, one to make it present and the same one shifted to remove it. A line
  // already there keeps its width, neither bit leaves it alone, and with both set the removal wins
  // because it comes second.
  const auto apply = [bits](int16_t* line, uint32_t present) {
    if ((bits & present) != 0 && *line == 0) *line = kNewLine;
    if ((bits & (present << kFrameAbsentShift)) != 0) *line = 0;
  };
  (void)ForEachFormat(block, [&](CellFormat& f, int j, int k, int rows, int columns) {
    if (k == 1) apply(&f.borders[kLeft], kFrameLeft);
    if (j == 1) apply(&f.borders[kTop], kFrameTop);
    if (k == columns) apply(&f.borders[kRight], kFrameRight);
    if (j == rows) apply(&f.borders[kBottom], kFrameBottom);
    // A line between two columns is the right border of one cell and the left border of the next,
    // so both are set; rows do the same with bottom and top.
    if (k < columns) apply(&f.borders[kRight], kFrameInnerVertical);
    if (k > 1) apply(&f.borders[kLeft], kFrameInnerVertical);
    if (j < rows) apply(&f.borders[kBottom], kFrameInnerHorizontal);
    if (j > 1) apply(&f.borders[kTop], kFrameInnerHorizontal);
  });
  return block;
}

bool GetSelectionBorderBits(CEditorInstance* instance, uint32_t* bits, int16_t* table) {
  ErrorCode error = kOk;
  HGLOBAL block = BuildCellAttrBlock(instance, nullptr, table, &error);
  if (block == nullptr) return false;
  std::vector<CellFormat> formats;
  int rows = 0;
  int columns = 0;
  (void)ForEachFormat(block, [&](CellFormat& f, int, int, int r, int c) {
    // The formats are gathered first, because an inner line can only be judged with the
    // neighbouring cell at hand.
    formats.push_back(f);
    rows = r;
    columns = c;
  });
  GlobalFree(block);
  // Each line: seen present somewhere / seen absent somewhere.
  bool present[6] = {};
  bool absent[6] = {};
  const auto see = [&](int line, bool on) { (on ? present : absent)[line] = true; };
  const auto at = [&](int j, int k) -> const CellFormat& { return formats[static_cast<size_t>((j - 1) * columns + k - 1)]; };
  for (int j = 1; j <= rows; ++j) {
    for (int k = 1; k <= columns; ++k) {
      const CellFormat& f = at(j, k);
      if (k == 1) see(0, f.borders[kLeft] > 0);
      if (k == columns) see(1, f.borders[kRight] > 0);
      if (j == 1) see(2, f.borders[kTop] > 0);
      if (j == rows) see(3, f.borders[kBottom] > 0);
      // An inner line counts as present when either of the two cells that meet there draws it.
      if (k < columns) see(4, f.borders[kRight] > 0 || at(j, k + 1).borders[kLeft] > 0);
      if (j < rows) see(5, f.borders[kBottom] > 0 || at(j + 1, k).borders[kTop] > 0);
    }
  }
  static constexpr uint32_t kBits[6] = {kFrameLeft, kFrameRight, kFrameTop, kFrameBottom, kFrameInnerVertical,
                                        kFrameInnerHorizontal};
  *bits = 0;
  // A line gets a bit only when it is the same everywhere: if two top borders are present and a
  // third is absent, neither bit is set. A single column or row has no inner line and reports
  // neither bit for it.
  for (int line = 0; line < 6; ++line) {
    if (line == 4 && columns < 2) continue;
    if (line == 5 && rows < 2) continue;
    if (present[line] && !absent[line]) *bits |= kBits[line];
    if (absent[line] && !present[line]) *bits |= kBits[line] << kFrameAbsentShift;
  }
  return true;
}

}  // namespace qd
