// An editor window with helpers for tables: inserting them, placing the selection, reading
// sizes and ranges, and copying the cell records of a block to look at them.
#pragma once

#include <vector>

#include "store/text_block.h"
#include "support/editor_fixture.h"

namespace qdtest {

class TableTest : public OneEditorTest {
 protected:
  LRESULT Insert(uint32_t rows, uint32_t columns, WPARAM wparam = 0) {
    return Send(QDM_INSERTTABLE, wparam, static_cast<LPARAM>(rows | columns << 16));
  }
  void Select(int32_t caret, int32_t anchor) {
    int32_t positions[2] = {caret, anchor};
    Send(QDM_SETSEL, 1, reinterpret_cast<LPARAM>(positions));
  }
  void Caret(int32_t at) { Select(at, at); }
  std::pair<int32_t, int32_t> Selection() {
    int32_t positions[2] = {0, 0};
    Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(positions));
    return {positions[0], positions[1]};
  }
  uint32_t Size(uint32_t table) {
    uint32_t size = 0xDEADBEEF;
    Send(QDM_GETTABLESIZE, table, reinterpret_cast<LPARAM>(&size));
    return size;
  }
  // {first, last} of the cell's text as document positions; {-1, -1} when refused.
  std::pair<int32_t, int32_t> CellRange(uint32_t table, int row, int column) {
    int32_t values[4] = {row, column, -1, -1};
    if (Send(QDM_GETCELLRANGE, table, reinterpret_cast<LPARAM>(values)) == 0) return {-1, -1};
    return {values[2], values[3]};
  }
  int32_t Length() { return static_cast<int32_t>(Send(QDM_GETDOCUMENTLENGTH, 0, 0)); }
  // The cell records of the n-th block (0-based).
  std::vector<qd::CellRecord> Cells(int n = 0) {
    std::vector<qd::CellRecord> cells;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      for (int i = 0; i < n && block != nullptr; ++i) block = block->next;
      if (block != nullptr) cells.assign(block->cells.begin(), block->cells.end());
    });
    return cells;
  }
  int Blocks() {
    int n = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      for (qd::CTextBlock* b = instance->first_block; b != nullptr; b = b->next) ++n;
    });
    return n;
  }
  // The posted message of that number waiting for the editor, taken off the queue (its
  // number 0 when none).
  MSG TakePosted(UINT message) {
    MSG msg{};
    if (!PeekMessageW(&msg, editor_, message, message, PM_REMOVE)) msg.message = 0;
    return msg;
  }
  // Typed as WM_CHAR is, with the modifiers given.
  void Type(const char16_t* text, WPARAM modifiers = 0) {
    Send(QDM_TYPETEXT, modifiers, reinterpret_cast<LPARAM>(text));
  }
};

}  // namespace qdtest
