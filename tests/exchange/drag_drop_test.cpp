// Drag and drop through what a user and a host do: dragging the selection inside a window
// with the mouse (the in-process drag loop fed by injected input), drops from another
// window, forwarded events with their auto-scroll, and the hosted drag loop.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "exchange/data_object.h"
#include "exchange_fixture.h"
#include "qd34.h"
#include "qdwin/ole.h"
#include "qdwin/test.h"
#include "undo/undo_list.h"

namespace qdtest {
namespace {

// The bit shared with kDropOnly lets a window take drops; 0x800000 adds dragging its own
// selection.
constexpr WPARAM kDropAndDrag = 0x400000 | 0x800000;
constexpr WPARAM kDropOnly = 0x400000;
constexpr uint32_t kHostedDisplayBit = 0x200000;

// The steps the drag loop takes when it waits for input, one per wait.
std::vector<std::function<void()>>* pending_steps = nullptr;
// The step leaves the queue before it runs, so a step that brings the loop back here cannot run
// twice. An empty queue feeds nothing, which is why the queued steps in these tests end with a
// button release or Escape, something that finishes the drag.
void FeedDragLoop(void* /*context*/) {
  if (pending_steps == nullptr || pending_steps->empty()) return;
  std::function<void()> step = pending_steps->front();
  pending_steps->erase(pending_steps->begin());
  step();
}

class DragDropTest : public ExchangeTest {
 protected:
  // With the manual clock, the drag delay and the scroll delay pass only when a test advances
  // time, so results do not depend on the machine's speed. The windows are shown because injected
  // mouse input needs a visible window under the pointer.
  void SetUp() override {
    ExchangeTest::SetUp();
    QdTestUseManualClock(TRUE);
    QdTestResetInput();
    QdTestSetDragIdleHook(&FeedDragLoop, nullptr);
    pending_steps = &steps_;
    ShowWindow(parent_, SW_SHOW);
    ShowWindow(editor_, SW_SHOW);
    UpdateWindow(editor_);
  }
  // The hook and the global pointer go first, because the queue they lead to is a member of this
  // fixture and dies with it.
  void TearDown() override {
    QdTestSetDragIdleHook(nullptr, nullptr);
    pending_steps = nullptr;
    QdTestResetInput();
    ExchangeTest::TearDown();
  }

  // The screen point of the character boundary at a position on the first line.
  static POINT ScreenPointOf(HWND window, int32_t position) {
    // The control itself is asked pixel by pixel, so no test depends on font widths. The first x
    // that maps to the position is returned, at a height of 8 pixels, inside the first line.
    for (int x = 0; x < 400; ++x) {
      POINT client{x, 8};
      if (SendMessageW(window, QDM_CHARFROMPOINT, 0, reinterpret_cast<LPARAM>(&client)) == position) {
        ClientToScreen(window, &client);
        return client;
      }
    }
    // The failure is recorded but the helper goes on with point (0, 0), so later mismatches in the
    // same test may just follow from this one.
    ADD_FAILURE() << "no point for position " << position;
    return POINT{};
  }
  // The result is -1 if the window has no undo list. A test that expects 0 thus proves both that
  // undo is on and that no group was left open.
  static int GroupDepth(HWND window) {
    int depth = -1;
    WithInstance(window, [&](qd::CEditorInstance* instance) {
      if (instance->undo_list != nullptr) depth = instance->undo_list->depth;
    });
    return depth;
  }
  // Presses on the selection at `from`, waits out the drag delay (the drag loop runs inside
  // it) and lets the loop move to `to` and release there, Ctrl held for a copy.
  void DragWithMouse(HWND from_window, int32_t from, HWND to_window, int32_t to, bool copy = false) {
    // Both points are worked out before the press, while the text still has its original layout.
    const POINT start = ScreenPointOf(from_window, from);
    const POINT end = ScreenPointOf(to_window, to);
    // Ctrl has to go down before the move and the release, since the drop decides between copy and
    // move by the keys held at that moment.
    if (copy) steps_.push_back([] { QdTestKeyDown(VK_CONTROL, 0); });
    steps_.push_back([end] { QdTestMouseMove(end.x, end.y); });
    steps_.push_back([end] { QdTestMouseButtonUp(VK_LBUTTON, end.x, end.y); });
    QdTestMouseButtonDown(VK_LBUTTON, start.x, start.y);
    QdTestPump();
    // The steps must be queued by now, because the whole drag takes place within this call. 210 ms
    // is past the delay, whereas the 100 ms in ReleaseBeforeTheDelayIsAClick are not.
    QdTestAdvanceTime(210);
    // Ctrl comes up after the loop has ended; any earlier and the copy would turn into a move.
    if (copy) QdTestKeyUp(VK_CONTROL, 0);
    QdTestPump();
  }

  // Each test has its own queue, which FeedDragLoop reaches through pending_steps.
  std::vector<std::function<void()>> steps_;
};

TEST_F(DragDropTest, MoveInsideTheWindowIsOneUndoStep) {
  Send(QDM_ENABLEUNDO, 1, 0);
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  SetText(u"abc def");
  Select(3, 0);
  (void)TakeError();
  DragWithMouse(editor_, 1, editor_, 7);
  // Taking "abc" out of positions 0 to 3 moves the drop point from 7 to 4, the end of " def", so
  // the result is " defabc". Without that correction the insertion would aim beyond the text.
  EXPECT_EQ(u" defabc", Text(editor_));
  EXPECT_EQ(0u, TakeError());
  // The deletion and the insertion share one undo group; depth 0 shows it was closed, and the
  // single undo below reverts both.
  EXPECT_EQ(0, GroupDepth(editor_));
  Send(QDM_UNDO, 0, 0);
  EXPECT_EQ(u"abc def", Text(editor_));
  Send(QDM_REDO, 0, 0);
  EXPECT_EQ(u" defabc", Text(editor_));
}

TEST_F(DragDropTest, FailedMoveKeepsTheTextAndClosesTheGroup) {
  Send(QDM_ENABLEUNDO, 1, 0);
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  SetText(u"abc def");
  Select(3, 0);
  const POINT start = ScreenPointOf(editor_, 1);
  const POINT end = ScreenPointOf(editor_, 7);
  // The steps are written out here instead of using DragWithMouse, because the failure must be
  // armed between the move and the release. Armed earlier, it would hit an allocation made while
  // starting the drag.
  steps_.push_back([end] { QdTestMouseMove(end.x, end.y); });
  steps_.push_back([end] {
    QdTestFailAllocations(1, TRUE);  // the drop finds no memory for the data it fetches
    QdTestMouseButtonUp(VK_LBUTTON, end.x, end.y);
  });
  QdTestMouseButtonDown(VK_LBUTTON, start.x, start.y);
  QdTestPump();
  QdTestAdvanceTime(210);
  // Allocation works again before the remaining messages are handled, so the failure is confined
  // to the drag.
  QdTestFailAllocations(0, FALSE);
  QdTestPump();
  // The source text may be deleted only once the drop has its data, so a failed drop must leave
  // the document whole.
  EXPECT_EQ(u"abc def", Text(editor_));
  EXPECT_EQ(0, GroupDepth(editor_));
  (void)TakeError();
}

TEST_F(DragDropTest, MoveInAFullDocumentStillFits) {
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  SetText(u"abc def");
  // The limit equals the present length. The move fits only if the removed text is counted: 7 - 3
  // + 3 = 7, while a copy would need 7 + 3 = 10.
  Send(QDM_SETMAXLENGTH, 7, 0);
  Select(3, 0);
  DragWithMouse(editor_, 1, editor_, 7);
  EXPECT_EQ(u" defabc", Text(editor_));
  // A copy would not fit.
  Select(3, 0);
  // The selection is now " de", the first three characters of the moved text, and the refused copy
  // leaves that text as it is.
  DragWithMouse(editor_, 1, editor_, 7, true);
  EXPECT_EQ(u" defabc", Text(editor_));
}

TEST_F(DragDropTest, CopyInsideTheWindowKeepsTheSelection) {
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  SetText(u"abc def");
  Select(3, 0);
  DragWithMouse(editor_, 1, editor_, 7, true);
  EXPECT_EQ(u"abc defabc", Text(editor_));
}

TEST_F(DragDropTest, DropOntoTheSelectionChangesNothing) {
  Send(QDM_ENABLEUNDO, 1, 0);
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  SetText(u"abc def");
  Select(3, 0);
  // The selection runs from 0 to 3, so these targets are its two edges and a point inside it. The
  // edges count as part of it.
  for (int32_t onto : {0, 2, 3}) {
    DragWithMouse(editor_, 1, editor_, onto);
    EXPECT_EQ(u"abc def", Text(editor_)) << onto;
    EXPECT_EQ(0, GroupDepth(editor_)) << onto;
    // Selecting again gives the next round a selection to press on, whatever the last drop left
    // behind.
    Select(3, 0);
  }
}

TEST_F(DragDropTest, CursorOverADraggableSelection) {
  SetText(u"abc def");
  Select(3, 0);
  POINT on = ScreenPointOf(editor_, 1);
  POINT off = ScreenPointOf(editor_, 6);
  // The helper returns screen points, but the hit test is given client coordinates.
  ScreenToClient(editor_, &on);
  ScreenToClient(editor_, &off);
  auto area = [this](POINT p) { return Send(QDM_HITTEST, 1, MAKELPARAM(p.x, p.y)); };
  EXPECT_EQ(1, area(on)) << "no dragging enabled";
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  // Area 5 stands for a selection that can be dragged. The same point gave 1 while dragging was
  // off, and a point outside the selection still gives 1.
  EXPECT_EQ(5, area(on));
  EXPECT_EQ(1, area(off));
}

TEST_F(DragDropTest, ReleaseBeforeTheDelayIsAClick) {
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  SetText(u"abc def");
  Select(3, 0);
  const POINT at = ScreenPointOf(editor_, 2);
  QdTestMouseButtonDown(VK_LBUTTON, at.x, at.y);
  QdTestPump();
  QdTestAdvanceTime(100);
  QdTestMouseButtonUp(VK_LBUTTON, at.x, at.y);
  QdTestPump();
  // Together with the first 100 ms this goes well past the drag delay, so a delay timer left
  // running after the release would start a drag here.
  QdTestAdvanceTime(300);
  INT pair[2] = {-1, -1};
  Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(pair));
  // The press left the selection alone because it might have begun a drag; the release turns it
  // into a click, which puts both ends at position 2.
  EXPECT_EQ(2, pair[0]);
  EXPECT_EQ(2, pair[1]);
  EXPECT_EQ(u"abc def", Text(editor_));
}

TEST_F(DragDropTest, MoveToAnotherWindowDeletesTheSource) {
  HWND other = Create(nullptr, RECT{10, 320, 410, 420}, 9);
  ASSERT_NE(other, nullptr);
  ShowWindow(other, SW_SHOW);
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  // The target accepts drops but cannot start a drag, which is enough for this side of the move.
  SendMessageW(other, QDM_SETSTYLEOPTIONS, kDropOnly, 0);
  SendMessageW(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"xy"));
  SetText(u"abc def");
  Select(3, 0);
  DragWithMouse(editor_, 1, other, 1);
  // The drop lands between "x" and "y", and the source then deletes its own selection, since the
  // effect was a move.
  EXPECT_EQ(u"xabcy", Text(other));
  EXPECT_EQ(u" def", Text(editor_));
  DestroyWindow(other);
}

TEST_F(DragDropTest, EscapeCancelsTheDrag) {
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  SetText(u"abc def");
  Select(3, 0);
  const POINT start = ScreenPointOf(editor_, 1);
  const POINT end = ScreenPointOf(editor_, 7);
  steps_.push_back([end] { QdTestMouseMove(end.x, end.y); });
  steps_.push_back([] { QdTestKeyDown(VK_ESCAPE, 0); });
  QdTestMouseButtonDown(VK_LBUTTON, start.x, start.y);
  QdTestPump();
  QdTestAdvanceTime(210);
  QdTestKeyUp(VK_ESCAPE, 0);
  // The loop ended with Escape while the button was still down. Letting go now must not count as a
  // drop.
  QdTestMouseButtonUp(VK_LBUTTON, end.x, end.y);
  QdTestPump();
  EXPECT_EQ(u"abc def", Text(editor_));
}

// A data object of another program with the formats given.
IDataObject* ForeignData(const std::vector<std::pair<UINT, std::vector<uint8_t>>>& items) {
  // The caller owns the one reference returned and releases it at the end of its test. The object
  // owns the blocks, since SetData is called with TRUE.
  IDataObject* data = nullptr;
  EXPECT_EQ(S_OK, qd::CreateDataObject(IID_IDataObject, reinterpret_cast<void**>(&data)));
  for (const auto& [format, bytes] : items) {
    FORMATETC etc{static_cast<CLIPFORMAT>(format), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = ExchangeTest::Block(bytes.data(), bytes.size());
    EXPECT_EQ(S_OK, data->SetData(&etc, &medium, TRUE));
  }
  return data;
}

// Plays the host that passes a drag event on and returns the effect the window chose. The point is
// in client coordinates. The record lives on the stack, which is enough because SendMessageW
// returns after the window has handled it.
DWORD Forward(HWND window, UINT message, POINT client, IDataObject* data, DWORD effects, DWORD keys = 0) {
  QDDRAGEVENT record{client.x, client.y, 1, keys, effects, data};
  return static_cast<DWORD>(SendMessageW(window, message, 0, reinterpret_cast<LPARAM>(&record)));
}

TEST_F(DragDropTest, ForwardedDropOfForeignText) {
  Send(QDM_SETSTYLEOPTIONS, kDropOnly, 0);
  SetText(u"ab");
  IDataObject* data = ForeignData({{CF_UNICODETEXT, WideBytes(u"XY")}});
  POINT at = ScreenPointOf(editor_, 1);
  ScreenToClient(editor_, &at);
  const DWORD both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
  EXPECT_EQ(0u, Forward(editor_, QDM_DRAGENTER, at, nullptr, both)) << "no data object, no effect";
  // With both effects allowed, a move is the default and Ctrl selects a copy. The keys are judged
  // anew for each event: the drop below comes without Ctrl and is a move again.
  EXPECT_EQ(DROPEFFECT_MOVE, Forward(editor_, QDM_DRAGENTER, at, data, both));
  EXPECT_EQ(DROPEFFECT_COPY, Forward(editor_, QDM_DRAGOVER, at, data, both, MK_CONTROL));
  EXPECT_EQ(DROPEFFECT_MOVE, Forward(editor_, QDM_DROP, at, data, both));
  EXPECT_EQ(u"aXYb", Text(editor_));
  data->Release();
}

TEST_F(DragDropTest, AcceptedFormatsFilterForeignData) {
  Send(QDM_SETSTYLEOPTIONS, kDropOnly, 0);
  Send(QDM_SETEXTRAOPTIONS, 0, 0);  // accepted transfer formats: none of RTF, objects, text, HTML
  SetText(u"ab");
  IDataObject* text = ForeignData({{CF_UNICODETEXT, WideBytes(u"XY")}});
  // The native format is not among the filtered ones, so this object is accepted although the text
  // beside it is not.
  IDataObject* native = ForeignData({{NativeFormat(), NativeImageOf(u"N")}, {CF_UNICODETEXT, WideBytes(u"XY")}});
  const POINT at{2, 8};
  EXPECT_EQ(0u, Forward(editor_, QDM_DRAGENTER, at, text, DROPEFFECT_COPY));
  EXPECT_EQ(DROPEFFECT_COPY, Forward(editor_, QDM_DRAGENTER, at, native, DROPEFFECT_COPY));
  text->Release();
  native->Release();
}

TEST_F(DragDropTest, ReadOnlyWindowTakesNoDrop) {
  Send(QDM_SETSTYLEOPTIONS, kDropOnly, 0);
  // The bit is set directly on the instance, while accepting drops stays enabled, so the refusal
  // must come from this bit and not from a missing drop target.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  IDataObject* data = ForeignData({{CF_UNICODETEXT, WideBytes(u"XY")}});
  EXPECT_EQ(0u, Forward(editor_, QDM_DRAGENTER, POINT{2, 8}, data, DROPEFFECT_COPY));
  data->Release();
}

TEST_F(DragDropTest, WindowWithoutDragStateAnswersNothing) {
  using DropTargetProc = DWORD (*)(HWND, UINT, const QDDRAGEVENT*);
  // The exported function is called directly, so a window without drag state is tested apart from
  // the message route used by Forward.
  auto export_proc = Export<DropTargetProc>("QDDropTarget");
  ASSERT_NE(export_proc, nullptr);
  IDataObject* data = ForeignData({{CF_UNICODETEXT, WideBytes(u"XY")}});
  QDDRAGEVENT record{2, 8, 1, 0, DROPEFFECT_COPY, data};
  EXPECT_EQ(0u, export_proc(editor_, QDM_DRAGENTER, &record));
  Send(QDM_SETSTYLEOPTIONS, kDropOnly, 0);
  EXPECT_EQ(DROPEFFECT_COPY, export_proc(editor_, QDM_DRAGENTER, &record));
  // The entered drag is closed before the state it belongs to is taken away.
  export_proc(editor_, QDM_DRAGLEAVE, &record);
  Send(QDM_SETSTYLEOPTIONS, 0x2000000, 0);  // clears accepting drops: the state goes
  EXPECT_EQ(0u, export_proc(editor_, QDM_DRAGENTER, &record));
  WithInstance(editor_, [](qd::CEditorInstance* instance) { EXPECT_EQ(nullptr, instance->drop_target); });
  data->Release();
}

TEST_F(DragDropTest, AutoScrollWaitsThenRepeats) {
  Send(QDM_SETSTYLEOPTIONS, kDropOnly, 0);
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0402, 0));
  std::u16string lines;
  for (int i = 0; i < 80; ++i) lines += u"line\n";
  SetText(lines);
  // Paging down first leaves room above, because the drag near the top edge scrolls upwards; at
  // offset 0 no movement could be seen.
  for (int i = 0; i < 5; ++i) Send(WM_VSCROLL, SB_PAGEDOWN, 0);
  auto scroll_y = [this] {
    int32_t y = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { y = instance->scroll_y; });
    return y;
  };
  ASSERT_GT(scroll_y(), 0);
  IDataObject* data = ForeignData({{CF_UNICODETEXT, WideBytes(u"XY")}});
  const POINT top{100, 5};
  ASSERT_NE(0u, Forward(editor_, QDM_DRAGENTER, top, data, DROPEFFECT_COPY));
  // The scroll effect is reported as soon as the pointer is in the edge zone, before anything has
  // moved.
  EXPECT_EQ(DROPEFFECT_COPY | DROPEFFECT_SCROLL, Forward(editor_, QDM_DRAGOVER, top, data, DROPEFFECT_COPY));
  const int32_t before = scroll_y();
  // The wait must be exceeded, not just reached: nothing happens at 50 ms and the first scroll
  // comes at 51. The next wait counts from that scroll, so 101 ms is again exactly 50 and 102 ms
  // is enough.
  QdTestAdvanceClock(50);
  Forward(editor_, QDM_DRAGOVER, top, data, DROPEFFECT_COPY);
  EXPECT_EQ(before, scroll_y()) << "not yet at 50 ms";
  QdTestAdvanceClock(1);
  Forward(editor_, QDM_DRAGOVER, top, data, DROPEFFECT_COPY);
  const int32_t first = scroll_y();
  EXPECT_LT(first, before) << "once at 51 ms";
  QdTestAdvanceClock(50);
  Forward(editor_, QDM_DRAGOVER, top, data, DROPEFFECT_COPY);
  EXPECT_EQ(first, scroll_y()) << "not again at 101 ms";
  QdTestAdvanceClock(1);
  Forward(editor_, QDM_DRAGOVER, top, data, DROPEFFECT_COPY);
  EXPECT_LT(scroll_y(), first) << "again at 102 ms";
  Forward(editor_, QDM_DRAGLEAVE, top, nullptr, 0);
  data->Release();
}

// The drop marks a host draws in hosted display: kind 3 with the mark's rectangle.
std::vector<RECT>* hosted_marks = nullptr;
// The callback is a plain function with no context argument, so it finds the test's list through a
// global. The rectangle is copied during the call, so the list does not depend on the sender's
// memory.
LRESULT RecordMarks(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == QDN_PLACEHOSTEDPOPUP && wparam == 3 && hosted_marks != nullptr) {
    hosted_marks->push_back(*reinterpret_cast<const RECT*>(lparam));
  }
  return 0;
}

TEST_F(DragDropTest, HostedDragLoopMovesAndEscapeEnds) {
  std::vector<RECT> marks;
  hosted_marks = &marks;
  Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&RecordMarks));
  Send(QDM_SETHOSTMODE, 3, 0);
  Send(QDM_SETBEHAVIOROPTIONS, kHostedDisplayBit, 0);
  Send(QDM_SETSTYLEOPTIONS, kDropAndDrag, 0);
  SetText(u"abc def");
  Select(3, 0);
  POINT from = ScreenPointOf(editor_, 1);
  POINT to = ScreenPointOf(editor_, 7);
  ScreenToClient(editor_, &from);
  ScreenToClient(editor_, &to);
  // These messages go straight to the window instead of through injected input. In hosted display
  // they drive the drag themselves, so the step queue stays empty here.
  auto send_mouse = [this](UINT message, WPARAM keys, POINT p) { Send(message, keys, MAKELPARAM(p.x, p.y)); };
  send_mouse(WM_LBUTTONDOWN, MK_LBUTTON, from);
  QdTestAdvanceTime(210);  // the drag delay; the hosted loop starts on timer 4
  send_mouse(WM_MOUSEMOVE, MK_LBUTTON, to);
  QdTestAdvanceTime(60);
  send_mouse(WM_LBUTTONUP, 0, to);
  EXPECT_EQ(u" defabc", Text(editor_));
  // At least two marks are needed for the first and the last to be different calls: one that shows
  // the mark and one that clears it with an empty rectangle.
  ASSERT_GE(marks.size(), 2u);
  EXPECT_FALSE(IsRectEmpty(&marks.front())) << "the mark shown at the drop point";
  EXPECT_TRUE(IsRectEmpty(&marks.back())) << "and removed";
  EXPECT_EQ(0u, TakeError());

  Select(3, 0);
  send_mouse(WM_LBUTTONDOWN, MK_LBUTTON, from);
  QdTestAdvanceTime(210);
  send_mouse(WM_MOUSEMOVE, MK_LBUTTON, to);
  // The key arrives by message because in this mode the host passes keys on; the release that
  // follows finds no drag to finish.
  Send(QDM_HOSTKEYDOWN, VK_ESCAPE, 0);
  send_mouse(WM_LBUTTONUP, 0, to);
  EXPECT_EQ(u" defabc", Text(editor_)) << "Escape ended the drag without a drop";
  // The callback is removed before the pointer is cleared, and both before the local list of marks
  // goes out of scope.
  Send(QDM_SETOWNERCALLBACK, 0, 0);
  hosted_marks = nullptr;
}

}  // namespace
}  // namespace qdtest
