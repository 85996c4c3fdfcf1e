// ExtendSelectionTo: every caret movement that keeps the anchor (Shift with the caret keys,
// dragging, Shift+click, SetSelectionRange with extension) ends here. Outside tables the
// caret moves to the target; a target with a known line top (y >= 0) has its offset
// resolved on that line from CaretGoalX by the next layout pass.
//
// Table rows take their own roads (row snapping, text inside one cell, cell rectangles);
// they join with the tables. Until then every position counts as not in a table.
#pragma once

#include <cstdint>

#include "edit/selection_records.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Extension flags, as the caret commands give them.
constexpr uint32_t kExtendUp = 0x1;
constexpr uint32_t kExtendDown = 0x2;
constexpr uint32_t kExtendLeft = 0x4;
constexpr uint32_t kExtendRight = 0x8;
constexpr uint32_t kExtendLineStart = 0x10;
constexpr uint32_t kExtendLineEnd = 0x20;
constexpr uint32_t kExtendColumnDrag = 0x40;

// 1, or 0 when a keyboard extension inside a cell selection finds no cell to move to.
int ExtendSelectionTo(HWND window, CEditorInstance* instance, HDC dc, const CaretPosition& target, uint32_t flags);
// The same for a document position (its block, offset and line; point still to be found).
int ExtendSelectionTo(HWND window, CEditorInstance* instance, HDC dc, int32_t target, uint32_t flags);

// Whether the position lies on a line of a table row (or right after one, with x at the
// line's left edge).
bool IsInTableRowLine(const CEditorInstance* instance, const CaretPosition& position, bool with_x);

}  // namespace qd
