// Where layout puts paragraph-anchored objects, and the lines that mode-2 objects push down.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace objects_test {
namespace {

class Placement : public ObjectsTest {
 protected:
  // The first line's column edges as layout left them.
  void ColumnOf(int32_t* left, int32_t* right) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      *left = instance->first_block->Line(1).text_area_left;
      *right = instance->first_block->Line(1).text_area_right;
    });
  }
  uint16_t InsertAligned(uint32_t alignment, int32_t width) {
    ObjectInsertRequest r = Request(1, 0, 0, width, 300, QDOF_PARAGRAPH | alignment);
    r.text_position = 0;
    r.distance_left = r.distance_top = r.distance_right = r.distance_bottom = 0;
    return static_cast<uint16_t>(Insert(QDOBJ_BARCODE, r));
  }
  int32_t LineTextTop(int line) {
    int32_t y = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      const qd::LineEntry& l = instance->first_block->Line(static_cast<uint32_t>(line));
      y = instance->first_block->top + l.top + l.text_top;
    });
    return y;
  }
};

TEST_F(Placement, AlignedObjectsKeepToTheColumnAndTheIndents) {
  Type(u"some text");
  int indents[5] = {720, 360, 0x8000, -1, -1};
  ASSERT_EQ(Send(QDM_SETINDENTS, 0, reinterpret_cast<LPARAM>(indents)), 2);
  int32_t left = 0, right = 0;
  ColumnOf(&left, &right);
  ASSERT_GT(right - left, 2000);
  const uint16_t to_right = InsertAligned(QDOF_ALIGN_RIGHT, 800);
  const uint16_t to_left = InsertAligned(QDOF_ALIGN_LEFT, 800);
  const uint16_t too_wide = InsertAligned(QDOF_ALIGN_CENTER, right - left + 5000);
  ASSERT_NE(to_right, 0);
  ASSERT_NE(to_left, 0);
  ASSERT_NE(too_wide, 0);
  EXPECT_EQ(StoredRect(to_right).right, right - 360) << "ends at the column's right edge less the right indent";
  EXPECT_EQ(StoredRect(to_left).left, left + 720);
  EXPECT_EQ(StoredRect(too_wide).left, left) << "a centred object wider than the room starts at the column's edge";
}

TEST_F(Placement, ModeTwoObjectsPushLinesBothFixedAndAnchored) {
  Type(u"first\nsecond");
  const int32_t first_top = LineTextTop(1);
  const int32_t second_top = LineTextTop(2);
  // A paragraph-anchored mode-2 object in the second paragraph pushes its own line only.
  ObjectInsertRequest anchored = Request(2, 0, 0, 600, 900, QDOF_PARAGRAPH);
  anchored.text_position = 7;
  anchored.distance_left = anchored.distance_top = anchored.distance_right = anchored.distance_bottom = 0;
  ASSERT_NE(Insert(QDOBJ_BARCODE, anchored), 0) << std::hex << TakeError();
  EXPECT_EQ(LineTextTop(1), first_top) << "an object anchored after the line does not push it";
  EXPECT_GE(LineTextTop(2), second_top + 900 - 30) << "its own line goes below it";
  // A fixed mode-2 object over the first line pushes it.
  ObjectInsertRequest fixed = Request(2, 0, first_top, 600, 400);
  fixed.distance_left = fixed.distance_top = fixed.distance_right = fixed.distance_bottom = 0;
  ASSERT_NE(Insert(QDOBJ_DRAWING, fixed), 0) << std::hex << TakeError();
  Send(QDM_SETZOOM, 100, 1);
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->first_block->line_count += 0; });
  EXPECT_GT(LineTextTop(1), first_top) << "a fixed mode-2 object pushes the line it covers";
}

}  // namespace
}  // namespace objects_test
