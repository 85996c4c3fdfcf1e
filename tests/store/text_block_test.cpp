// Text blocks: the new document, document positions, deletion and reference release.
#include <gtest/gtest.h>

#include "store/paragraph_format_pool.h"
#include "store_fixture.h"

namespace qd::testing_store {
namespace {

using TextBlockTest = StoreTest;

// Checks the block list through its whole life: the state SetUp leaves, end positions over several
// blocks, removal of the last and the only block, and the references a deletion gives back. The
// tests work on the fixture's first block and add more behind it where they need them. Runs,
// paragraphs and lines are counted from 1, while the sections list is indexed from 0.
TEST_F(TextBlockTest, NewDocumentIsOneEmptyBlock) {
  CTextBlock* block = first();
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(block, instance()->last_block);
  EXPECT_EQ(1, instance()->block_count);
  EXPECT_EQ(0, block->length);
  ASSERT_EQ(1, block->run_count());
  // Adding 0 makes a plain value, so EXPECT_EQ compares a copy and does not bind a reference to
  // the field itself.
  EXPECT_EQ(1, block->Run(1).start + 0);
  EXPECT_EQ(0, block->Run(1).length + 0);
  EXPECT_EQ(0x40000000u, block->Run(1).text_color + 0);
  EXPECT_EQ(100, block->Run(1).width_percent + 0);
  ASSERT_EQ(1, block->paragraph_count());
  EXPECT_EQ(1, block->Paragraph(1).start + 0);
  // An empty paragraph still spans 1 to 1, so start and end alone do not tell it from one with a
  // single character.
  EXPECT_EQ(1, block->Paragraph(1).end + 0);
  ASSERT_EQ(1, block->sections.count);
  EXPECT_EQ(1, block->sections[0].start);
  EXPECT_EQ(1, block->sections[0].end);
  EXPECT_EQ(1, block->line_count);
  // The table holds one entry more than line_count; the extra one, Line(2), has page 0.
  ASSERT_EQ(2u, block->lines.size());
  EXPECT_EQ(1, block->Line(1).page + 0);
  EXPECT_EQ(-1, block->Line(1).row_reference + 0);
  EXPECT_EQ(0, block->Line(2).page + 0);
  ExpectWhole();
}

// Ends are running totals: 5 characters with the line break, then 5 + 7 = 12. The empty third
// block adds nothing, and a null block gives the same end as the last one.
TEST_F(TextBlockTest, BlockEndPositionsAddUp) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"abcd\n"));
  ASSERT_EQ(kOk, InsertTextBlock(instance(), first(), 0, first(), 0, 0));
  CTextBlock* second = first()->next;
  ASSERT_EQ(kOk, Insert(second, 0, u"efghij\n"));
  ASSERT_EQ(kOk, InsertTextBlock(instance(), second, 0, second, 0, 0));
  CTextBlock* third = second->next;
  EXPECT_EQ(5, GetBlockEndPos(instance(), first()));
  EXPECT_EQ(12, GetBlockEndPos(instance(), second));
  EXPECT_EQ(12, GetBlockEndPos(instance(), third));
  EXPECT_EQ(12, GetBlockEndPos(instance(), nullptr));
  EXPECT_EQ(third, instance()->last_block);
  // Removing the tail has to move last_block back to its predecessor.
  EXPECT_EQ(kOk, DeleteTextBlock(instance(), third, true));
  EXPECT_EQ(second, instance()->last_block);
  ExpectWhole();
}

TEST_F(TextBlockTest, DeletingTheOnlyBlockEmptiesTheList) {
  EXPECT_EQ(kOk, DeleteTextBlock(instance(), first(), true));
  EXPECT_EQ(nullptr, instance()->first_block);
  EXPECT_EQ(nullptr, instance()->last_block);
  EXPECT_EQ(0, instance()->block_count);
}

TEST_F(TextBlockTest, FreeingWithReleaseGivesBackOneReferenceEach) {
  ASSERT_EQ(kOk, Insert(first(), 0, u"ab\ncd"));
  CTextBlock* block = first();
  ASSERT_EQ(1, block->run_count());
  ASSERT_EQ(2, block->paragraph_count());
  const uint16_t paragraph_id = static_cast<uint16_t>(block->Paragraph(1).format_id);
  FontKey key;
  SectionFormat format;
  // Hold one reference of each so the entries outlive the block and can be read.
  int16_t held_font = font_id_;
  // TryAddRef takes a pointer to the id, so copies are passed and the fixture's own ids stay as
  // they are.
  int16_t held_section = section_id_;
  ASSERT_EQ(kOk, fonts().TryAddRef(&held_font));
  ASSERT_EQ(kOk, sections().TryAddRef(&held_section));
  // With a null format and a known id, this call only adds a reference and returns the same id.
  ASSERT_EQ(paragraph_id, InternParagraphFormat(nullptr, paragraph_id));
  const int32_t font_refs = fonts().ReadFontEntry(font_id_, &key);
  const int32_t paragraph_refs = ParagraphFormatReferences(paragraph_id);
  const int32_t section_refs = sections().GetSectionFormat(section_id_, &format);
  EXPECT_EQ(kOk, DeleteTextBlock(instance(), block, true));
  EXPECT_EQ(font_refs - 1, fonts().ReadFontEntry(font_id_, &key));
  // Both paragraphs share one format id, so the block held two references to it; its single run
  // held one font reference.
  EXPECT_EQ(paragraph_refs - 2, ParagraphFormatReferences(paragraph_id));
  EXPECT_EQ(section_refs - 1, sections().GetSectionFormat(section_id_, &format));
  EXPECT_EQ(kOk, fonts().TryRelease(font_id_, false));
  EXPECT_EQ(kOk, sections().TryRelease(section_id_, false));
  EXPECT_EQ(kOk, ReleaseParagraphFormat(paragraph_id));
  // The font's first reference went with the block and the held one was just released, so none is
  // left.
  EXPECT_EQ(0, fonts().ReadFontEntry(font_id_, &key));
}

}  // namespace
}  // namespace qd::testing_store
