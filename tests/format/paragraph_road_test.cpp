// Paragraph formats through the road a host takes: messages to a real editor window.
#include <gtest/gtest.h>

#include "qd34.h"
#include "qdwin/windows.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// Sends paragraph messages to a real editor window and checks the answers and the notification
// that a host gets. One test sets alignment over the whole text and then in a single paragraph,
// the other sets and reads the formatting device. A set message answers 2 for a change and 1 when
// the value was already in place.
class ParagraphRoad : public EditorTest {};

TEST_F(ParagraphRoad, AlignmentSetOverTheSelectionReadsBackAndNotifies) {
  HWND editor = Create();
  ASSERT_NE(editor, nullptr);
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"first\nsecond"));
  // The text has 5 + 1 + 6 = 12 characters, so this range covers both paragraphs.
  INT whole[2] = {0, 12};
  SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(whole));
  // Loading and selecting may log events of their own; clearing here leaves only those of the
  // alignment change to count.
  Log().events.clear();

  EXPECT_EQ(SendMessageW(editor, QDM_SETPARAALIGNMENT, 3, 0), 2);
  EXPECT_EQ(SendMessageW(editor, QDM_GETPARAALIGNMENT, 0, 0), 3);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1) << "delivered once, after the message";
  EXPECT_EQ(SendMessageW(editor, QDM_SETPARAALIGNMENT, 3, 0), 1) << "nothing left to change";
  EXPECT_EQ(SendMessageW(editor, QDM_SETPARAALIGNMENT, 9, 0), 1) << "out of range";

  // Only the caret's paragraph: the two now differ.
  INT caret[2] = {1, 1};
  SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(caret));
  EXPECT_EQ(SendMessageW(editor, QDM_SETPARAALIGNMENT, 1, 0), 2);
  SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(whole));
  // The first paragraph is now 1 and the second still 3, and 5 is the answer for a mixed
  // selection.
  EXPECT_EQ(SendMessageW(editor, QDM_GETPARAALIGNMENT, 0, 0), 5);
  DestroyWindow(editor);
}

TEST_F(ParagraphRoad, FormattingDeviceMessagesAnswerThroughTheWindow) {
  HWND editor = Create();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(SendMessageW(editor, QDM_SETFORMATTINGDEVICE, 4, 0), 0) << "kind 4 is ignored";
  EXPECT_EQ(SendMessageW(editor, QDM_SETFORMATTINGDEVICE, 1, 0), 2);
  EXPECT_EQ(SendMessageW(editor, QDM_GETFORMATTINGDEVICE, 0, 0), 1);
  EXPECT_EQ(SendMessageW(editor, QDM_SETFORMATTINGDEVICE, 1, 0), 1);
  DestroyWindow(editor);
}

}  // namespace
}  // namespace qdtest
