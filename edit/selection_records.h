// The exchange records of the selection: a position, a range of two positions and the
// document-wide positions that messages carry. Layouts are fixed; callers pass them as bytes.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qd {

struct CTextBlock;

#pragma pack(push, 1)
struct CaretPosition {
  CTextBlock* block;
  uint16_t offset;  // 0-based in the block
  int32_t line;     // 1-based line of the block; 0 = not known yet
  int32_t x;        // layout x; -1 = not known
  int32_t y;        // layout y of the line top; -1 = not known
  uint16_t cell;    // 1-based cell mark of the block; 0 = none
};
static_assert(sizeof(CaretPosition) == 24);
static_assert(offsetof(CaretPosition, offset) == 8 && offsetof(CaretPosition, line) == 10 &&
              offsetof(CaretPosition, x) == 14 && offsetof(CaretPosition, y) == 18 &&
              offsetof(CaretPosition, cell) == 22);

// The anchor keeps no line index.
struct AnchorPosition {
  CTextBlock* block;
  uint16_t offset;
  int32_t x;
  int32_t y;
  uint16_t cell;
};

// The caret as the last layout pass left it.
struct LastCaretState {
  CTextBlock* block;
  uint16_t paragraph;
  uint16_t page;
  uint16_t section;
  uint16_t offset;
  int32_t line;
  uint16_t cell;
};

// Caret-first or start-first, as the writer says; callers must not mix the two orders.
struct SelectionRange {
  CTextBlock* block_a;
  CTextBlock* block_b;
  uint16_t offset_a;
  uint16_t offset_b;
  uint16_t cell_a;
  uint16_t cell_b;
};
static_assert(sizeof(SelectionRange) == 24);

struct SelectionPositions {
  int32_t caret;
  int32_t anchor;
  int32_t caret_cell;
  int32_t anchor_cell;
};
static_assert(sizeof(SelectionPositions) == 16);
#pragma pack(pop)

}  // namespace qd
