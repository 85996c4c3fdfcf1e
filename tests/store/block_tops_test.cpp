// Block tops with a pending shift answer what shifting every later block at once would: seeded
// random shifts (forward through the document as a replace all goes, and back), direct sets,
// block inserts and deletes, each followed by reads in document order, backwards and at random,
// compared with a plain model of the tops.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "store/block_tops.h"
#include "store_fixture.h"

namespace qd::testing_store {
namespace {

class BlockTops : public StoreTest {
 protected:
  std::vector<CTextBlock*> Blocks() {
    std::vector<CTextBlock*> blocks;
    for (CTextBlock* b = first(); b != nullptr; b = b->next) blocks.push_back(b);
    return blocks;
  }
  void AddBlocks(int count) {
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(kOk, InsertTextBlock(instance(), instance()->last_block, 0, first(), 0, 0));
    }
  }
  // Every block where the model says, read in the given order of indexes.
  void ExpectTops(const std::vector<int32_t>& model, const std::vector<size_t>& order, int step) {
    const std::vector<CTextBlock*> blocks = Blocks();
    ASSERT_EQ(blocks.size(), model.size());
    for (size_t i : order) EXPECT_EQ(BlockTop(instance(), blocks[i]), model[i]) << "step " << step << ", block " << i;
  }
};

TEST_F(BlockTops, ReadsGiveWhatShiftingAtOnceGives) {
  AddBlocks(11);
  std::vector<int32_t> model;
  for (CTextBlock* b : Blocks()) {
    model.push_back(static_cast<int32_t>(model.size()) * 1000);
    SetBlockTop(instance(), b, model.back());
  }
  std::mt19937 random(7);
  auto below = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
  size_t cursor = 0;  // where a forward run of shifts stands
  for (int step = 0; step < 400; ++step) {
    std::vector<CTextBlock*> blocks = Blocks();
    const int kind = static_cast<int>(below(10));
    if (kind < 5) {
      // Mostly forward, as a replace all goes; now and then anywhere.
      cursor = kind < 4 ? std::min(blocks.size() - 1, cursor + below(3)) : below(blocks.size());
      const int32_t by = static_cast<int32_t>(below(600)) - 200;
      ShiftBlocksFrom(instance(), blocks[cursor], by);
      for (size_t i = cursor; i < model.size(); ++i) model[i] += by;
    } else if (kind < 6) {
      const size_t at = below(blocks.size());
      model[at] = static_cast<int32_t>(below(100000));
      SetBlockTop(instance(), blocks[at], model[at]);
    } else if (kind < 7 && blocks.size() < 20) {
      const size_t after = below(blocks.size());
      ASSERT_EQ(kOk, InsertTextBlock(instance(), blocks[after], 0, first(), 0, 0));
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(after) + 1, 0);  // a new block starts at 0
    } else if (kind < 8 && blocks.size() > 3) {
      const size_t at = below(blocks.size());
      ASSERT_EQ(kOk, DeleteTextBlock(instance(), blocks[at], true));
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
      cursor = std::min(cursor, model.size() - 1);
    } else if (kind < 9) {
      // The block a pass formats: settled, then read directly.
      const size_t at = below(blocks.size());
      SettleBlockTop(instance(), blocks[at]);
      EXPECT_EQ(SettledTop(blocks[at]), model[at]) << "step " << step;
    }
    std::vector<size_t> order;
    const int reads = static_cast<int>(below(3));
    for (size_t i = 0; i < model.size(); ++i) order.push_back(reads == 0 ? i : model.size() - 1 - i);
    if (reads == 2) order = {below(model.size()), below(model.size())};
    ExpectTops(model, order, step);
    if (HasFailure()) return;
  }
  SettleAllBlockTops(instance());
  const std::vector<CTextBlock*> blocks = Blocks();
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(SettledTop(blocks[i]), model[i]) << "block " << i;
}

// The first and last blocks are read without paying; a read pays up to the block it reads; a
// shift from before the first block that owes moves only the blocks between at once.
TEST_F(BlockTops, FirstAndLastAreReadWithoutPaying) {
  AddBlocks(4);
  std::vector<CTextBlock*> blocks = Blocks();
  for (size_t i = 0; i < blocks.size(); ++i) SetBlockTop(instance(), blocks[i], static_cast<int32_t>(i) * 100);
  ShiftBlocksFrom(instance(), blocks[2], 50);
  EXPECT_EQ(BlockTop(instance(), blocks[0]), 0);
  EXPECT_EQ(BlockTop(instance(), blocks[4]), 450);
  EXPECT_EQ(BlockTop(instance(), blocks[1]), 100);
  EXPECT_EQ(BlockTop(instance(), blocks[2]), 250);
  EXPECT_EQ(instance()->block_shift.from, blocks[2]) << "nothing was paid";
  EXPECT_EQ(BlockTop(instance(), blocks[3]), 350);
  EXPECT_EQ(instance()->block_shift.from, blocks[4]) << "paid up to the block read";
  ShiftBlocksFrom(instance(), blocks[1], -20);  // before the first that owes: the block between moves now
  EXPECT_EQ(instance()->block_shift.from, blocks[4]);
  const int32_t expected[] = {0, 80, 230, 330, 430};
  for (size_t i = 0; i < blocks.size(); ++i) EXPECT_EQ(BlockTop(instance(), blocks[i]), expected[i]) << i;
}

}  // namespace
}  // namespace qd::testing_store
