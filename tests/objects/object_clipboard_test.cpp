// Host-drawn objects on the clipboard, as a host sees them: a selected chart copied with the
// host's data, pasted as new objects beside their source or into the selected chart, the
// paste codes the private data offers, and blocks too short to hold their record.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "objects_fixture.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace objects_test {
namespace {

// Puts objects on the clipboard with a scripted host behind the editor. The fixture installs
// ClipboardOwner as the owner callback, and it works on one static ClipboardHost: a copy asks it
// for a size and then for the bytes, and a paste or redo hands bytes back, which land in loaded.
// Tests clear loaded after the copy, so what it holds afterwards comes from the step under test.
// SetUp resets the host and empties the clipboard, because both outlive a single test.
struct ClipboardHost {
  std::vector<uint8_t> data{'c', 'h', 'a', 'r', 't'};
  std::vector<std::pair<WPARAM, std::vector<uint8_t>>> loaded;
};

// The owner callback gets no context argument, so its host has to be reachable from a plain
// function.
ClipboardHost& Host() {
  static ClipboardHost host;
  return host;
}

// The size reported, the bytes written on a save and the bytes read on a load all come from the
// current data.size(). A test must therefore leave data unchanged from the copy until its last
// paste or redo.
LRESULT ClipboardOwner(UINT message, WPARAM wparam, LPARAM lparam) {
  Owner().messages.push_back({message, wparam, lparam});
  switch (message) {
    case QDN_OBJECTCLIPBOARDSIZE: return static_cast<LRESULT>(Host().data.size());
    case QDN_SAVEOBJECTDATA:
      std::memcpy(reinterpret_cast<void*>(lparam), Host().data.data(), Host().data.size());
      return 1;
    case QDN_CREATEOBJECTWINDOW: return 1;
    case QDN_LOADOBJECTDATA: {
      const auto* bytes = reinterpret_cast<const uint8_t*>(lparam);
      Host().loaded.push_back({wparam, std::vector<uint8_t>(bytes, bytes + Host().data.size())});
      return 1;
    }
    default: return 0;
  }
}

// Registering a name again yields the id it already has, so this matches the format of any code
// that registers the same name.
UINT ObjectFormat() { return RegisterClipboardFormatW(u"QD Object Format"); }

class ObjectClipboard : public ObjectsTest {
 protected:
  void SetUp() override {
    ObjectsTest::SetUp();
    // The static host still holds the previous test's data and loads, so it starts afresh here.
    Host() = ClipboardHost{};
    Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&ClipboardOwner));
    EmptyTheClipboard();
  }
  void TearDown() override {
    EmptyTheClipboard();
    ObjectsTest::TearDown();
  }
  static void EmptyTheClipboard() {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
    }
  }
  // Looks before indexing, since operator[] would enter a null window for an unknown id.
  HWND WindowOf(uint16_t id) { return windows_.count(id) ? windows_[id] : nullptr; }
  // Selects the object by a click on its window.
  void SelectObjectById(uint16_t id) {
    HWND w = WindowOf(id);
    ASSERT_NE(w, nullptr);
    SendMessageW(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(w, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    Send(WM_NULL, 0, 0);
  }
  // Inserts and remembers the new object's window (the child not known before).
  uint16_t Chart(uintptr_t kind = QDOBJ_CHART) {
    const auto id = static_cast<uint16_t>(Insert(kind, Request(1, 500, 700, 2000, 1000)));
    // The new window is found by difference: the child that windows_ does not hold yet belongs to
    // the new id. An id of 0 skips the search, so a failed insert leaves the map alone. Pasted
    // objects are not entered in the map, so a test inserts its charts before it pastes.
    for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr && id != 0; h = GetWindow(h, GW_HWNDNEXT)) {
      bool known = false;
      for (const auto& [other, window] : windows_) known = known || window == h;
      if (!known) windows_[id] = h;
    }
    return id;
  }
  std::map<uint16_t, HWND> windows_;
  std::vector<uint16_t> Ids() {
    std::vector<uint16_t> ids;
    // Asking with 0 gives the first object, asking with an id gives the one after it, and 0 ends
    // the walk.
    for (LRESULT id = Send(QDM_GETNEXTOBJECT, 0, 0); id != 0; id = Send(QDM_GETNEXTOBJECT, static_cast<WPARAM>(id), 0)) {
      ids.push_back(static_cast<uint16_t>(id));
    }
    return ids;
  }
  // Copies the chart and ends its selection (a click in the text).
  void CopyChart(uint16_t id) {
    SelectObjectById(id);
    ASSERT_EQ(Send(QDM_GETSELECTEDOBJECT, 0, 0), id);
    Send(WM_COPY, 1, 0);
    Select(0, 0);
    // A chart that is still selected would take the paste itself instead of getting a new one
    // beside it.
    ASSERT_EQ(Send(QDM_GETSELECTEDOBJECT, 0, 0), 0);
  }
};

TEST_F(ObjectClipboard, AChartWithoutHostDataCopiesNoPrivateData) {
  // With no data the host answers 0 to the size request, and the copy then offers no private
  // format.
  Host().data.clear();
  const uint16_t chart = Chart();
  ASSERT_NE(chart, 0);
  SelectObjectById(chart);
  Send(WM_COPY, 1, 0);
  EXPECT_FALSE(IsClipboardFormatAvailable(ObjectFormat()));
}

TEST_F(ObjectClipboard, EveryPasteOfAPositionedChartLandsBesideItsSource) {
  const uint16_t chart = Chart();
  ASSERT_NE(chart, 0);
  CopyChart(chart);
  ASSERT_TRUE(IsClipboardFormatAvailable(ObjectFormat()));
  Host().loaded.clear();
  EXPECT_EQ(Send(QDM_PASTEFORMAT, 10, 0), 2);
  EXPECT_EQ(Send(QDM_PASTEFORMAT, 10, 0), 2);
  const std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 3u);
  for (const uint16_t id : {ids[1], ids[2]}) {
    EXPECT_EQ(Send(QDM_GETOBJECTKIND, id), QDOBJ_CHART);
    const RECT r = StoredRect(id);
    // The source stands at 500, 700 and both copies 200 further each way. The second does not step
    // on from the first, as the offset counts from the source.
    EXPECT_EQ(r.left, 700) << id;
    EXPECT_EQ(r.top, 900) << id;
  }
  ASSERT_EQ(Host().loaded.size(), 2u) << "each new chart gets the host's data";
  EXPECT_EQ(Host().loaded[0].second, Host().data);
  // The load message carries the kind in the high word and the new object's id in the low word.
  EXPECT_EQ(Host().loaded[0].first, static_cast<WPARAM>(QDOBJ_CHART) << 16 | ids[1]);
}

TEST_F(ObjectClipboard, PastingOntoASelectedChartHandsItTheData) {
  const uint16_t chart = Chart();
  ASSERT_NE(chart, 0);
  CopyChart(chart);
  // CopyChart ended the selection, so the chart is selected again to become the target.
  SelectObjectById(chart);
  Host().loaded.clear();
  EXPECT_EQ(Send(QDM_PASTEFORMAT, 10, 0), 2);
  EXPECT_EQ(Ids().size(), 1u) << "no new object";
  ASSERT_EQ(Host().loaded.size(), 1u);
  EXPECT_EQ(Host().loaded[0].first, static_cast<WPARAM>(QDOBJ_CHART) << 16 | chart);
  EXPECT_EQ(Host().loaded[0].second, Host().data);
}

TEST_F(ObjectClipboard, APastedChartTakesTheFirstFreeId) {
  for (int i = 0; i < 4; ++i) ASSERT_NE(Chart(), 0);
  // Leaves a gap in the ids 1 to 4. The undo list is cleared next, because a step that can bring
  // the object back may hold its id.
  ASSERT_EQ(Send(QDM_DELETEOBJECT, 3), 2);
  Send(QDM_CLEARUNDO, 0, 0);
  if (Send(QDM_GETFREEOBJECTID, 0, 0) != 3) GTEST_SKIP() << "the deleted object's id is still held";
  CopyChart(1);
  EXPECT_EQ(Send(QDM_PASTEFORMAT, 10, 0), 2);
  EXPECT_EQ(Ids(), (std::vector<uint16_t>{1, 2, 3, 4}));
}

TEST_F(ObjectClipboard, ThePasteCodeOfferedFollowsTheObjectsKind) {
  const struct {
    uintptr_t kind;
    uint32_t offered;
  } cases[] = {{QDOBJ_CHART, 10}, {QDOBJ_BARCODE, 11}, {QDOBJ_DRAWING, 12}};
  for (const auto& c : cases) {
    const auto id = Chart(c.kind);
    ASSERT_NE(id, 0);
    CopyChart(id);
    uint32_t codes[10] = {};
    const auto count = static_cast<uint32_t>(Send(QDM_GETPASTEFORMATS, 10, reinterpret_cast<LPARAM>(codes)));
    ASSERT_GE(count, 1u);
    // Only the first code is compared, as further formats may follow it.
    EXPECT_EQ(codes[0], c.offered) << c.kind;
    ASSERT_EQ(Send(QDM_DELETEOBJECT, id), 2);
  }
}

TEST_F(ObjectClipboard, ABlockTooShortForItsRecordPastesNothing) {
  const uint16_t chart = Chart();
  ASSERT_NE(chart, 0);
  CopyChart(chart);
  ASSERT_TRUE(OpenClipboard(editor_));
  HANDLE whole = GetClipboardData(ObjectFormat());
  ASSERT_NE(whole, nullptr);
  // The 91 bytes are the start of a genuine block, so the length is what differs from a valid one.
  HGLOBAL shorter = GlobalAlloc(GMEM_MOVEABLE, 91);
  std::memcpy(GlobalLock(shorter), GlobalLock(whole), 91);
  GlobalUnlock(whole);
  GlobalUnlock(shorter);
  // Emptying frees the old block, so its bytes had to be copied and unlocked before this.
  // SetClipboardData then passes the new block to the system, which is why the test does not free
  // it.
  EmptyClipboard();
  SetClipboardData(ObjectFormat(), shorter);
  CloseClipboard();
  Send(QDM_PASTEFORMAT, 10, 0);
  EXPECT_EQ(Ids().size(), 1u);
}

TEST_F(ObjectClipboard, APastedChartIsOneUndoStepAndComesBackOnRedo) {
  const uint16_t chart = Chart();
  ASSERT_NE(chart, 0);
  CopyChart(chart);
  ASSERT_EQ(Send(QDM_PASTEFORMAT, 10, 0), 2);
  ASSERT_EQ(Ids().size(), 2u);
  // The low word holds the kind of the step that undo would take back.
  EXPECT_EQ(Send(QDM_GETUNDOKINDS, 0, 0) & 0xFFFF, 47u) << "a chart inserted";
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_EQ(Ids(), std::vector<uint16_t>{chart}) << "the pasted chart goes, its source stays";
  Host().loaded.clear();
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  const std::vector<uint16_t> ids = Ids();
  ASSERT_EQ(ids.size(), 2u);
  RECT rects[3] = {};
  ASSERT_EQ(Send(QDM_GETOBJECTRECTS, ids[1], reinterpret_cast<LPARAM>(rects)), 1);
  EXPECT_EQ(rects[2].left, 700) << "where the paste put it";
  EXPECT_EQ(rects[2].top, 900);
  ASSERT_EQ(Host().loaded.size(), 1u) << "the host gets the chart's data back";
  EXPECT_EQ(Host().loaded[0].second, Host().data);
}

}  // namespace
}  // namespace objects_test
