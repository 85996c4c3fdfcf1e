// The row walk asked about the line being laid out behind the stored lines (a control that
// does not scroll asks it for the first line that no longer fits): that line has no entry
// yet, so only a row still open at the last stored line can hold it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "layout/line_entry.h"
#include "layout/line_table.h"
#include "store/text_block.h"

namespace {

class StoredLines {
 public:
  explicit StoredLines(const std::vector<uint32_t>& cell_flags) {
    block_ = qd::CTextBlock{};
    EXPECT_TRUE(block_.lines.Resize(static_cast<uint32_t>(cell_flags.size() + 1)));
    for (size_t i = 0; i <= cell_flags.size(); ++i) {
      qd::LineEntry& line = block_.lines[static_cast<uint32_t>(i)];
      line = qd::MakeFreshLine();
      line.cell_flags = i < cell_flags.size() ? cell_flags[i] : 0;
    }
    block_.line_count = static_cast<int32_t>(cell_flags.size());
  }
  ~StoredLines() { block_.lines.Free(); }
  StoredLines(const StoredLines&) = delete;
  StoredLines& operator=(const StoredLines&) = delete;
  const qd::CTextBlock* get() const { return &block_; }

 private:
  qd::CTextBlock block_;
};

TEST(RowWalkBeyondTable, TheNextLineBeginsItsOwnRowUnlessARowIsOpen) {
  constexpr uint32_t kFirst = qd::kCellLine | qd::kCellRowFirstLine;
  constexpr uint32_t kMiddle = qd::kCellLine;
  constexpr uint32_t kEnd = qd::kCellLine | qd::kCellRowEnd;
  struct Case {
    const char* name;
    std::vector<uint32_t> stored;
    int32_t line;
    int32_t expected;
  };
  const Case cases[] = {
      {"plain lines", {0, 0, 0}, 4, 4},
      {"only one stored line", {0}, 2, 2},
      {"no stored line", {}, 1, 1},
      {"row ended at the last stored line", {0, kFirst, kEnd}, 4, 4},
      {"row open at the last stored line", {0, kFirst, kMiddle, kMiddle}, 5, 2},
      {"row opened by the last stored line", {0, 0, kFirst}, 4, 3},
      {"stored lines keep their own walk", {0, kFirst, kMiddle, 0}, 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoredLines table(c.stored);
    EXPECT_EQ(qd::FindRowFirstLine(table.get(), c.line), c.expected);
  }
}

}  // namespace
