/*
 * Turns a mouse press near a table cell's side border into a drag and the release into new column
 * edges. The hit test walks from the line's cell out through its enclosing cells, and a hit takes
 * a snapshot of the row's edges and the border's limits. Moves change only the snapshot's current
 * x and the inverted line on the screen; the table itself changes at the release, under an undo
 * record. One slot for the process holds the drag between press, moves and release, and the stored
 * window decides whose messages count. A press at the top of the first row selects a column
 * instead.
 */
#include "tables/column_resize.h"

#include <algorithm>
#include <memory>

#include "core/editor_instance.h"
#include "core/window_dc.h"
#include "core/notifications.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "fields/edit_permissions.h"
#include "format/section_geometry.h"
#include "layout/caret.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/cell_navigation.h"
#include "tables/table_parts.h"
#include "tables/table_queries.h"
#include "tables/table_store.h"
#include "undo/undo_record.h"

namespace qd {
namespace {

constexpr uint32_t kLineInTable = 0x1;
constexpr uint32_t kLineFirstOfCell = 0x10;
constexpr uint32_t kLineFirstRowOfTable = 0x400;
// This and the next two are in layout twips; at 96 dpi and 100% zoom a pixel is 15 twips, so the
// zone is 5 pixels high and a border is caught within 3.
constexpr int32_t kSelectionZone = 75;
constexpr int32_t kBorderReach = 45;
// Text width a drag leaves to a column it narrows, on top of the column's margins and borders.
constexpr int32_t kNarrowestText = 200;

// The one drag of the process, from the press on a border to the release.
std::unique_ptr<ColumnResizeDrag>& DragSlot() {
  static std::unique_ptr<ColumnResizeDrag> slot;
  return slot;
}

// A mouse message's client point in layout twips, as the caret commands read it.
POINT LayoutPoint(HWND window, const CEditorInstance* instance, LPARAM lparam) {
  // The 16-bit halves are read as signed, since a point left of or above the client area is
  // negative: 0xFFFB means -5, not 65531.
  POINT point{static_cast<int16_t>(lparam & 0xFFFF), static_cast<int16_t>((lparam >> 16) & 0xFFFF)};
  const int y_pixels = point.y;
  WindowDc dc(window);
  int dpi = 96;
  if (dc.get() != nullptr) {
    (void)SetTwipsMapping(dc.get(), instance->scroll_x, instance->zoom, 1, instance);
    (void)DPtoLP(dc.get(), &point, 1);
    dpi = GetEffectiveDpi(dc.get(), instance, LOGPIXELSY);
  }
  // Only x comes from the mapping. DPtoLP has overwritten y too, so y is worked out again from the
  // saved pixels and then moved by the scroll position.
  point.y = PixelsToTwips(y_pixels, dpi, instance->zoom) + instance->scroll_y;
  return point;
}

const CellRecord& At(const CTextBlock* block, int index) { return block->cells[static_cast<uint32_t>(index - 1)]; }

// Works in a local drag and hands it over only at the end. An early return therefore leaves *drag
// untouched, with a null window, which is how StartColumnBorderDrag notices that there is nothing
// to drag.
void BuildDrag(CEditorInstance* instance, HWND window, CTextBlock* block, int cell, int32_t border_x,
               const SectionGeometry& g, WPARAM keys, ColumnResizeDrag* drag) {
  CellPosition at{};
  if (!GetCellPosition(block, cell, &at)) return;
  const CellRecord* cells = block->cells.data();
  const int count = block->cell_count();
  ColumnResizeDrag d{};
  d.window = window;
  // Mode 1 (Ctrl, which wins over Shift) shares the space right of the border among the columns
  // there, mode 2 (Shift) shifts those columns without resizing them, and mode 3 changes only the
  // two columns at the border.
  d.mode = (keys & MK_CONTROL) != 0 ? 1 : (keys & MK_SHIFT) != 0 ? 2 : 3;
  d.block = block;
  d.cell = static_cast<uint16_t>(cell);
  d.table = at.table_handle;
  d.columns = at.columns;
  d.x_origin = g.column_left;
  // Borders are numbered 0 to columns, border k being the right edge of column k. The left edge of
  // column 3 and the right edge of column 2 thus both give 2.
  d.border = static_cast<uint16_t>(at.column - (border_x == g.column_left + At(block, cell).x ? 1 : 0));
  d.current_x = d.minimum_x = d.maximum_x = border_x;
  const int32_t low = PositionInDocument(instance, block, 0);
  SelectionPositions positions{};
  GetSelectionPositions(instance, &positions);
  const int32_t from = std::min(positions.caret, positions.anchor);
  const int32_t to = std::max(positions.caret, positions.anchor);
  // Scope 1 needs a selection that holds the whole cell with its end mark: for a cell 5..9 in a
  // block starting at 100, from 104 or earlier to 109 or later.
  d.scope = from != to && low + At(block, cell).first - 1 >= from && low + At(block, cell).last <= to ? 1 : 0;
  int index = PrevCellOfTable(cells, cell, at.column - 1);
  for (int k = 0; k < at.columns && index != 0; ++k) {
    const CellRecord& c = cells[index - 1];
    CellFormat f{};
    (void)GetCellFormat(c.format_id, &f);
    const int next = NextCellOfTable(cells, index, 1, count);
    // A merged cell's width reaches over the columns it covers, so its own column ends where the
    // row's next cell begins.
    const int32_t right = (c.merge_flags & kMergedRight) != 0 && next != 0 ? cells[next - 1].x : c.x + c.width;
    // The narrowest text is already added to the left value, so text_right - text_left is how far
    // the column may shrink. A cell 0..3000 with borders of 15 and margins of 100 gives 315 and
    // 2885, a room of 2570.
    d.entries.push_back({c.x, right, c.x + f.borders[kLeft] + f.margins[kLeft] + kNarrowestText,
                         right - f.margins[kRight] - f.borders[kRight]});
    index = next;
  }
  if (static_cast<int>(d.entries.size()) != at.columns) return;
  const int k = d.border;
  const int n = at.columns;
  const auto room = [&](int entry) { return d.entries[static_cast<size_t>(entry)].text_right - d.entries[static_cast<size_t>(entry)].text_left; };
  // Entry k - 1 is the column left of the border and entry k the one right of it. The table's left
  // edge may go back to the text column's edge; another border stops when the column on its left
  // has no room.
  d.minimum_x = k == 0 ? g.column_left : border_x - std::max(0, room(k - 1));
  if (k == n || d.mode == 2) {
    const int32_t limit = g.column_right;
    // In mode 2 the table's right edge travels along, so the border may move only by the space
    // still free behind the table: an edge at 8000 in a column 9000 wide leaves 1000.
    d.maximum_x = k == n || d.mode != 2 ? limit : border_x + (limit - (g.column_left + d.entries.back().right));
  } else {
    d.maximum_x = border_x + std::max(0, room(k));
  }
  // Keeps the starting place inside the limits even when the table already runs past them.
  // std::clamp needs its lower bound not above the upper one, and a press without movement must
  // not shift the border.
  d.maximum_x = std::max(d.maximum_x, border_x);
  d.minimum_x = std::min(d.minimum_x, border_x);
  *drag = std::move(d);
}

}  // namespace

int HitTestCellBorder(CEditorInstance* instance, HWND window, int32_t x, int32_t y, CTextBlock* block, int32_t line,
                      ColumnResizeDrag* drag, WPARAM keys) {
  if (block == nullptr || line < 1 || line > block->line_count) return kHitNone;
  const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
  const int32_t dy = y - BlockTop(instance, block);
  const uint32_t bits = entry.cell_flags;
  // Tested before the borders and before the cell's edit permission, so this strip selects a
  // column even where a border is within reach or the cell can't be edited.
  if ((bits & (kLineFirstOfCell | kLineFirstRowOfTable)) == (kLineFirstOfCell | kLineFirstRowOfTable) &&
      dy > entry.top && dy < entry.top + kSelectionZone) {
    return kHitColumnSelection;
  }
  if ((bits & kLineInTable) == 0 || dy <= entry.top || block->cell_count() == 0) return kHitNone;
  const CellRecord* cells = block->cells.data();
  int cell = FindCellAtPos(entry.first_char, cells, block->cell_count());
  SectionGeometry g{};
  if (cell == 0 || IsTableCellEditable(instance, block, entry.first_char) == 0 ||
      GetSectionGeometry(instance, block, entry.first_char, 0, kGeometryHorizontal, line, 0, &g) != kOk) {
    return kHitNone;
  }
  // Goes from the line's own cell outwards, so a nested cell's border wins over one of its
  // enclosing cell at the same place.
  for (; cell != 0; cell = FindParentCell(cells, cell)) {
    const int32_t left = g.column_left + cells[cell - 1].x;
    const int32_t right = left + cells[cell - 1].width;
    int hit = 0;
    int32_t border = 0;
    // Only the inner side of a border is tested here: a cell from 1000 to 4000 answers at
    // 1000..1044 and 3956..4000. In a very narrow cell the left border goes first.
    if (x >= left && x < left + kBorderReach) {
      hit = cell;
      border = left;
    } else if (x > right - kBorderReach && x <= right) {
      // The right edge of a merge belongs to its last column. For columns 2 and 3 merged the drag
      // must get border 3, not 2.
      hit = (cells[cell - 1].merge_flags & kMergedRight) != 0 ? LastCellOfHorizontalMerge(cells, cell, block->cell_count())
                                                              : cell;
      border = right;
    }
    if (hit != 0) {
      if (drag != nullptr) BuildDrag(instance, window, block, hit, border, g, keys, drag);
      return kHitColumnBorder;
    }
  }
  return kHitNone;
}

// False when the clamped x stays the same, so that a mouse moving beyond a limit causes no
// redrawing.
bool MoveColumnResizeDrag(ColumnResizeDrag* drag, int32_t x) {
  const int32_t clamped = std::clamp(x, drag->minimum_x, drag->maximum_x);
  if (clamped == drag->current_x) return false;
  drag->current_x = clamped;
  return true;
}

// Works out the new edges from the snapshot taken at the press and sets them on the table or the
// selected rows. Returns 0 when there is nothing to set, else the result of SetTableColumns.
int ApplyColumnResize(HWND window, CEditorInstance* instance, const ColumnResizeDrag& drag) {
  const int n = drag.columns;
  const int k = drag.border;
  if (static_cast<int>(drag.entries.size()) != n || n == 0) return 0;
  std::vector<ColumnEntry> e = drag.entries;
  const std::vector<ColumnEntry> old = drag.entries;
  // Back from layout coordinates to the entries' own, which count from the text column's left
  // edge.
  const int32_t x = drag.current_x - drag.x_origin;
  const int32_t last_right = old[static_cast<size_t>(n - 1)].right;
  int32_t delta = 0;
  if (k < n) {
    delta = x - e[static_cast<size_t>(k)].left;
    e[static_cast<size_t>(k)].left = x;
  }
  if (k > 0) e[static_cast<size_t>(k - 1)].right = x;
  if (drag.mode == 2) {
    // The edges behind the border move by delta, so the columns there keep their widths: edges 0,
    // 1000, 2000, 3000 with border 1 at 1200 become 0, 1200, 2200, 3200.
    for (int j = k + 2; j <= n; ++j) {
      e[static_cast<size_t>(j - 1)].left += delta;
      e[static_cast<size_t>(j - 2)].right += delta;
    }
    if (k < n) e[static_cast<size_t>(n - 1)].right += delta;
  } else if (drag.mode == 1 && k < n) {
    const int32_t span = last_right - old[static_cast<size_t>(k)].left;
    for (int j = k + 2; j <= n && span > 0; ++j) {
      const int32_t width = old[static_cast<size_t>(j - 2)].right - old[static_cast<size_t>(j - 2)].left;
      // Edges 0, 1000, 2000, 4000 with border 1 at 1600 leave 2400 of the former 3000, so the
      // second column gets 1000 * 2400 / 3000 = 800 and ends at 2400. The product is taken in 64
      // bits because two large widths can exceed 32.
      const int32_t boundary =
          e[static_cast<size_t>(j - 2)].left + static_cast<int32_t>(int64_t{width} * (last_right - x) / span);
      e[static_cast<size_t>(j - 2)].right = boundary;
      e[static_cast<size_t>(j - 1)].left = boundary;
    }
    // The table's right edge stays put, and the last column absorbs what the divisions rounded
    // off.
    e[static_cast<size_t>(n - 1)].right = last_right;
  }
  // The whole table unless the drag applies to the selected rows.
  SelectionRange range{};
  SelectionPositions positions{};
  GetSelectionPositions(instance, &positions);
  // Scope was fixed at the press, but the selection is read again here; if it has become empty,
  // the whole table is meant.
  const bool whole = positions.caret == positions.anchor || drag.scope == 0;
  if (whole && !GetTableRange(drag.block, drag.table, &range)) return 0;
  SelectionRange saved{};
  SaveSelection(instance, &saved);
  if (whole) (void)RestoreSelection(instance, &range);
  const auto wparam = static_cast<WPARAM>(n);
  const auto lparam = reinterpret_cast<LPARAM>(e.data());
  // The record is opened while the table's range stands as the selection; the user's own selection
  // returns right after, and SetTableColumns gets the range as an argument instead.
  const uintptr_t recording = BeginUndoRecord(window, QDM_SETTABLECOLUMNS, wparam, lparam, instance);
  (void)RestoreSelection(instance, &saved);
  const int result = SetTableColumns(instance, n, e.data(), whole ? &range : nullptr);
  if (result == 2) {
    (void)InvalidateRect(window, nullptr, FALSE);
    if (whole) {
      const int32_t span[2] = {PositionInDocument(instance, range.block_a, range.offset_a),
                               PositionInDocument(instance, range.block_b, range.offset_b)};
      (void)ReformatAndDisplay(window, nullptr, span, instance, kReformatRange);
    } else {
      (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
    }
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  // An opened record is closed whatever the result, with the same message and parameters it was
  // opened with.
  if (recording != 0) EndUndoRecord(window, QDM_SETTABLECOLUMNS, wparam, lparam, instance, result, recording);
  return result;
}

namespace {

// A press in the column zone selects the cells of the clicked column from the clicked row
// down to the table's last row; dragging then extends the cell selection.
bool MoveCaretToLastRow(HWND window, CEditorInstance* instance, CTextBlock* block, int32_t line) {
  const int cell = GetCellAtPos(block->Line(static_cast<uint32_t>(line)).first_char, block);
  CellPosition at{};
  if (cell == 0 || !GetCellPosition(block, cell, &at)) return false;
  CTextBlock* first_block = block;
  int16_t first_handle = at.table_handle;
  GoToFirstPart(&first_block, &first_handle);
  const int16_t user_id = GetTableUserId(first_handle);
  // The table is named by its first part, by user id if it has one. The cast to 16 unsigned bits
  // keeps a negative id from being sign-extended into the wide WPARAM.
  const auto table = static_cast<WPARAM>(user_id != 0 ? static_cast<uint16_t>(user_id) : PublicHandle(first_handle));
  // The cell position counts rows within its part, while the message wants them counted over the
  // whole table.
  const int row = PartRowToTableRow(block, at.table_handle, at.row);
  INT cells[4] = {row, at.column, CountTableRows(block, at.table_handle, at.rows), at.column};
  if (SendMessageW(window, QDM_SELECTTABLECELLS, table, reinterpret_cast<LPARAM>(cells)) == 0) return false;
  // Set only once the cells are selected; a refused selection leaves the mode as it was.
  instance->style_options |= selection_bits::kStyleColumnSelectMode;
  return true;
}

// The drag line is inverted: drawing it again at the same x takes it away.
void DrawDragLine(HWND window, CEditorInstance* instance, int32_t x, bool show) {
  WindowDc dc(window);
  if (dc.get() == nullptr) return;
  DrawEditMark(window, dc.get(), instance, x, show ? 1 : 0, 0, kMarkDropLine, kDrawScreen);
}

}  // namespace

int HitTestTableAreaAt(CEditorInstance* instance, HWND window, POINT point) {
  if (instance->first_block == nullptr || instance->first_block->lines.empty()) return kHitNone;
  // A document without cells is answered here, before the lookup of the line under the point.
  bool tables = false;
  for (const CTextBlock* b = instance->first_block; b != nullptr && !tables; b = b->next) tables = b->cell_count() > 0;
  if (!tables) return kHitNone;
  int32_t line = 0;
  CTextBlock* block = FindBlockLineAtPoint(instance, point, &line, 1);
  return HitTestCellBorder(instance, window, point.x, point.y, block, line, nullptr, 0);
}

bool StartColumnBorderDrag(HWND window, CEditorInstance* instance, WPARAM keys, LPARAM lparam) {
  // A press anywhere ends a drag that lost its release (of this window or another).
  DragSlot().reset();
  if (instance->first_block == nullptr || instance->first_block->lines.empty()) return false;
  const POINT point = LayoutPoint(window, instance, lparam);
  int32_t line = 0;
  CTextBlock* block = FindBlockLineAtPoint(instance, point, &line, 1);
  auto drag = std::make_unique<ColumnResizeDrag>();
  const int hit = HitTestCellBorder(instance, window, point.x, point.y, block, line, drag.get(), keys);
  if (hit == kHitColumnSelection) return MoveCaretToLastRow(window, instance, block, line);
  // A border hit alone isn't enough: the window is still null when the row's snapshot could not be
  // completed.
  if (hit != kHitColumnBorder || drag->window == nullptr) return false;
  DrawDragLine(window, instance, drag->current_x, true);
  DragSlot() = std::move(drag);
  return true;
}

bool TrackColumnBorderDrag(HWND window, CEditorInstance* instance, LPARAM lparam) {
  ColumnResizeDrag* drag = DragSlot().get();
  if (drag == nullptr || drag->window != window) return false;
  const int32_t old_x = drag->current_x;
  // The old line is inverted away before the new one is drawn. A move that changes nothing still
  // returns true, since the drag owns the message.
  if (MoveColumnResizeDrag(drag, LayoutPoint(window, instance, lparam).x)) {
    DrawDragLine(window, instance, old_x, false);
    DrawDragLine(window, instance, drag->current_x, true);
  }
  return true;
}

bool EndColumnBorderDrag(HWND window, CEditorInstance* instance, LPARAM lparam) {
  // Taking the drag out empties the slot at once, so it ends here even when the release belongs to
  // another window, and nothing called while the widths are applied finds it still active.
  std::unique_ptr<ColumnResizeDrag> drag = std::move(DragSlot());
  if (drag == nullptr || drag->window != window) return false;
  // Must come before the last move changes current_x, because the line disappears only when
  // inverted at the x where it was drawn.
  DrawDragLine(window, instance, drag->current_x, false);
  (void)MoveColumnResizeDrag(drag.get(), LayoutPoint(window, instance, lparam).x);
  (void)ApplyColumnResize(window, instance, *drag);
  return true;
}

}  // namespace qd
