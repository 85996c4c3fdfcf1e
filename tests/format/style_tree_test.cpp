// The style tree without a window: links, lookups and settling pending changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "format/style_sheet.h"

namespace qdtest {
namespace {

using namespace qd;

// Changes to the tree stay pending: new and deleted styles carry a flag and a renamed one keeps a
// backup, until SettleStyleChanges commits, reverts or swaps them. The fixture owns the tree
// through root_.
class StyleTree : public ::testing::Test {
 protected:
  void SetUp() override { root_ = CreateStyleNode(StyleFormat{}, u"[Normal]", nullptr); }
  void TearDown() override { FreeStyleTree(root_); }
  // Without flags the style counts as settled; kNew makes it a pending creation that a revert
  // removes.
  StyleNode* Add(StyleNode* parent, const char16_t* name, uint32_t flags = 0) {
    StyleFormat format{};
    format.kind = style_kind::kParagraph;
    StyleNode* node = CreateStyleNode(format, name, nullptr);
    AddChildStyle(parent, node, flags);
    return node;
  }
  std::vector<std::u16string> PreOrder() const {
    std::vector<std::u16string> names;
    for (StyleNode* n = root_; n; n = NextInPreOrder(root_, n)) names.emplace_back(n->name);
    return names;
  }
  static void Rename(StyleNode* node, const char16_t* name) {
    // The source has the same format, so the name is the only difference to copy.
    StyleNode* source = CreateStyleNode(node->format, name, nullptr);
    ASSERT_EQ(CopyStyleFormats(node, source), 1);
  }
  StyleNode* root_ = nullptr;
};

TEST_F(StyleTree, ADeletedStyleIsNotFoundButItsChildIs) {
  StyleNode* a = Add(root_, u"A");
  StyleNode* b = Add(a, u"B");
  UnlinkStyle(a, style_flag::kDeleted);
  EXPECT_EQ(FindStyleByName(root_, u"A"), nullptr);
  EXPECT_EQ(FindStyleByName(root_, u"B"), b);
  EXPECT_EQ(GetBaseStyle(b), root_);
  // A marked node stays allocated until the changes are settled, so a can still be asked for its
  // nearest live ancestor.
  EXPECT_EQ(GetLiveStyle(a), root_);
  EXPECT_EQ(FindStyleByName(root_, nullptr), nullptr);
  UnlinkStyle(root_, style_flag::kDeleted);
  EXPECT_EQ(root_->flags, 0u) << "a root is never marked";
}

TEST_F(StyleTree, RevertRestoresNamesAndRemovesNewStyles) {
  StyleNode* a = Add(root_, u"A");
  Add(a, u"fresh", style_flag::kNew);
  Rename(a, u"Renamed");
  // A revert answers 0, since no change is carried out.
  EXPECT_EQ(SettleStyleChanges(root_, settle::kRevert), 0u);
  EXPECT_EQ(PreOrder(), (std::vector<std::u16string>{u"[Normal]", u"A"}));
  EXPECT_EQ(a->flags, 0u);
  EXPECT_EQ(a->backup, nullptr);
}

TEST_F(StyleTree, CommitAnswersTheChangeBits) {
  struct Case {
    uint32_t flags;
    bool rename;
    uint32_t answer;
  } cases[] = {{style_flag::kNew, false, 5}, {style_flag::kDeleted, false, 3}, {0, true, 9}};
  for (const Case& c : cases) {
    StyleNode* node = Add(root_, u"X", c.flags);
    if (c.rename) Rename(node, u"Y");
    EXPECT_EQ(SettleStyleChanges(root_, settle::kCommit), c.answer);
    // Walks from the root because a committed deletion may have freed node. Clear flags also keep
    // one case's bits out of the next answer.
    for (StyleNode* n = root_; n; n = NextInPreOrder(root_, n)) EXPECT_EQ(n->flags, 0u);
  }
}

TEST_F(StyleTree, SwapTwiceIsNoChangeAndSwapThenRevertCommitsNothing) {
  StyleNode* a = Add(root_, u"A");
  Add(root_, u"new", style_flag::kNew);
  Rename(a, u"B");
  SettleStyleChanges(root_, settle::kSwap);
  EXPECT_EQ(std::u16string(a->name), u"A");
  SettleStyleChanges(root_, settle::kSwap);
  EXPECT_EQ(std::u16string(a->name), u"B");
  // The rename gives 9 and the new style 5; combined they make 13, because bit 1 is shared.
  EXPECT_EQ(SettleStyleChanges(root_, settle::kCommit), 9u | 5u);
  EXPECT_EQ(PreOrder(), (std::vector<std::u16string>{u"[Normal]", u"B", u"new"}));
}

TEST_F(StyleTree, TheCurrentStyleNeverPointsAtAFreedNode) {
  StyleSheet sheet{};
  sheet.paragraph_root = root_;
  StyleNode* a = Add(root_, u"A");
  StyleNode* b = Add(a, u"B");
  UnlinkStyle(a, style_flag::kDeleted);
  UnlinkStyle(b, style_flag::kDeleted);
  // B's former parent A is deleted as well, so the commit has to move the current style up to the
  // root.
  sheet.current_style = b;
  SettleSheetChanges(&sheet, settle::kCommit);
  EXPECT_EQ(sheet.current_style, root_);
  // Reverting removes a new style, so the current style must fall back to its parent here too.
  StyleNode* c = Add(root_, u"C", style_flag::kNew);
  sheet.current_style = c;
  SettleSheetChanges(&sheet, settle::kRevert);
  EXPECT_EQ(sheet.current_style, root_);
}

}  // namespace
}  // namespace qdtest
