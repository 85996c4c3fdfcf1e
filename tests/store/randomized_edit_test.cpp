// A seeded random sequence of inserts, deletes, splits and merges, checked against a plain
// string after every step.
#include <gtest/gtest.h>

#include <random>

#include "store/block_split.h"
#include "store/position_lookup.h"
#include "store_fixture.h"

namespace qd::testing_store {
namespace {

class RandomizedEditTest : public StoreTest {
 protected:
  std::u16string RandomText(std::mt19937& random, int length) {
    static const char16_t kAlphabet[] = u"abc de\nfg\thé漢";
    std::uniform_int_distribution<int> pick(0, 12);
    std::u16string text;
    for (int i = 0; i < length; ++i) text += kAlphabet[pick(random)];
    return text;
  }

  // The block and offset of a document position for an edit (never the end of a block
  // that has a successor, whose last mark must stay).
  CTextBlock* BlockAt(int32_t position, uint16_t* offset) { return FindBlockAtPos(instance(), position, offset); }
};

TEST_F(RandomizedEditTest, MatchesAPlainStringModel) {
  std::mt19937 random(20240611);
  std::u16string model;
  int splits = 0;
  int merges = 0;
  for (int step = 0; step < 1500; ++step) {
    const int action = std::uniform_int_distribution<int>(0, 9)(random);
    const int32_t length = static_cast<int32_t>(model.size());
    if (action <= 5) {
      const int32_t position = std::uniform_int_distribution<int32_t>(0, length)(random);
      uint16_t offset = 0;
      CTextBlock* block = BlockAt(position, &offset);
      const std::u16string text = RandomText(random, std::uniform_int_distribution<int>(1, action == 0 ? 600 : 20)(random));
      ASSERT_EQ(kOk, Insert(block, offset, text)) << step;
      model.insert(static_cast<size_t>(position), text);
      // The block-size policy of the inserting operations.
      while (NeedsSplit(block) && SplitTextBlock(instance(), block) == kOk) {
        block = block->next;
        ++splits;
      }
    } else if (action <= 7 && length > 0) {
      const int32_t end = std::uniform_int_distribution<int32_t>(1, length)(random);
      uint16_t offset = 0;
      CTextBlock* block = BlockAt(end - 1, &offset);
      ++offset;  // the deletion ends after the character at end - 1
      const int limit = offset;
      int count = std::uniform_int_distribution<int>(1, 40)(random);
      if (count > limit) count = limit;
      // Keep a block's closing mark when it has a successor.
      if (block->next != nullptr && offset == block->length) {
        --offset;
        if (count > offset) count = offset;
      }
      if (count > 0) {
        ASSERT_EQ(kOk, Delete(block, offset, count)) << step;
        const int32_t doc_end = GetBlockStartPos(instance(), block) + offset;
        model.erase(static_cast<size_t>(doc_end - count), static_cast<size_t>(count));
      }
    } else if (action == 8) {
      for (CTextBlock* b = first(); b != nullptr; b = b->next) {
        if (b->length > 2000) {
          const ErrorCode rc = SplitTextBlock(instance(), b);
          ASSERT_TRUE(rc == kOk || rc == 0xE9E7) << step << " " << rc;
          splits += rc == kOk ? 1 : 0;
          break;
        }
      }
    } else {
      CTextBlock* b = first();
      if (b->next != nullptr) {
        const ErrorCode rc = MergeTextBlocks(instance(), b, b->next);
        ASSERT_TRUE(rc == kOk || rc == 0x39C3) << step;
        merges += rc == kOk ? 1 : 0;
      }
    }
    // A split may insert a paragraph mark where none was near; mirror it in the model.
    std::u16string document = DocumentText();
    if (document.size() == model.size() + 1) {
      size_t i = 0;
      while (i < model.size() && model[i] == document[i]) ++i;
      model.insert(i, 1, u'\n');
    }
    ASSERT_EQ(model, document) << step;
    const char* why = "";
    ASSERT_TRUE(CheckDocument(instance(), &why)) << step << ": " << why;
  }
  EXPECT_GT(splits, 10);
  EXPECT_GT(merges, 10);
}

}  // namespace
}  // namespace qd::testing_store
