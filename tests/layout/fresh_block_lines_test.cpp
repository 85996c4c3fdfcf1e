// The lines of a fresh block's new paragraphs, written in one go, are those the line table's
// edit gives: for every state the one line and the trailing record can be in.
#include <gtest/gtest.h>

#include <cstring>

#include "layout/fresh_block_lines.h"
#include "layout/line_table_edit.h"
#include "store/text_block.h"

namespace qd {
namespace {

// A block holding only a line table of one line and the trailing record.
struct LinesOnly {
  CTextBlock block{};
  LinesOnly(uint16_t paragraph, int32_t line_reference, int32_t trailing_reference) {
    LineEntry line = MakeFreshLine();
    line.paragraph = paragraph;
    line.row_reference = line_reference;
    line.top = 240;
    line.page = 3;
    line.first_char = 7;
    line.flags = kLineFirstOfParagraph;
    LineEntry trailing{};
    trailing.paragraph = static_cast<uint16_t>(paragraph + 1);
    trailing.row_reference = trailing_reference;
    trailing.hidden_chars = kTrailingNormal;
    EXPECT_TRUE(block.lines.Insert(0, line));
    EXPECT_TRUE(block.lines.Insert(1, trailing));
    block.line_count = 1;
  }
  ~LinesOnly() { block.lines.Free(); }
};

TEST(FreshBlockLines, AsTheLineTableEditMakesThem) {
  for (const uint16_t paragraph : {0, 1, 2}) {
    for (const int32_t line_reference : {-1, 0, 1, 2, 5}) {
      for (const int32_t trailing_reference : {-1, 0, 1, 2, 5}) {
        for (const int32_t k : {1, 3, 40}) {
          SCOPED_TRACE(testing::Message() << "paragraph " << paragraph << ", references " << line_reference << "/"
                                          << trailing_reference << ", k " << k);
          LinesOnly edited(paragraph, line_reference, trailing_reference);
          LinesOnly written(paragraph, line_reference, trailing_reference);
          ASSERT_EQ(InsertLineEntries(&edited.block, 1, 0, k), kOk);
          ASSERT_EQ(AddLinesForNewParagraphs(&written.block, k), kOk);
          EXPECT_EQ(written.block.line_count, edited.block.line_count);
          ASSERT_EQ(written.block.lines.size(), edited.block.lines.size());
          for (uint32_t i = 0; i < edited.block.lines.size(); ++i) {
            EXPECT_EQ(std::memcmp(&written.block.lines[i], &edited.block.lines[i], sizeof(LineEntry)), 0) << "line " << i;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace qd
