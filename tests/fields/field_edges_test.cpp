// The edge flags of a caret offset against a text field: a two-character field with flag
// 0x10 between plain characters, with and without an empty typing run at the offset.
#include <gtest/gtest.h>

#include <cstdint>

#include "edit/typing_fixture.h"
#include "fields/field_edges.h"
#include "store/char_run.h"

namespace qdtest {
namespace {

using namespace qd::field_edge;

class FieldEdgesTest : public TypingTest {
 protected:
  // "ab" + field 5 over "XY" + "cd".
  void SetUp() override {
    TypingTest::SetUp();
    SetText(u"abXYcd\n");
    Select(4, 2);
    ASSERT_EQ(2, Send(QDM_SETFONTATTRIBUTES, 0x4, 0));
    WithInstance(editor_, [](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      ASSERT_EQ(3, block->run_count());
      block->Run(2).field_id = 5;
      block->Run(2).field_flags = 0x10;
      instance->field_count = 1;
    });
  }
  // Inserts an empty run as run k, in run `like`'s format, with that run's field only when
  // it is the field. It takes no font reference: the test removes it again.
  void AddTypingRun(uint16_t k, uint16_t like) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::CTextBlock* block = instance->first_block;
      qd::CharRun run = block->Run(like);
      run.start = static_cast<uint16_t>(k > 1 ? qd::RunLast(block->Run(k - 1)) + 1 : 1);
      run.length = 0;
      if (like != 2) {
        run.field_id = 0;
        run.field_flags = 0;
      }
      ASSERT_TRUE(block->runs.Insert(k - 1u, run));
    });
  }
  void RemoveRun(uint16_t k) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      instance->first_block->runs.Erase(k - 1u, 1);
    });
  }
  uint8_t EdgeAt(int offset, bool force = false, uint16_t* field = nullptr) {
    uint8_t e = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      e = qd::FindFieldEdgeAtPos(instance->first_block, offset, nullptr, field, force);
    });
    return e;
  }
};

TEST_F(FieldEdgesTest, PlainOffsetsAroundAField) {
  struct Case {
    int offset;
    uint8_t edges;
  };
  const Case cases[] = {{1, 0}, {2, kStarts}, {3, kAfterFirst}, {4, kEnds}, {5, kOneAfterEnd}, {6, 0}};
  for (const Case& c : cases) EXPECT_EQ(c.edges, EdgeAt(c.offset)) << c.offset;
  uint16_t field = 0;
  EXPECT_EQ(kStarts, EdgeAt(2, false, &field));
  EXPECT_EQ(5, field);
}

TEST_F(FieldEdgesTest, TheTypingRunSaysOnWhichSideTheCaretStands) {
  AddTypingRun(2, 2);  // an empty run of the field right before it
  EXPECT_EQ(kStarts | kTypingInside, EdgeAt(2));
  RemoveRun(2);
  AddTypingRun(3, 3);  // an empty run without field right behind it
  EXPECT_EQ(kEnds | kTypingOutside, EdgeAt(4));
  RemoveRun(3);
}

TEST_F(FieldEdgesTest, AFieldWithoutEdgesCountsOnlyWhenForced) {
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->first_block->Run(2).field_flags = 0; });
  EXPECT_EQ(0, EdgeAt(4));
  EXPECT_EQ(kEnds, EdgeAt(4, true));
}

}  // namespace
}  // namespace qdtest
