// The COM core and the in-process drag loop: task memory and media release, registration of
// drop targets, and DoDragDrop driven by injected input.
#include "tests/platform/user_test_window.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qdwin/ole.h"
#include "qdwin/test_ole.h"

namespace qdtest {
namespace {

// An object that counts its references and never frees itself.
struct Counted : IUnknown {
  // Starts at one for the test's own hold on the stack object, so a count of 2 means that someone
  // else holds it too.
  int refs = 1;
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
};

// A target that records the calls it gets and answers a fixed effect.
struct RecordingTarget final : IDropTarget {
  int refs = 1;
  // One letter for each call in order: E for enter, O for over, L for leave and D for drop.
  std::string calls;
  // Masks the effects on offer and never adds to them: copy and move offered (3) with an answer of
  // move (2) leaves 2, and an answer that was not offered leaves 0.
  DWORD answer = DROPEFFECT_COPY;
  // The point of the latest enter, over or drop; a leave carries no point and keeps the old one.
  POINT last{};
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG Release() override { return static_cast<ULONG>(--refs); }
  HRESULT DragEnter(IDataObject*, DWORD, POINT point, DWORD* effect) override {
    calls += "E";
    last = point;
    *effect &= answer;
    return S_OK;
  }
  HRESULT DragOver(DWORD, POINT point, DWORD* effect) override {
    calls += "O";
    last = point;
    *effect &= answer;
    return S_OK;
  }
  HRESULT DragLeave() override {
    calls += "L";
    return S_OK;
  }
  HRESULT Drop(IDataObject*, DWORD, POINT point, DWORD* effect) override {
    calls += "D";
    last = point;
    *effect &= answer;
    return S_OK;
  }
};

// Lives on the test's stack, so its reference counts are constants and a release frees nothing.
struct Source final : IDropSource {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  // Escape is looked at before the buttons, so it cancels even while the left button is held.
  // Otherwise the drag goes on until that button is up, which means a drop.
  HRESULT QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    return (keys & MK_LBUTTON) != 0 ? S_OK : DRAGDROP_S_DROP;
  }
  HRESULT GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// Any non-null data object will do: the loop only hands it on.
IDataObject* FakeData() { return reinterpret_cast<IDataObject*>(&FakeData); }

// The idle hook is a plain function and cannot capture the fixture, so it reaches the running
// test's queue through this pointer. It is null outside a test.
std::vector<std::function<void()>>* steps = nullptr;
// Runs one queued step for each idle call of the drag loop, so the loop handles the input of one
// step before the next is injected. An empty queue injects nothing, which is how a test lets the
// input run dry.
void NextStep(void*) {
  if (steps == nullptr || steps->empty()) return;
  // Copied out and erased before it runs, so a step may itself add to the queue.
  auto step = steps->front();
  steps->erase(steps->begin());
  step();
}

class OleTest : public UserTest {
 protected:
  void SetUp() override {
    UserTest::SetUp();
    ASSERT_EQ(S_OK, OleInitialize(nullptr));
    QdTestResetInput();
    steps = &steps_;
    // Installed last, when the queue pointer it depends on is already set.
    QdTestSetDragIdleHook(&NextStep, nullptr);
  }
  void TearDown() override {
    QdTestSetDragIdleHook(nullptr, nullptr);
    steps = nullptr;
    QdTestResetInput();
    OleUninitialize();
    UserTest::TearDown();
  }
  std::vector<std::function<void()>> steps_;
};

TEST_F(OleTest, InterfaceIdsAndTaskMemory) {
  EXPECT_TRUE(IsEqualGUID(&IID_IDataObject, &IID_IDataObject));
  EXPECT_FALSE(IsEqualGUID(&IID_IDropSource, &IID_IDropTarget));
  EXPECT_EQ(0x0000010Eu, IID_IDataObject.Data1);
  void* block = CoTaskMemAlloc(16);
  ASSERT_NE(block, nullptr);
  CoTaskMemFree(block);
  // S_FALSE is still a success that adds to the count, so it needs its own OleUninitialize.
  EXPECT_EQ(S_FALSE, OleInitialize(nullptr)) << "a second initialisation is counted";
  OleUninitialize();
}

TEST_F(OleTest, ReleaseStgMediumFreesByTypeOrThroughTheOwner) {
  Counted owner;
  STGMEDIUM medium{};
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 8);
  medium.pUnkForRelease = &owner;
  // Kept apart because the release clears the handle in the medium, and the block has to be
  // examined and freed afterwards.
  HGLOBAL kept = medium.hGlobal;
  ReleaseStgMedium(&medium);
  EXPECT_EQ(0, owner.refs) << "the owner was released";
  EXPECT_EQ(8u, GlobalSize(kept)) << "and the block left alone";
  EXPECT_EQ(nullptr, medium.hGlobal);
  // Only the type and the handle are filled in again; the owner pointer must have been cleared by
  // the first release for this one to free the block.
  medium.tymed = TYMED_HGLOBAL;
  medium.hGlobal = kept;
  ReleaseStgMedium(&medium);  // no owner: freed here (ASan would see a leak otherwise)
  EXPECT_EQ(0u, medium.tymed);
}

TEST_F(OleTest, LockingKeepsOneReference) {
  Counted object;
  EXPECT_EQ(S_OK, CoLockObjectExternal(&object, TRUE, FALSE));
  EXPECT_EQ(2, object.refs);
  EXPECT_EQ(S_OK, CoLockObjectExternal(&object, FALSE, TRUE));
  EXPECT_EQ(1, object.refs);
}

TEST_F(OleTest, RegistrationHoldsAReference) {
  HWND top = TopLevel();
  RecordingTarget target;
  EXPECT_EQ(S_OK, RegisterDragDrop(top, &target));
  EXPECT_EQ(2, target.refs);
  EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(top, &target));
  // One revoke brings the count from 2 back to 1, so the refused second registration kept no
  // reference.
  EXPECT_EQ(S_OK, RevokeDragDrop(top));
  EXPECT_EQ(1, target.refs);
  EXPECT_EQ(DRAGDROP_E_NOTREGISTERED, RevokeDragDrop(top));
  // Takes away the fixture's only initialisation. It is restored at the end of the test because
  // TearDown uninitialises once more.
  OleUninitialize();
  EXPECT_NE(S_OK, RegisterDragDrop(top, &target)) << "without OLE";
  ASSERT_EQ(S_OK, OleInitialize(nullptr));
}

// The windows cover x from 0 to 199 and from 300 to 499. The left target gets enter and over at
// the start, over at (60, 60) and leave when the pointer reaches (350, 60). The right one gets
// enter and over there, then the drop at (360, 70) with no further over.
TEST_F(OleTest, DragLoopFollowsThePointerAndDrops) {
  HWND left = TopLevel(0, 0, 200, 200);
  HWND right = TopLevel(300, 0, 200, 200);
  RecordingTarget left_target;
  RecordingTarget right_target;
  right_target.answer = DROPEFFECT_MOVE;
  ASSERT_EQ(S_OK, RegisterDragDrop(left, &left_target));
  ASSERT_EQ(S_OK, RegisterDragDrop(right, &right_target));
  // The button has to be down before the loop starts, since the source asks for a drop as soon as
  // it sees it up.
  QdTestMouseButtonDown(VK_LBUTTON, 50, 50);
  QdTestPump();
  steps_.push_back([] { QdTestMouseMove(60, 60); });
  steps_.push_back([] { QdTestMouseMove(350, 60); });
  steps_.push_back([] { QdTestMouseButtonUp(VK_LBUTTON, 360, 70); });
  Source source;
  DWORD effect = 0;
  EXPECT_EQ(DRAGDROP_S_DROP, DoDragDrop(FakeData(), &source, DROPEFFECT_COPY | DROPEFFECT_MOVE, &effect));
  EXPECT_EQ(DROPEFFECT_MOVE, effect);
  EXPECT_EQ("EOOL", left_target.calls);
  EXPECT_EQ("EOD", right_target.calls) << "the release drops at its own point";
  EXPECT_EQ(360, right_target.last.x);
  EXPECT_EQ(70, right_target.last.y);
  // The registrations point at targets on this stack frame, so they must end before the test
  // returns.
  RevokeDragDrop(left);
  RevokeDragDrop(right);
}

TEST_F(OleTest, EscapeOrNoInputCancels) {
  HWND top = TopLevel(0, 0, 200, 200);
  RecordingTarget target;
  ASSERT_EQ(S_OK, RegisterDragDrop(top, &target));
  QdTestMouseButtonDown(VK_LBUTTON, 50, 50);
  QdTestPump();
  // Key input goes to the window with the focus, so the escape needs one.
  SetFocus(top);
  steps_.push_back([] { QdTestKeyDown(VK_ESCAPE, 0); });
  Source source;
  // A value other than 0 to start with, so the check below proves that a cancelled drag writes the
  // effect.
  DWORD effect = 7;
  EXPECT_EQ(DRAGDROP_S_CANCEL, DoDragDrop(FakeData(), &source, DROPEFFECT_COPY, &effect));
  EXPECT_EQ(0u, effect);
  EXPECT_EQ('L', target.calls.back());
  // Escape must be up again before the second drag, which is to end for lack of input. The left
  // button was never released, so that drag still starts with it held.
  QdTestKeyUp(VK_ESCAPE, 0);
  QdTestPump();
  // With nothing more to come the loop does not wait for ever.
  target.calls.clear();
  EXPECT_EQ(DRAGDROP_S_CANCEL, DoDragDrop(FakeData(), &source, DROPEFFECT_COPY, &effect));
  EXPECT_EQ("EOL", target.calls);
  RevokeDragDrop(top);
}

}  // namespace
}  // namespace qdtest
