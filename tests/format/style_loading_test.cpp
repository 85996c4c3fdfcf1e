// Taking over loaded styles: base indexes from a file are never trusted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/style_loading.h"

namespace qdtest {
namespace {

using namespace qd;

// One line of a loaded table. Both indexes count the rows from 1, and 0 names no row.
struct Row {
  const char16_t* name;
  uint32_t base;
  uint32_t following;
};

class StyleLoading : public ::testing::Test {
 protected:
  void SetUp() override {
    sheet_.paragraph_root = CreateStyleNode(StyleFormat{}, u"[Normal]", nullptr);
    existing_ = CreateStyleNode(StyleFormat{}, u"Kept", nullptr);
    AddChildStyle(sheet_.paragraph_root, existing_, 0);
  }
  void TearDown() override { FreeStyleTree(sheet_.paragraph_root); }
  // The table only points into records_, which is a member so that it outlives the call. Resolving
  // has to come before merging, which works on the resolved links. If the ASSERT fails, only Load
  // returns and taken_ keeps its old value.
  void Load(const std::vector<Row>& rows) {
    records_.clear();
    for (const Row& row : rows) records_.push_back(LoadedStyle{StyleFormat{}, row.name, row.base, row.following, nullptr, 0});
    LoadedStyleTable table{records_.data(), static_cast<uint32_t>(records_.size())};
    ASSERT_TRUE(ResolveLoadedStyles(&sheet_, &table));
    taken_ = MergeLoadedStyles(&sheet_, table);
  }
  StyleNode* Find(const char16_t* name) { return FindStyleByName(sheet_.paragraph_root, name); }
  StyleSheet sheet_{};
  StyleNode* existing_ = nullptr;
  std::vector<LoadedStyle> records_;
  uint32_t taken_ = 0;
};

TEST_F(StyleLoading, BadBaseIndexesResolveToTheRoot) {
  // 1 and 2 name each other, 3 names itself, 4 lies beyond the table, 5 is a proper child of 4.
  Load({{u"A", 2, 0}, {u"B", 1, 0}, {u"C", 3, 0}, {u"D", 99, 5}, {u"E", 4, 1}});
  StyleNode* root = sheet_.paragraph_root;
  ASSERT_NE(Find(u"A"), nullptr);
  ASSERT_NE(Find(u"B"), nullptr);
  // Which of the two is cut loose is left open; it is enough that one hangs from the root, since a
  // remaining cycle would never be reached from there.
  EXPECT_TRUE(Find(u"A")->parent == root || Find(u"B")->parent == root) << "the cycle is broken at the root";
  EXPECT_EQ(Find(u"C")->parent, root);
  EXPECT_EQ(Find(u"D")->parent, root);
  EXPECT_EQ(Find(u"E")->parent, Find(u"D"));
  EXPECT_EQ(Find(u"D")->following, Find(u"E"));
  EXPECT_EQ(Find(u"E")->following, Find(u"A"));
  EXPECT_EQ(taken_, 5u);
  // The loaded mark is temporary and must be gone from the whole tree after merging.
  for (StyleNode* n = root; n; n = NextInPreOrder(root, n)) EXPECT_EQ(n->flags & style_flag::kLoaded, 0u);
}

TEST_F(StyleLoading, AnExistingNameKeepsTheDocumentsDefinition) {
  // Row 1 is not taken because the name exists, but its index must still lead somewhere: New,
  // based on row 1, ends up under the document's own node. So only one style counts as taken.
  Load({{u"Kept", 0, 0}, {u"New", 1, 9}});
  EXPECT_EQ(Find(u"Kept"), existing_);
  EXPECT_EQ(Find(u"New")->parent, existing_);
  EXPECT_EQ(Find(u"New")->following, nullptr) << "an index beyond the table names nothing";
  EXPECT_EQ(taken_, 1u);
}

}  // namespace
}  // namespace qdtest
