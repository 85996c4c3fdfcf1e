// Dragging a column border of a table with the mouse: the hit test of cell borders, the
// record of one drag (one process-wide slot: only the window holding the mouse capture drags)
// and its commit through the column setter.
#pragma once

#include <cstdint>
#include <vector>

#include "qdwin/types.h"
#include "tables/table_columns.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

constexpr int kHitNone = 0;
constexpr int kHitColumnBorder = 3;
constexpr int kHitColumnSelection = 6;

struct ColumnResizeDrag {
  HWND window;       // the window the drag belongs to
  uint16_t mode;     // 1 scale the following columns (Ctrl), 2 shift them (Shift), 3 this border only
  CTextBlock* block;
  uint16_t cell;     // 1-based index of the cell whose edge was hit
  int16_t table;     // store handle of its part
  uint16_t border;   // 0 the row's left edge, j the right edge of column j
  int32_t current_x, minimum_x, maximum_x;  // layout x
  uint16_t columns;
  int32_t scope;     // 1 the selected rows, 0 the whole table
  int32_t x_origin;  // layout x of x = 0
  std::vector<ColumnEntry> entries;  // text left holds left + frame + margin + 200
};

// The hit at the layout point on the block's 1-based line; with a drag slot and a border hit
// the slot gets a new drag (the old one, if any, is dropped).
int HitTestCellBorder(CEditorInstance* instance, HWND window, int32_t x, int32_t y, CTextBlock* block, int32_t line,
                      ColumnResizeDrag* drag, WPARAM keys);
// The cursor's table area at a layout point: 6 the column zone, 3 a column border, else 0.
int HitTestTableAreaAt(CEditorInstance* instance, HWND window, POINT point);
// Clamps the mouse x into the drag's bounds; true when the current x changed.
bool MoveColumnResizeDrag(ColumnResizeDrag* drag, int32_t x);
// Commits the drag: what SetTableColumns answered.
int ApplyColumnResize(HWND window, CEditorInstance* instance, const ColumnResizeDrag& drag);

// The input handler's side, with the mouse message's lParam: a press on a border starts the
// drag (true: the press is taken), moves clamp it, the release commits it. Each answers false
// when no drag of this window runs (a press always drops an older one).
bool StartColumnBorderDrag(HWND window, CEditorInstance* instance, WPARAM keys, LPARAM lparam);
bool TrackColumnBorderDrag(HWND window, CEditorInstance* instance, LPARAM lparam);
bool EndColumnBorderDrag(HWND window, CEditorInstance* instance, LPARAM lparam);

}  // namespace qd
