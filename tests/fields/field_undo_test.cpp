// Field messages undone and redone: the field's text and runs come back as they were.
#include <gtest/gtest.h>

#include <string>

#include "edit/typing_fixture.h"

namespace qdtest {
namespace {

// Inserts, deletes or changes a field by message, then sends undo, and in one test redo, and
// compares the document with its earlier state. The tests start from "xyz" with the caret at 2, so
// inserting "abc" gives "xyabcz" and a field with id 1.
class FieldUndoTest : public TypingTest {
 protected:
  LRESULT Insert(WPARAM flags, const char16_t* text) {
    return Send(QDM_INSERTFIELD, flags, reinterpret_cast<LPARAM>(text));
  }
  bool Exists(uint16_t id) { return Send(QDM_FIELDEXISTS, id, 0) != 0; }
};

TEST_F(FieldUndoTest, AnInsertedFieldIsUndoneAndRedone) {
  SetText(u"xyz");
  PlaceCaret(2);
  ASSERT_EQ(1, Insert(0, u"abc"));
  ASSERT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u"xyz", Document().substr(0, 3));
  EXPECT_FALSE(Exists(1));
  ASSERT_NE(0, Send(QDM_REDO, 0, 0));
  EXPECT_EQ(u"xyabcz", Document().substr(0, 6));
  EXPECT_TRUE(Exists(1));
  // The high word is the end, 5, and the low word the 1-based start, 3, which is "abc" in
  // "xyabcz".
  EXPECT_EQ((5 << 16) | 3, Send(QDM_GETFIELDPOSITION, 1, 0));
  ExpectWholeDocument();
}

TEST_F(FieldUndoTest, ADeletedFieldComesBackWithItsText) {
  SetText(u"xyz");
  PlaceCaret(2);
  ASSERT_EQ(1, Insert(0, u"abc"));
  ASSERT_EQ(2, Send(QDM_DELETEFIELD, 1, 1));
  EXPECT_EQ(u"xyz", Document().substr(0, 3));
  ASSERT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u"xyabcz", Document().substr(0, 6));
  EXPECT_TRUE(Exists(1));
  EXPECT_EQ((5 << 16) | 3, Send(QDM_GETFIELDPOSITION, 1, 0));
}

TEST_F(FieldUndoTest, AttributeChangesAreUndone) {
  SetText(u"xyz");
  PlaceCaret(2);
  ASSERT_EQ(1, Insert(0, u"abc"));
  const LRESULT before = Send(QDM_GETFIELDATTRIBUTES, 1, 0);
  ASSERT_EQ(1, Send(QDM_SETFIELDATTRIBUTES, 1, 0x0002));
  // Makes sure the attributes really changed; otherwise the comparison after the undo would pass
  // without proving anything.
  ASSERT_NE(before, Send(QDM_GETFIELDATTRIBUTES, 1, 0));
  ASSERT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(before, Send(QDM_GETFIELDATTRIBUTES, 1, 0));
}

}  // namespace
}  // namespace qdtest
