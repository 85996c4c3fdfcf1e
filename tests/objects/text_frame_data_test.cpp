// Text frames made from stored data keep their document and frame settings; editing in a
// frame is one undoable step of its owner; the edit area under a point names the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects_fixture.h"

namespace objects_test {
namespace {

using Bytes = std::vector<uint8_t>;

// The tests pass these two codes to Notice, which puts them in the high word of WM_COMMAND's
// wparam. The owner opens an undo step on the first and closes it on the second.
constexpr WPARAM kFrameFocused = 1796;
constexpr WPARAM kFrameLeft = 1884;
// Compared with the low word of QDM_GETUNDOKINDS' result, so callers mask with 0xFFFF first.
constexpr int kTextFrameChangedKind = 38;

// Each test starts with one frame in the editor, reached in two ways: by id_ through messages to
// the owner, or directly through frame_. Both refer to the same object, so text typed into frame_
// shows up in what the owner saves and undoes.
class FrameData : public ObjectsTest {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can use id_ and frame_
  // unchecked.
  void SetUp() override {
    ObjectsTest::SetUp();
    id_ = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 600, 600, 3000, 1500)));
    ASSERT_NE(id_, 0);
    frame_ = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id_));
    ASSERT_NE(frame_, nullptr);
  }
  // Walks the object list from 0 and returns 0 when it ends without a text frame. Tests use it
  // after a load so as not to assume that the frame kept its id.
  uint16_t FirstFrame(HWND window) {
    for (auto id = static_cast<uint16_t>(SendMessageW(window, QDM_GETNEXTOBJECT, 0, 0)); id != 0;
         id = static_cast<uint16_t>(SendMessageW(window, QDM_GETNEXTOBJECT, id, 0))) {
      if (SendMessageW(window, QDM_GETOBJECTKIND, id, 0) == QDOBJ_TEXTFRAME) return id;
    }
    return 0;
  }
  // Sends one WM_CHAR for each UTF-16 unit, straight to the window given, whether or not it has
  // the focus.
  void TypeKeys(HWND window, const char16_t* keys) {
    for (const char16_t* k = keys; *k != 0; ++k) SendMessageW(window, WM_CHAR, *k, 1);
  }
  // Imitates the frame's notification to its owner, with the control id in the low word, so a
  // visit can be opened or closed without moving the real focus.
  void Notice(WPARAM code) { Send(WM_COMMAND, MAKEWPARAM(0x8007, code), reinterpret_cast<LPARAM>(frame_)); }
  uint16_t id_ = 0;
  HWND frame_ = nullptr;
};

struct FrameLook {
  uint16_t border = 0;
  RECT margins{};
  COLORREF border_colour = 0;
  COLORREF back_colour = 0;
  LRESULT options = 0;
};

// The first four settings are written through the pointer in lparam; the options come back as the
// message's result. Taking the owner as a parameter lets one reader serve the saved and the loaded
// editor.
FrameLook LookOf(HWND owner, uint16_t id) {
  FrameLook look;
  SendMessageW(owner, QDM_GETTEXTFRAMEBORDERWIDTH, id, reinterpret_cast<LPARAM>(&look.border));
  SendMessageW(owner, QDM_GETTEXTFRAMEMARGINS, id, reinterpret_cast<LPARAM>(&look.margins));
  SendMessageW(owner, QDM_GETTEXTFRAMEBORDERCOLOR, id, reinterpret_cast<LPARAM>(&look.border_colour));
  SendMessageW(owner, QDM_GETTEXTFRAMEBACKCOLOR, id, reinterpret_cast<LPARAM>(&look.back_colour));
  look.options = SendMessageW(owner, QDM_GETTEXTFRAMEOPTIONS, id, 0);
  return look;
}

TEST_F(FrameData, ALoadedFrameKeepsItsTextAndItsLook) {
  // Four different values, so that sides exchanged on the way through the file would show.
  RECT margins{200, 100, 260, 40};
  ASSERT_EQ(Send(QDM_SETTEXTFRAMEMARGINS, id_, reinterpret_cast<LPARAM>(&margins)), 2);
  ASSERT_EQ(Send(QDM_SETTEXTFRAMEBORDERWIDTH, id_, 30), 2);
  ASSERT_EQ(Send(QDM_SETTEXTFRAMEBORDERCOLOR, id_, 0x0000C0), 2);
  ASSERT_EQ(Send(QDM_SETTEXTFRAMEOPTIONS, id_, 0x40), 2);
  ASSERT_NE(Send(QDM_SETTEXTFRAMEBACKCOLOR, id_, 0x00E0F0), 0);
  Type(u"framed", frame_);
  const FrameLook before = LookOf(editor_, id_);
  // Makes sure the setting took hold before the save; otherwise the comparison after the load
  // would prove little.
  ASSERT_EQ(before.border, 30);
  const Bytes image = Save(editor_);

  // A second editor, so that what is checked can come only from the saved bytes.
  HWND other = Create(nullptr, RECT{10, 320, 410, 580}, 8);
  ASSERT_EQ(Load(other, image), 1) << std::hex << TakeError();
  const uint16_t loaded = FirstFrame(other);
  ASSERT_NE(loaded, 0);
  auto window = reinterpret_cast<HWND>(SendMessageW(other, QDM_GETOBJECTWINDOW, loaded, 0));
  EXPECT_EQ(Text(window).substr(0, 6), u"framed");
  const FrameLook after = LookOf(other, loaded);
  EXPECT_EQ(after.border, 30);
  EXPECT_EQ(after.margins.left, 200);
  EXPECT_EQ(after.margins.top, 100);
  EXPECT_EQ(after.margins.right, 260);
  EXPECT_EQ(after.margins.bottom, 40);
  EXPECT_EQ(after.border_colour, before.border_colour);
  // Equality with the earlier look would also hold if the colour had never been set, hence the
  // literal as well.
  EXPECT_EQ(after.border_colour, 0x0000C0u);
  EXPECT_EQ(after.back_colour, 0x00E0F0u);
  EXPECT_EQ(after.options, 64) << "double border";
}

// Zero is a real width that has to be stored: a load that fell back on the new frame's border
// would give 15 here.
TEST_F(FrameData, AFrameWithoutABorderLoadsWithout) {
  ASSERT_EQ(Send(QDM_SETTEXTFRAMEBORDERWIDTH, id_, 0), 2);
  const Bytes image = Save(editor_);
  HWND other = Create(nullptr, RECT{10, 320, 410, 580}, 8);
  ASSERT_EQ(Load(other, image), 1) << std::hex << TakeError();
  const uint16_t loaded = FirstFrame(other);
  ASSERT_NE(loaded, 0);
  const FrameLook after = LookOf(other, loaded);
  EXPECT_EQ(after.border, 0);
  EXPECT_EQ(after.options, 32);
  EXPECT_EQ(after.margins.left, 114) << "the new frame's margins travel too";
  EXPECT_EQ(after.margins.top, 57);
}

// The load's own result is not checked. What counts is that neither an object nor a half-made
// child window remains.
TEST_F(FrameData, AFrameWhoseDataCannotBeReadIsNotMade) {
  Type(u"framed", frame_);
  Bytes image = Save(editor_);
  uint16_t objects = 0;
  uint32_t offset = 0;
  // The object count is 16 bits at byte 8 and the offset of the first record 32 bits at byte 10.
  // Copying avoids a misaligned read, as 10 is no multiple of 4.
  std::memcpy(&objects, image.data() + 8, 2);
  std::memcpy(&offset, image.data() + 10, 4);
  ASSERT_EQ(objects, 1);
  // Keeps the overwrite of bytes offset + 36 to offset + 39 inside the image.
  ASSERT_LT(offset + 40, image.size());
  // The frame's own document starts behind the record's head: spoil its header.
  std::memset(image.data() + offset + 36, 0xFF, 4);
  HWND other = Create(nullptr, RECT{10, 320, 410, 580}, 8);
  (void)Load(other, image);
  EXPECT_EQ(FirstFrame(other), 0);
  EXPECT_EQ(CountChildren(other), 0) << "no window is left behind";
}

TEST_F(FrameData, EditingInTheFrameIsOneStepOfTheOwner) {
  Type(u"ab", frame_);
  // Drops the steps made so far, so that the undo below can only meet the visit, and "ab" is the
  // text it must return to.
  Send(QDM_CLEARUNDO, 0);
  Notice(kFrameFocused);
  TypeKeys(frame_, u"xyz");
  ASSERT_EQ(Text(frame_).substr(0, 5), u"abxyz");
  Notice(kFrameLeft);
  EXPECT_EQ(SendMessageW(frame_, QDM_UNDO, 0, 0), 0) << "the frame's own steps were handed over";
  // Three keys were typed, yet the single undo that follows removes them all: the owner holds the
  // visit as one step.
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0) & 0xFFFF, kTextFrameChangedKind);
  EXPECT_EQ(Send(QDM_UNDO, 0), 1);
  EXPECT_EQ(Text(frame_).substr(0, 2), u"ab");
  EXPECT_EQ(Text(frame_).find(u"xyz"), std::u16string::npos);
  EXPECT_EQ(Send(QDM_REDO, 0), 1);
  EXPECT_EQ(Text(frame_).substr(0, 5), u"abxyz");
}

TEST_F(FrameData, AVisitWithoutEditsLeavesNoStep) {
  Send(QDM_CLEARUNDO, 0);
  Notice(kFrameFocused);
  Notice(kFrameLeft);
  // Compared without the mask, so neither half of the result may report a step.
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0), 0);
  // The owner records again.
  TypeKeys(editor_, u"q");
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0) & 0xFFFF, 1);
}

// The same bracket as with Notice, but made by real focus changes: QDM_ACTIVATETEXTFRAME with the
// id moves the focus in, and with 0 moves it back to the owner.
TEST_F(FrameData, TheFocusGoingInAndOutBracketsTheStep) {
  ShowWindow(parent_, SW_SHOW);
  ShowWindow(editor_, SW_SHOW);
  SetFocus(editor_);
  Send(QDM_CLEARUNDO, 0);
  ASSERT_EQ(Send(QDM_ACTIVATETEXTFRAME, 0, id_), 1);
  ASSERT_EQ(GetFocus(), frame_);
  TypeKeys(frame_, u"xyz");
  ASSERT_EQ(Send(QDM_ACTIVATETEXTFRAME, 0, 0), 1);
  ASSERT_EQ(GetFocus(), editor_);
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0) & 0xFFFF, kTextFrameChangedKind);
  EXPECT_EQ(Send(QDM_UNDO, 0), 1);
  EXPECT_EQ(Text(frame_).find(u"xyz"), std::u16string::npos);
  // The owner records its own typing again.
  TypeKeys(editor_, u"q");
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0) & 0xFFFF, 1);
}

TEST_F(FrameData, APressInTheOwnersTextEndsTheFramesStep) {
  Type(u"owner text", editor_);
  Send(QDM_CLEARUNDO, 0);
  Notice(kFrameFocused);
  TypeKeys(frame_, u"xyz");
  // The first round closes the visit that typed "xyz", the second an empty one. Each round ends by
  // opening another visit, so the press after the loop has one to close too.
  for (const UINT press : {WM_LBUTTONDOWN, WM_RBUTTONDOWN}) {
    Send(press, press == WM_LBUTTONDOWN ? MK_LBUTTON : MK_RBUTTON, MAKELPARAM(2, 2));
    // In both cases the button's release message is the press plus one.
    Send(press + 1, 0, MAKELPARAM(2, 2));
    EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0) & 0xFFFF, kTextFrameChangedKind) << press;
    Notice(kFrameFocused);
  }
  // The second visit typed nothing: only the first step is there.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  Send(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  // Had an empty visit left a step, this one undo would have taken that and "xyz" would still be
  // there.
  EXPECT_EQ(Send(QDM_UNDO, 0), 1);
  EXPECT_EQ(Text(frame_).find(u"xyz"), std::u16string::npos);
}

TEST_F(FrameData, TheEditAreaUnderAPointNamesTheFrame) {
  RECT r{};
  GetWindowRect(frame_, &r);
  // Two points, because the rectangle is converted from screen to editor coordinates as its two
  // corners.
  MapWindowPoints(nullptr, editor_, reinterpret_cast<POINT*>(&r), 2);
  struct Case {
    int x, y;
    LRESULT area;
    SHORT id;
  };
  const SHORT id = static_cast<SHORT>(id_);
  // The right and bottom edges are exclusive, so right - 1 and bottom - 1 is the last pixel inside
  // the frame.
  for (const Case& c : {Case{r.left + 3, r.top + 3, 2, id}, Case{r.right - 1, r.bottom - 1, 2, id},
                        Case{r.right + 5, r.top + 3, 1, 0}, Case{r.left + 3, r.bottom + 5, 1, 0}}) {
    EditAreaRecord record{};
    record.x = c.x;
    record.y = c.y;
    // A value that is not expected in any case, so the 0 outside the frame has to be written by
    // the call.
    record.object_id = 99;
    EXPECT_EQ(Send(QDM_GETEDITAREA, 0, reinterpret_cast<LPARAM>(&record)), c.area) << c.x << "," << c.y;
    EXPECT_EQ(record.object_id, c.id);
  }
  // Of two frames over one point, the later one in the list.
  const auto second = static_cast<uint16_t>(Insert(QDOBJ_TEXTFRAME, Request(1, 600, 600, 3000, 1500)));
  ASSERT_NE(second, 0);
  EditAreaRecord record{};
  record.x = r.left + 3;
  record.y = r.top + 3;
  EXPECT_EQ(Send(QDM_GETEDITAREA, 0, reinterpret_cast<LPARAM>(&record)), 2);
  EXPECT_EQ(record.object_id, static_cast<SHORT>(second));
}

}  // namespace
}  // namespace objects_test
