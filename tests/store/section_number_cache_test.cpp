// The remembered section count before a block never answers wrong: seeded random edits that
// add and join sections, split and merge blocks, each followed by lookups compared with a
// fresh walk, once through the store's gateways and once through a window's messages.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "qd34.h"
#include "qdwin/windows.h"
#include "store/block_split.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/section_number_cache.h"
#include "store_fixture.h"
#include "support/editor_fixture.h"

namespace qd::testing_store {
namespace {

// The section number at a block offset, counted from the document start.
int WalkedSectionNumber(const CEditorInstance* instance, const CTextBlock* block, int offset) {
  // Section numbers count from 1. A block's last section runs on into the next block, so an
  // earlier block adds its count less one: after a block with 3 entries, the next block starts in
  // section 1 + 2 = 3. The block must be in this instance's list, or the walk would run off its
  // end.
  int number = FindSectionAtPos(block->sections.items, offset, block->sections.count);
  for (const CTextBlock* b = instance->first_block; b != block; b = b->next) number += b->sections.count - 1;
  return number;
}

// The pointers are a snapshot in document order and hold only until an edit splits, merges or
// rebuilds the blocks, so callers collect them again after an edit.
std::vector<const CTextBlock*> Blocks(const CEditorInstance* instance) {
  std::vector<const CTextBlock*> blocks;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) blocks.push_back(b);
  return blocks;
}

// Asks in document order, backwards, and at random, so hits, neighbour steps and walks all run.
void ExpectLookupsMatchWalk(const CEditorInstance* instance, std::mt19937& random, int step) {
  const std::vector<const CTextBlock*> blocks = Blocks(instance);
  std::vector<const CTextBlock*> order = blocks;
  order.insert(order.end(), blocks.rbegin(), blocks.rend());
  // For blocks A, B, C the order is A B C C B A and then eight random picks. The list must not be
  // empty, since size() - 1 would wrap around.
  for (int i = 0; i < 8; ++i) order.push_back(blocks[std::uniform_int_distribution<size_t>(0, blocks.size() - 1)(random)]);
  for (const CTextBlock* block : order) {
    // The block's end is asked for as well as its start, because a section that begins inside the
    // block changes the answer between the two.
    const int offsets[] = {0, block->length / 2, block->length,
                           std::uniform_int_distribution<int>(0, block->length)(random)};
    for (int offset : offsets) {
      ASSERT_EQ(WalkedSectionNumber(instance, block, offset), GetSectionNumberAtPos(instance, block, offset))
          << "step " << step << ", offset " << offset;
    }
    // Asking from the block's last section puts the answer beyond this block. The overload that
    // takes the instance must agree with the one that works from the block alone.
    const auto last = block->sections.count;
    ASSERT_EQ(GetNextSectionFormatId(block, last), GetNextSectionFormatId(instance, block, last))
        << "step " << step << ": the next section's format after a block";
    // Checked after the lookups of one block, before those of the next can replace what is
    // remembered.
    const char* why = "";
    ASSERT_TRUE(CheckSectionNumberCache(instance, &why)) << "step " << step << ": " << why;
  }
}

class SectionNumberCacheTest : public StoreTest {
 protected:
  // The range 0 to 6 matches the seven characters of the alphabet and leaves out its terminating
  // zero. Change both together.
  std::u16string RandomText(std::mt19937& random, int length) {
    static const char16_t kAlphabet[] = u"ab cd\ne";
    std::uniform_int_distribution<int> pick(0, 6);
    std::u16string text;
    for (int i = 0; i < length; ++i) text += kAlphabet[pick(random)];
    return text;
  }

  // The position may equal the document length, which appends. After a split the loop goes on with
  // the second half, and it stops once that block is small enough or a split is refused.
  void InsertAt(std::mt19937& random, int length) {
    uint16_t offset = 0;
    const int32_t at = std::uniform_int_distribution<int32_t>(0, instance()->document_length)(random);
    CTextBlock* block = FindBlockAtPos(instance(), at, &offset);
    ASSERT_EQ(kOk, Insert(block, offset, RandomText(random, length)));
    while (NeedsSplit(block) && SplitTextBlock(instance(), block) == kOk) block = block->next;
  }

  // Ends inside a block and never takes the closing mark of a block with a successor.
  void DeleteAt(std::mt19937& random, int most) {
    // An empty document would give the position range below a lower bound above its upper one.
    if (instance()->document_length == 0) return;
    uint16_t offset = 0;
    const int32_t end = std::uniform_int_distribution<int32_t>(1, instance()->document_length)(random);
    // Looking up end - 1 finds the block that holds the last character to remove, not the block
    // after it. With end 10 and a first block of length 10, this gives offset 9, raised to 10 and
    // then lowered to 9 again if a block follows, so that the mark stays.
    CTextBlock* block = FindBlockAtPos(instance(), end - 1, &offset);
    ++offset;
    if (block->next != nullptr && offset == block->length) --offset;
    // Delete removes the characters before the offset, so a count of at most the offset keeps the
    // deletion inside this block. A block holding only its mark gives 0 and is left alone.
    const int count = std::min<int>(offset, std::uniform_int_distribution<int>(1, most)(random));
    if (count > 0) {
      ASSERT_EQ(kOk, Delete(block, offset, count));
    }
  }

  void BreakSectionAt(std::mt19937& random) {
    uint16_t offset = 0;
    const int32_t at = std::uniform_int_distribution<int32_t>(0, instance()->document_length)(random);
    CTextBlock* block = FindBlockAtPos(instance(), at, &offset);
    if (offset == block->length && block->next != nullptr) return;  // the closing mark stays last
    ASSERT_EQ(kOk, InsertSectionEntry(block, offset, 0, nullptr, 0, instance()));
  }

  void MergeSomeBlocks(std::mt19937& random) {
    const std::vector<const CTextBlock*> blocks = Blocks(instance());
    if (blocks.size() < 2) return;
    // The last block is left out of the choice, so the chosen one has a successor to merge with.
    auto* block = const_cast<CTextBlock*>(blocks[std::uniform_int_distribution<size_t>(0, blocks.size() - 2)(random)]);
    const ErrorCode rc = MergeTextBlocks(instance(), block, block->next);
    // A merge may be refused with 0x39C3. The caller then checks the document just as after a
    // merge that went through.
    ASSERT_TRUE(rc == kOk || rc == 0x39C3) << rc;
  }
};

TEST_F(SectionNumberCacheTest, StoreEditsNeverLeaveAStaleCount) {
  std::mt19937 random(7177);
  int most_blocks = 0;
  int most_sections = 0;
  for (int step = 0; step < 200; ++step) {
    // Of the ten equally likely actions, three insert short text, one inserts 7000 characters to
    // force splits, two add sections, two delete, one merges and one types into the last block.
    const int action = std::uniform_int_distribution<int>(0, 9)(random);
    if (action <= 2) InsertAt(random, std::uniform_int_distribution<int>(1, 12)(random));
    if (action == 3) InsertAt(random, 7000);
    if (action == 4 || action == 5) BreakSectionAt(random);
    if (action == 6) DeleteAt(random, 8);
    if (action == 7) DeleteAt(random, 3000);
    if (action == 8) MergeSomeBlocks(random);
    if (action == 9) {
      // Typing in the middle of a section must keep the count and still answer right.
      CTextBlock* block = instance()->last_block;
      ASSERT_EQ(kOk, Insert(block, block->length / 2, u"x"));
    }
    // A failed ASSERT leaves only the helper it stands in, so the loop has to look for it here and
    // again after the lookups.
    if (HasFatalFailure()) return;
    ExpectLookupsMatchWalk(instance(), random, step);
    if (HasFatalFailure()) return;
    const char* why = "";
    ASSERT_TRUE(CheckDocument(instance(), &why)) << step << ": " << why;
    most_blocks = std::max<int>(most_blocks, instance()->block_count);
    most_sections = std::max(most_sections, GetSectionNumberAtPos(instance(), instance()->last_block, 0));
  }
  // These floors make sure that the random edits really produced several blocks and sections. With
  // a single block there would be no earlier blocks to count.
  EXPECT_GT(most_blocks, 3);
  EXPECT_GT(most_sections, 5);
}

TEST_F(SectionNumberCacheTest, ACountForAFreedBlockIsNeverUsed) {
  std::mt19937 random(99);
  InsertAt(random, 21000);
  ASSERT_EQ(kOk, InsertSectionEntry(first(), 3, 0, nullptr, 0, instance()));
  ASSERT_NE(first()->next, nullptr);
  CTextBlock* second = first()->next;
  // Section 2 starts at offset 3 of the first block and runs on into the second. Asking before the
  // merge gives the store a count to remember for a block that the merge then takes away.
  EXPECT_EQ(2, GetSectionNumberAtPos(instance(), second, 0));
  ASSERT_EQ(kOk, MergeTextBlocks(instance(), first(), second));
  const char* why = "";
  EXPECT_TRUE(CheckDocument(instance(), &why)) << why;
  EXPECT_EQ(1, GetSectionNumberAtPos(instance(), first(), 0));
  // The merged block holds both sections, so its start and its end must give different numbers.
  EXPECT_EQ(2, GetSectionNumberAtPos(instance(), first(), first()->length));
}

}  // namespace
}  // namespace qd::testing_store

namespace qdtest {
namespace {

// Drives the same kind of edits through window messages. SendMessageW returns only when the
// message has been handled, so local strings and arrays can be passed by pointer.
class SectionNumberCacheRoad : public OneEditorTest {
 protected:
  int32_t Length() { return static_cast<int32_t>(SendMessageW(editor_, WM_GETTEXTLENGTH, 0, 0)); }
  int32_t Pick(std::mt19937& random, int32_t low, int32_t high) {
    return std::uniform_int_distribution<int32_t>(low, high)(random);
  }
  // Text long enough to fill several blocks.
  void SetLongText() {
    // 1400 lines of 37 characters make 51800 characters.
    std::u16string text;
    for (int i = 0; i < 1400; ++i) text += u"a line of text for the section cache\n";
    SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  void TypeAt(int32_t at, WCHAR c) {
    // Equal ends place the caret without selecting text, so the character that follows is inserted
    // and replaces nothing.
    INT caret[2] = {at, at};
    SendMessageW(editor_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(caret));
    SendMessageW(editor_, WM_CHAR, c, 0);
  }
};

TEST_F(SectionNumberCacheRoad, MessagesNeverLeaveAStaleCount) {
  std::mt19937 random(4242);
  SetLongText();
  int most_blocks = 0;
  int most_sections = 0;
  for (int step = 0; step < 60; ++step) {
    const int action = Pick(random, 0, 9);
    // The length is read again for each step, because the step before may have changed it.
    const int32_t at = Pick(random, 0, Length());
    if (action <= 3) TypeAt(at, u'x');
    if (action == 4) TypeAt(at, u'\r');
    if (action >= 5 && action <= 8) {
      // The actions 6 and 8 send 0x100, 5 and 7 send 0x200, and both kinds must report success
      // with 1.
      EXPECT_EQ(SendMessageW(editor_, QDM_INSERTSECTIONBREAK, action % 2 == 0 ? 0x100 : 0x200, at), 1) << step;
    }
    if (action == 9) SetLongText();  // the block list is built anew
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      // The window's own lookups (the caret notices of the layout pass) filled the cache.
      const char* why = "";
      // This check has to come before the test's own lookups, which would overwrite what the
      // window had remembered.
      ASSERT_TRUE(qd::CheckSectionNumberCache(instance, &why)) << step << ": " << why;
      qd::testing_store::ExpectLookupsMatchWalk(instance, random, step);
      ASSERT_TRUE(qd::CheckDocument(instance, &why)) << step << ": " << why;
      most_blocks = std::max<int>(most_blocks, instance->block_count);
      // The number at the end of the last block is the count of sections in the document. The
      // maximum is kept because setting the text anew can lower it.
      most_sections = std::max(most_sections, qd::GetSectionNumberAtPos(instance, instance->last_block, instance->last_block->length));
    });
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(most_blocks, 1);
  EXPECT_GT(most_sections, 3);
}

}  // namespace
}  // namespace qdtest
