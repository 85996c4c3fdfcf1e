// Text frames: a nested editor window as an object, its settings through the owner's frame
// messages, and its notifications reaching the host as the owner's.
#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace objects_test {
namespace {

// Finds the frame's window among the editor's children by its control id, so the fixture does not
// depend on QDM_GETOBJECTWINDOW. Settings go to the owner with id_; frame_ serves for typing and
// as the sender of notifications.
class TextFrame : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    id_ = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 600, 600, 3000, 1500)));
    ASSERT_NE(id_, 0);
    // There is just one frame at this point, so at most one child matches; without a match the
    // assertion below stops the test.
    for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      if (GetDlgCtrlID(h) == 0x8007) frame_ = h;
    }
    ASSERT_NE(frame_, nullptr);
  }
  uint16_t BorderWidth() {
    // Starts at a value no test expects, so a width that was not written cannot pass for 0, which
    // means no border.
    uint16_t width = 0xFFFF;
    EXPECT_EQ(Send(QDM_GETTEXTFRAMEBORDERWIDTH, id_, reinterpret_cast<LPARAM>(&width)), 1);
    return width;
  }
  uint16_t id_ = 0;
  HWND frame_ = nullptr;
};

TEST_F(TextFrame, ANewFrameHasItsBorderAndMargins) {
  EXPECT_EQ(Send(QDM_GETOBJECTKIND, id_), 5);
  EXPECT_EQ(BorderWidth(), 15);
  RECT margins{};
  EXPECT_EQ(Send(QDM_GETTEXTFRAMEMARGINS, id_, reinterpret_cast<LPARAM>(&margins)), 1);
  EXPECT_EQ(margins.left, 114);
  EXPECT_EQ(margins.top, 57);
  EXPECT_EQ(margins.right, 114);
  EXPECT_EQ(margins.bottom, 57);
  // The stored size and scales are those asked for.
  const RECT stored = StoredRect(id_);
  // Differences are compared rather than edges, as the position does not matter here.
  EXPECT_EQ(stored.right - stored.left, 3000);
  EXPECT_EQ(stored.bottom - stored.top, 1500);
}

TEST_F(TextFrame, SettingsGoThroughTheOwnerAndTellTheHost) {
  // Clears what the insertion logged, so the count below belongs to the one border change before
  // it.
  Log() = qdtest::HostLog{};
  EXPECT_EQ(Send(QDM_SETTEXTFRAMEBORDERWIDTH, id_, 0), 2);
  EXPECT_EQ(BorderWidth(), 0) << "no border";
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_TEXTFRAMECHANGED), 1);
  EXPECT_EQ(Send(QDM_SETTEXTFRAMEBORDERWIDTH, id_, 30), 2);
  EXPECT_EQ(BorderWidth(), 30);
  RECT wider{200, 100, 200, 100};
  EXPECT_EQ(Send(QDM_SETTEXTFRAMEMARGINS, id_, reinterpret_cast<LPARAM>(&wider)), 2);
  RECT margins{};
  Send(QDM_GETTEXTFRAMEMARGINS, id_, reinterpret_cast<LPARAM>(&margins));
  EXPECT_EQ(margins.left, 200);
  EXPECT_EQ(margins.bottom, 100);
  EXPECT_EQ(Send(QDM_GETTEXTFRAMEOPTIONS, id_), 32);
  Send(QDM_SETTEXTFRAMEOPTIONS, id_, 0x40);
  // The result is 64 and not 96: the new option takes the place of the former 32 instead of being
  // added to it.
  EXPECT_EQ(Send(QDM_GETTEXTFRAMEOPTIONS, id_), 64);
}

TEST_F(TextFrame, TheOwnersBackgroundOnRequest) {
  Send(QDM_SETBACKCOLOR, 0, 0x123456);
  // This value is a request and not a colour: the getter then reports the owner's background,
  // which had to be set first.
  EXPECT_NE(Send(QDM_SETTEXTFRAMEBACKCOLOR, id_, 0x50000000), 0);
  COLORREF colour = 0;
  Send(QDM_GETTEXTFRAMEBACKCOLOR, id_, reinterpret_cast<LPARAM>(&colour));
  EXPECT_EQ(colour, 0x123456u);
}

TEST_F(TextFrame, OnlyATextFrameBecomesTheFormattingTarget) {
  const auto image = static_cast<uint16_t>(InsertPng(20, 20));
  ASSERT_NE(image, 0);
  // The image is refused with 0, while -1, the frame's id and 0 are all accepted with 1.
  EXPECT_EQ(Send(QDM_SETCURRENTTEXTFRAME, 0, image), 0);
  EXPECT_EQ(Send(QDM_SETCURRENTTEXTFRAME, 0, -1), 1);
  EXPECT_EQ(Send(QDM_SETCURRENTTEXTFRAME, 0, id_), 1);
  EXPECT_EQ(Send(QDM_SETCURRENTTEXTFRAME, 0, 0), 1);
  EXPECT_EQ(Send(QDM_GETTEXTFRAMEBORDERWIDTH, image, 0), 0) << "an image is no frame";
}

TEST_F(TextFrame, TheFramesNoticesReachTheHostAsTheOwners) {
  Log() = qdtest::HostLog{};
  Type(u"x", frame_);
  Send(WM_NULL, 0, 0);
  bool seen = false;
  for (const qdtest::HostEvent& e : Log().events) {
    // Notices that name the frame's own window as sender are passed over; only those sent in the
    // editor's name count.
    if (e.message != WM_NOTIFY || e.code != QDN_CONTENTCHANGED || e.record.hwndFrom != editor_) continue;
    seen = true;
    EXPECT_EQ(e.record.value, 0u);
    // The frame's id travels in the high word, so id 1 gives 0x10000. Shifting as unsigned keeps
    // ids from 0x8000 up from overflowing a signed value.
    EXPECT_EQ(e.record.parameter, static_cast<int32_t>(static_cast<uint32_t>(id_) << 16));
  }
  // Without this the test would pass if no notice had arrived, as the checks in the loop would
  // never run.
  EXPECT_TRUE(seen);
}

TEST_F(TextFrame, FocusInTheFrameActivatesItAndLeavingEndsIt) {
  Log() = qdtest::HostLog{};
  SendMessageW(editor_, WM_COMMAND, MAKEWPARAM(0x8007, 1796), reinterpret_cast<LPARAM>(frame_));
  // Fatal, because the pointer filled in below stays null if there is no such event.
  ASSERT_EQ(Log().Count(WM_NOTIFY, QDN_TEXTFRAMEACTIVATED), 1);
  const qdtest::HostEvent* activated = nullptr;
  for (const qdtest::HostEvent& e : Log().events) {
    if (e.message == WM_NOTIFY && e.code == QDN_TEXTFRAMEACTIVATED) activated = &e;
  }
  // Read before the next message is sent, since the pointer refers to an entry of a log that may
  // then grow.
  EXPECT_EQ(activated->record.value, id_);
  SendMessageW(editor_, WM_COMMAND, MAKEWPARAM(0x8007, 1884), reinterpret_cast<LPARAM>(frame_));
  EXPECT_EQ(Log().Count(WM_NOTIFY, QDN_TEXTFRAMEDEACTIVATED), 1);
  // Leaving again finds no active frame.
  EXPECT_EQ(Send(QDM_ACTIVATETEXTFRAME, 0, 0), 1);
}

// The frame grows from 3000 to 4500 and from 1500 to 3000. Counted as scaling that would be 150
// and 200 percent, but a frame takes it as a new size and stays at 100.
TEST_F(TextFrame, ScalingAFrameChangesItsSizeNotItsScales) {
  RECT r = StoredRect(id_);
  r.right = r.left + 4500;
  r.bottom = r.top + 3000;
  EXPECT_EQ(Send(QDM_SCALEOBJECT, id_, reinterpret_cast<LPARAM>(&r)), 2);
  const RECT now = StoredRect(id_);
  EXPECT_EQ(now.right - now.left, 4500);
  EXPECT_EQ(now.bottom - now.top, 3000);
  // Zeroed apart from the version, so the scales of 100 must come from the editor.
  ObjectInsertRequest attributes{};
  attributes.version = 3405;
  ASSERT_EQ(Send(QDM_GETOBJECTATTRIBUTESEX, id_, reinterpret_cast<LPARAM>(&attributes)), 1);
  EXPECT_EQ(attributes.horizontal_scale, 100);
  EXPECT_EQ(attributes.vertical_scale, 100);
}

}  // namespace
}  // namespace objects_test
