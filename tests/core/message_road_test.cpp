// The message road through the loaded module: the answers of the window procedure itself,
// the selection mapping of the edit messages, retired numbers, the read-only gate, routing
// to a sub-window and the deferred work after the outermost message.
#include <gtest/gtest.h>

#include <string>

#include "core/message_tables.h"
#include "core/notifications.h"
#include "support/editor_fixture.h"

namespace qdtest {
namespace {

// The platform's edit-control numbers EM_GETSEL (0xB0) and EM_SETSEL (0xB1), sent here to a window
// that is not an edit control.
constexpr UINT kEmGetSel = 176;
constexpr UINT kEmSetSel = 177;

// Each test gets a fresh window. The base SetUp must run before Create, and the window goes away
// before the base TearDown.
class MessageRoad : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    window_ = Create();
    ASSERT_NE(window_, nullptr);
  }
  // googletest runs TearDown even when SetUp failed, so the handle may be null; IsWindow covers a
  // window that is already gone.
  void TearDown() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
    EditorTest::TearDown();
  }
  // A failed ASSERT in here leaves only this helper; the calling test runs on.
  void SetText(const std::u16string& text) {
    ASSERT_EQ(SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())), 1);
  }
  HWND window_ = nullptr;
};

// Both answers must stay the same whatever the option and state words hold. 0x89 is DLGC_WANTCHARS
// (0x80), DLGC_HASSETSEL (0x08) and DLGC_WANTARROWS (0x01), so Tab stays with the dialog.
TEST_F(MessageRoad, IdentifiesInEveryState) {
  struct State {
    uint32_t behaviour;
    uint16_t state;
  };
  for (State s : {State{0, 0}, State{0x1, 0}, State{0, 0x1}, State{0x8000, 0x1}}) {
    WithInstance(window_, [&](qd::CEditorInstance* instance) {
      instance->behaviour_options = s.behaviour;
      instance->state_bits = s.state;
    });
    EXPECT_EQ(SendMessageW(window_, QDM_IDENTIFY, 0, 0), 100);
    EXPECT_EQ(SendMessageW(window_, WM_GETDLGCODE, 0, 0), 0x89);
  }
}

TEST_F(MessageRoad, TextGoesInAndComesOut) {
  SetText(u"ab\nc");
  // Four stored characters answer 5, because the paragraph mark counts as CR and LF: 2 + 2 + 1.
  EXPECT_EQ(SendMessageW(window_, WM_GETTEXTLENGTH, 0, 0), 5);
  EXPECT_EQ(Text(window_), u"ab\r\nc");
  char16_t small[3] = {u'x', u'x', u'x'};
  // The size includes the terminator: of 3 units 2 are text, and the third 'x' becomes the zero on
  // which the string built below relies.
  EXPECT_EQ(SendMessageW(window_, WM_GETTEXT, 3, reinterpret_cast<LPARAM>(small)), 2);
  EXPECT_EQ(std::u16string(small), u"ab");
  EXPECT_EQ(SendMessageW(window_, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(small)), 0);
  SetText(u"");
  EXPECT_EQ(Text(window_), u"");
}

TEST_F(MessageRoad, EditSelectionMessagesMapAndPack) {
  SetText(u"Hello world");
  EXPECT_EQ(SendMessageW(window_, kEmSetSel, 2, 5), 1);
  // QDM_GETSEL writes the caret first and the anchor second, while the edit message further down
  // writes start, then end.
  int32_t pair[2] = {};
  ASSERT_EQ(SendMessageW(window_, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair)), 1);
  EXPECT_EQ(pair[0], 5) << "caret = end";
  EXPECT_EQ(pair[1], 2) << "anchor = start";
  // -7 cannot be a position, so a pointer the window failed to write through would show.
  int32_t start = -7;
  int32_t end = -7;
  EXPECT_EQ(SendMessageW(window_, kEmGetSel, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)),
            (5 << 16) | 2);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 5);
  EXPECT_EQ(SendMessageW(window_, kEmGetSel, 0, 0), (5 << 16) | 2) << "null pointers write nothing";
  // A position past the end stands for the end.
  EXPECT_EQ(SendMessageW(window_, kEmSetSel, 0, 500), 1);
  // The text has 11 characters, so 500 becomes 11. The end sits in the high word and the start, 0,
  // in the low one.
  EXPECT_EQ(SendMessageW(window_, kEmGetSel, 0, 0), 11 << 16);
}

TEST_F(MessageRoad, SelectionBeyond65535AnswersMinusOne) {
  std::u16string text;
  // 700 paragraphs of 99 letters and a mark make 70000 positions. The text length below is 700 *
  // 101 = 70700, since each mark counts as two there.
  for (int i = 0; i < 700; ++i) text += std::u16string(99, u'a') + u"\n";
  // A window that scrolls keeps all of it in the main text (a fixed one clamps the selection).
  SendMessageW(window_, QDM_SETVIEWMODE, 0x0400, 0);
  SetText(text);
  ASSERT_EQ(SendMessageW(window_, WM_GETTEXTLENGTH, 0, 0), 70700);
  EXPECT_EQ(SendMessageW(window_, kEmSetSel, 3, 70000), 1);
  int32_t start = 0;
  int32_t end = 0;
  // 70000 does not fit in a 16-bit half, so the packed answer gives way to -1; the two pointers
  // still receive the full values.
  EXPECT_EQ(SendMessageW(window_, kEmGetSel, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end)), -1);
  EXPECT_EQ(start, 3);
  EXPECT_EQ(end, 70000);
  // The packed form of QDM_GETSEL marks the large caret with 0xFFFF.
  EXPECT_EQ(SendMessageW(window_, QDM_GETSEL, 0, 0), (3 << 16) | 0xFFFF);
}

TEST_F(MessageRoad, RetiredNumbersAnswerZeroWithTheUnsupportedError) {
  // Pins the table's size, so that adding or removing a retired number has to be done here as
  // well.
  ASSERT_EQ(qd::kRetiredMessageCount, 52u);
  for (size_t i = 0; i < qd::kRetiredMessageCount; ++i) {
    const UINT message = qd::kRetiredMessages[i];
    // Without clearing, notifications of earlier rounds would add to the count of one expected for
    // this message.
    Log().events.clear();
    EXPECT_EQ(SendMessageW(window_, message, 1, 2), 0) << message;
    EXPECT_EQ(TakeError(), 0x0B010E03u) << message;
    EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_ERROR), 1) << message;
  }
  EXPECT_EQ(QDERR_PUBLIC(QDERR_UNSUPPORTED_MESSAGE), 0x0B010E03u);
  EXPECT_EQ(QDERR_UNSUPPORTED_MESSAGE, 45955);
}

TEST_F(MessageRoad, TablesAreSortedAndDisjoint) {
  // Each range must begin after the last number of the one before, so no message can belong to two
  // entries.
  for (size_t i = 1; i < qd::kFamilyRangeCount; ++i) {
    EXPECT_GT(qd::kFamilyRanges[i].first, qd::kFamilyRanges[i - 1].last);
  }
  for (size_t i = 1; i < qd::kRoutedRangeCount; ++i) EXPECT_GT(qd::kRoutedRanges[i].first, qd::kRoutedRanges[i - 1].last);
  for (size_t i = 0; i < qd::kRetiredMessageCount; ++i) {
    // A retired number must not have a family as well; the strict order checked next also rules
    // out duplicates.
    EXPECT_EQ(qd::FindMessageFamily(qd::kRetiredMessages[i]), nullptr);
    if (i > 0) {
      EXPECT_GT(qd::kRetiredMessages[i], qd::kRetiredMessages[i - 1]);
    }
  }
  EXPECT_EQ(qd::FindMessageFamily(1132), qd::FindMessageFamily(13)) << "QDM_GETSEL and WM_GETTEXT are queries";
  EXPECT_TRUE(qd::IsRoutedMessage(12));
  EXPECT_FALSE(qd::IsRoutedMessage(1143));
}

TEST_F(MessageRoad, ReadOnlyWindowAnswersZeroToKeys) {
  SetText(u"abc");
  // The bit is set after the text went in, so the last comparison shows that the keys changed
  // nothing.
  WithInstance(window_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  EXPECT_EQ(SendMessageW(window_, WM_KEYDOWN, 'A', 0), 0);
  EXPECT_EQ(SendMessageW(window_, WM_CHAR, 'x', 0), 0);
  EXPECT_EQ(SendMessageW(window_, WM_LBUTTONUP, 0, 0), 0);
  EXPECT_EQ(Text(window_), u"abc");
}

// Stands in for a text frame. 77 can be told from the editor's own answer, as the test puts no
// text into the editor.
LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_GETTEXTLENGTH) return 77;
  return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(MessageRoad, RoutedMessageAnswersFromTheSubWindowAndRunsTheDeferredWork) {
  WNDCLASSEXW frame_class = {};
  frame_class.cbSize = sizeof(frame_class);
  frame_class.lpfnWndProc = FrameProc;
  frame_class.lpszClassName = u"QdTestFrame";
  RegisterClassExW(&frame_class);
  HWND frame = CreateWindowExW(0, u"QdTestFrame", u"", WS_CHILD, 0, 0, 20, 20, window_, nullptr, nullptr, nullptr);
  ASSERT_NE(frame, nullptr);
  // The notification is queued by hand and stays queued; the routed message that follows must
  // still deliver it, although the frame gave the answer.
  WithInstance(window_, [&](qd::CEditorInstance* instance) {
    instance->current_text_frame = frame;
    qd::QueueNotification(instance, QDN_CARETMOVED, 0, 1);
  });
  EXPECT_EQ(SendMessageW(window_, WM_GETTEXTLENGTH, 0, 0), 77);
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_CARETMOVED), 1);
  // A message the frame does not own stays with the window.
  EXPECT_EQ(SendMessageW(window_, QDM_GETSEL, 0, 0), 0);
  // The instance must let go of the handle before the frame is destroyed. The class comes last,
  // since Windows does not unregister a class that still has windows.
  WithInstance(window_, [](qd::CEditorInstance* instance) { instance->current_text_frame = nullptr; });
  DestroyWindow(frame);
  UnregisterClassW(u"QdTestFrame", nullptr);
}

TEST_F(MessageRoad, PendingSelfMessageIsSentAfterTheOutermostMessage) {
  // The literal has static storage, so the stored pointer is still good when the message goes out.
  WithInstance(window_, [](qd::CEditorInstance* instance) {
    instance->pending_message = WM_SETTEXT;
    instance->pending_lparam = reinterpret_cast<LPARAM>(u"later");
  });
  // WM_NULL has no effect of its own; it only gives the window an outermost message to finish.
  EXPECT_EQ(SendMessageW(window_, WM_NULL, 0, 0), 0);
  EXPECT_EQ(Text(window_), u"later");
  WithInstance(window_, [](qd::CEditorInstance* instance) { EXPECT_EQ(instance->pending_message, 0u); });
}

}  // namespace
}  // namespace qdtest
