// Cell arrays built by hand for the lookups that read them: blocks with a length and cell
// records only, table parts in this program's own table store. Everything built is freed,
// and both stores emptied, when the builder goes.
#pragma once

#include <gtest/gtest.h>

#include <deque>

#include "store/text_block.h"
#include "tables/cell_format.h"
#include "tables/table_store.h"

namespace qdtest {

class CellArrayBuilder {
 public:
  CellArrayBuilder() { qd::ResetTableStores(); }
  ~CellArrayBuilder() {
    for (qd::CTextBlock& block : blocks_) block.cells.Free();
    qd::ResetTableStores();
  }
  CellArrayBuilder(const CellArrayBuilder&) = delete;
  CellArrayBuilder& operator=(const CellArrayBuilder&) = delete;

  // A block of `length` characters after the last one built.
  qd::CTextBlock* Block(uint16_t length) {
    blocks_.emplace_back();
    qd::CTextBlock* block = &blocks_.back();
    block->length = length;
    if (blocks_.size() > 1) {
      qd::CTextBlock* prev = &blocks_[blocks_.size() - 2];
      prev->next = block;
      block->prev = prev;
    }
    return block;
  }

  int16_t Part(uint16_t rows, uint16_t columns, uint32_t flags = 0, int16_t user_id = 0) {
    const uint32_t handle = qd::AddTableRecord(qd::TableInfo{rows, columns, user_id, flags, nullptr});
    EXPECT_LE(handle, 0xFFFFu);
    return static_cast<int16_t>(handle);
  }

  // Appends one record; returns its 1-based index.
  int Cell(qd::CTextBlock* block, int16_t handle, uint16_t first, uint16_t last, uint16_t merge_flags = 0,
           int32_t x = 0, int32_t width = 1000, int16_t format_id = 0) {
    qd::CellRecord cell{};
    cell.table_handle = handle;
    cell.format_id = format_id;
    cell.first = first;
    cell.last = last;
    cell.merge_flags = merge_flags;
    cell.x = x;
    cell.width = width;
    EXPECT_TRUE(block->cells.Insert(block->cells.size(), cell));
    return static_cast<int>(block->cells.size());
  }

  // A rows x columns part of empty cells, one end mark each, from the 1-based position.
  int16_t EmptyPart(qd::CTextBlock* block, uint16_t rows, uint16_t columns, uint16_t from, uint32_t flags = 0) {
    const int16_t handle = Part(rows, columns, flags);
    for (int i = 0; i < rows * columns; ++i) {
      const auto at = static_cast<uint16_t>(from + i);
      Cell(block, handle, at, at, 0, 1000 * (i % columns));
    }
    return handle;
  }

  static int16_t Format(const qd::CellFormat& format) {
    const uint32_t id = qd::InternCellFormat(&format);
    EXPECT_LE(id, 0xFFFFu);
    return static_cast<int16_t>(id);
  }

 private:
  std::deque<qd::CTextBlock> blocks_;
};

}  // namespace qdtest
