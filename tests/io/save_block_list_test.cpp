// The writer's SaveBlockList: capacity rules, lookups of the last equal key, the in-use
// guard, and freeing each kind of data.
#include <gtest/gtest.h>

#include "io/save_block_list.h"
#include "qdwin/kernel.h"
#include "qdwin/test_kernel.h"

namespace qdtest {
namespace {

// Runs a SaveBlockList through its resize, add, find, total and free functions and checks both the
// returned codes and the list's own fields. Blocks go in through AddSaveBlock, and their data is
// then freed through the list, not by the test. A nonzero in_use stops adding, and the kind
// decides how data is sized and freed.
TEST(SaveBlockList, CapacityGrowsByDoublingAndShrinksByHalves) {
  qd::SaveBlockList list;
  bool failed = false;
  struct Step {
    uint16_t n;
    bool changed;
    uint16_t capacity;
  } steps[] = {{1, true, 2}, {2, false, 2}, {3, true, 4}, {4, false, 4}, {9, true, 9}, {10, true, 18},
               {5, true, 9}, {4, true, 4}, {3, false, 4}, {0, true, 0}};
  // The steps share one list, so the order matters. From 4, a request for 9 exceeds the doubled 8
  // and gives exactly 9; 10 then doubles 9 to 18. 3 keeps 4, because half of that would not hold
  // three blocks.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.n);
    EXPECT_EQ(qd::ResizeSaveBlockList(&list, s.n, &failed), s.changed);
    EXPECT_FALSE(failed);
    EXPECT_EQ(list.capacity, s.capacity);
  }
  EXPECT_EQ(list.blocks, nullptr);
}

TEST(SaveBlockList, LookupsAddingInUseAndTotals) {
  qd::SaveBlockList list;
  // The keys run 1, 2, 1, 2, 1 with sizes 10 to 14, so the last block with key 1 is the one of 14
  // bytes.
  for (uint16_t i = 0; i < 5; ++i) {
    auto* data = new uint8_t[10 + i]();
    ASSERT_EQ(qd::AddSaveBlock(&list, {static_cast<uint16_t>(i % 2 + 1), data, 10u + i, 0}), qd::kOk);
  }
  qd::SaveBlock found;
  ASSERT_EQ(qd::GetObjectSaveBlock(&list, 1, &found), qd::kOk);
  EXPECT_EQ(found.key, 1);
  EXPECT_EQ(found.a, 14u) << "the last block with the key";
  ASSERT_EQ(qd::FindSaveBlock(&list, 7, &found), qd::kOk);
  EXPECT_EQ(found.key, 0) << "none";
  EXPECT_EQ(qd::GetSaveBlocksTotalSize(&list), 10u + 11 + 12 + 13 + 14);
  ++list.in_use;
  EXPECT_EQ(qd::AddSaveBlock(&list, {3, nullptr, 0, 0}), qd::kErrorSaveListInUse);
  --list.in_use;
  qd::FreeObjectSaveBlocks(&list);
  EXPECT_EQ(list.count, 0);
  // A count of 2 with no array: the lookup reports an error, while the total is simply 0.
  qd::SaveBlockList broken;
  broken.count = 2;
  EXPECT_EQ(qd::FindSaveBlock(&broken, 1, &found), qd::kErrorSaveListNoArray);
  EXPECT_EQ(qd::GetSaveBlocksTotalSize(&broken), 0u);
}

TEST(SaveBlockList, FootnoteTextsAreGlobalBlocks) {
  const UINT blocks = QdTestCountGlobalBlocks();
  qd::SaveBlockList list;
  list.kind = qd::SaveBlockKind::kFootnoteText;
  ASSERT_EQ(qd::AddSaveBlock(&list, {4, GlobalAlloc(GMEM_MOVEABLE, 40), 14, 16}), qd::kOk);
  ASSERT_EQ(qd::AddSaveBlock(&list, {5, GlobalAlloc(GMEM_MOVEABLE, 50), 14, 26}), qd::kOk);
  // 16 + 26: the last field is summed here, not the 14s.
  EXPECT_EQ(qd::GetSaveBlocksTotalSize(&list), 42u) << "the pieces' sizes";
  qd::FreeSaveBlocks(&list);
  EXPECT_EQ(QdTestCountGlobalBlocks(), blocks);
}

}  // namespace
}  // namespace qdtest
