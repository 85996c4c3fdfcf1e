// The selection in document order and the walk over its pieces, one contiguous character
// range of one text block at a time.
//
// What stays true: a piece never crosses a block; pieces come in document order; the first
// piece starts at the range's start and the last ends at its end (an empty selection is one
// empty piece at the caret; a range that ends at offset 0 of a block ends in an empty piece
// there). Cell selections that do not span whole rows are walked by the table code; until
// tables join, every selection is walked as text.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "edit/selection_records.h"

namespace qd {

struct CTextBlock;

// The state of one walk, owned by the caller; zero-filled before the first call. Every
// field may be read between calls.
struct SelectionIterator {
  SelectionRange range;   // start first
  uint16_t start_column;  // cell mode: the columns of the start and end cells
  uint16_t end_column;
  uint16_t columns;       // column count of the start cell's table part
  uint16_t current_cell;  // first cell of the current piece (1-based mark in its block)
  uint16_t last_cell;
  int32_t first;          // 1 after the call that set the walk up, 0 after every later one
  int32_t last;           // 1 once the piece that ends at the range's end was returned
  int32_t cell_mode;      // the selection is a cell selection
  int32_t covered_cells;  // a returned column piece holds a cell covered from above
  uint16_t resume_offset; // rest of the block after a skipped tracked deletion; 0 none
};

constexpr uint32_t kSelectionWalkDocument = 0x1;   // the whole document instead of the selection
constexpr uint32_t kSelectionWalkCells = 0x2;      // a cell selection cell by cell even over whole rows
constexpr uint32_t kSelectionWalkSkipDeleted = 0x4;  // leave out tracked deletions
constexpr uint32_t kSelectionWalkGivenRange = 0x8;   // the range already in the iterator

// True when the caret precedes the anchor (never for an empty selection).
bool IsCaretBeforeAnchor(const CEditorInstance* instance);

// Fills the range start first; 1 when the caret is the start. With inclusive set and a
// non-empty selection the end steps back one character (over a block boundary too).
int GetOrderedSelection(const CEditorInstance* instance, SelectionRange* range, int inclusive);

// Nonzero while a further piece remains: its block (in *block) and its 0-based from and
// exclusive to offsets. Start with *block null and a zero-filled iterator.
int NextSelectionPiece(const CEditorInstance* instance, CTextBlock** block, uint16_t* from, uint16_t* to,
                       uint32_t flags, SelectionIterator* iterator);

// Whether the selection counts as whole rows: 1 for every text selection.
int SelectionCoversWholeRows(const CEditorInstance* instance);

// Whether the cell marks make a cell selection (both set and different, or equal without
// the text-in-one-cell style bit).
bool IsCellSelection(const CEditorInstance* instance);

}  // namespace qd
