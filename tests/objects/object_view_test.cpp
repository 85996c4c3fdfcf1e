// Object windows following the view: clamped far out of view, and sized for the zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "objects_fixture.h"

namespace objects_test {
namespace {

class ObjectView : public ObjectsTest {
 protected:
  // Finds a window by comparing the children with an earlier list, which has to be taken before
  // the insertion. It returns null if nothing was added.
  HWND NewChild(const std::vector<HWND>& before) {
    for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      if (std::find(before.begin(), before.end(), h) == before.end()) return h;
    }
    return nullptr;
  }
  std::vector<HWND> Children() {
    std::vector<HWND> all;
    for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) all.push_back(h);
    return all;
  }
  HWND InsertWindow(uintptr_t kind, const ObjectInsertRequest& r) {
    const std::vector<HWND> before = Children();
    if (Insert(kind, r) == 0) return nullptr;
    return NewChild(before);
  }
  RECT InEditor(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    // From the screen to the editor's client area. A RECT is passed as its two corner points,
    // hence the count of 2.
    MapWindowPoints(nullptr, editor_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

TEST_F(ObjectView, AnObjectFarOutOfViewIsClampedToTheScreenRange) {
  // At zoom 150 the y of 1000000 twips is about 100000 pixels, far past the limit of 32000.
  const HWND far = InsertWindow(QDOBJ_BARCODE, Request(1, 300, 1000000, 1500, 1500));
  ASSERT_NE(far, nullptr);
  Send(QDM_SETZOOM, 150, 0);
  EXPECT_EQ(InEditor(far).bottom, 32000) << "moved, not cut, into the range";
  const RECT size = InEditor(far);
  // The 1500 twips are 150 pixels at zoom 150, so the window stands from 31850 to 32000.
  EXPECT_EQ(size.bottom - size.top, 150) << "the size is kept";
}

// The placements that edits make (insertion, a move, a resize, typing that lays out again a
// line holding an object) put a window far out of view into the screen range at once, as the
// next scroll or zoom would, never at its overflowing place.
TEST_F(ObjectView, EditsPlaceWindowsFarOutOfViewInTheScreenRange) {
  // One long paragraph first, so that typing at its start wraps its far lines again.
  std::u16string words;
  for (int i = 0; i < 500; ++i) words += u"Some words in a line ";
  for (int i = 0; i < 5; ++i) Type(words.c_str());
  std::u16string lines;
  for (int i = 0; i < 1000; ++i) lines += u"Some words in a line\r";
  Type(u"\r");
  for (int i = 0; i < 2; ++i) Type(lines.c_str());
  // The paragraph is typed as 5 times 500 pieces of 21 characters, so its end is at 52500. The
  // numbers have to change together with the loops above.
  const int paragraph_end = 2500 * 21;
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
  Send(QDM_SETZOOM, 300, 0);
  auto window_of = [&](LRESULT id) { return reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, static_cast<WPARAM>(id), 0)); };
  auto move_or_size = [&](UINT message, LRESULT id, RECT rect) {
    return Send(message, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&rect));
  };
  // Goes back to the start of the document before each edit, so that the edited objects lie far
  // below the view.
  auto at_top = [&] {
    Select(0, 0);
    Send(QDM_SETSCROLLPOS, 0, 0);
  };
  struct Case {
    const char* what;
    std::function<HWND()> edit;
    int32_t height;  // pixels at zoom 300
  };
  const Case cases[] = {
      {"an insertion far below", [&] { return window_of(Insert(QDOBJ_BARCODE, Request(1, 300, 1000000, 1500, 1500))); }, 300},
      {"a move far below",
       [&] {
         const LRESULT id = Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500));
         EXPECT_EQ(move_or_size(QDM_MOVEOBJECT, id, RECT{300, 1200000, 1800, 1201500}), 2);
         return window_of(id);
       },
       300},
      {"a resize far below",
       [&] {
         const LRESULT id = Insert(QDOBJ_BARCODE, Request(1, 300, 1100000, 1500, 1500));
         // The rectangle is given by its edges: 3300 - 300 = 3000 twips each way, twice the old
         // size, hence the 600 pixels expected.
         EXPECT_EQ(move_or_size(QDM_RESIZEOBJECT, id, RECT{300, 1100000, 3300, 1103000}), 2);
         return window_of(id);
       },
       600},
      {"typing at the start of the paragraph of an object far below",
       [&] {
         ObjectInsertRequest r = Request(0, 0, 0, 1500, 1500);
         // Puts the object in the last line of the long paragraph, so that typing at the
         // paragraph's start lays its line out again.
         r.text_position = paragraph_end - 1;
         const LRESULT id = Insert(QDOBJ_BARCODE, r);
         at_top();
         for (const char c : {'x', 'y', 'z'}) Send(WM_CHAR, static_cast<WPARAM>(c), 0);
         return window_of(id);
       },
       300},
  };
  for (const Case& c : cases) {
    at_top();
    const HWND window = c.edit();
    ASSERT_NE(window, nullptr) << c.what;
    const RECT r = InEditor(window);
    // An edge at exactly 32000 shows that the window was placed by the limit. The height check
    // next to it shows that it was shifted as a whole and not cut off.
    EXPECT_EQ(r.bottom, 32000) << c.what;
    EXPECT_EQ(r.bottom - r.top, c.height) << c.what;
  }
  // Far above the view: at the end of the document, an object moved to the top.
  const LRESULT id = Insert(QDOBJ_BARCODE, Request(1, 300, 300, 1500, 1500));
  Send(QDM_SETSCROLLPOS, 0, 1000000);
  EXPECT_EQ(move_or_size(QDM_MOVEOBJECT, id, RECT{300, 600, 1800, 2100}), 2);
  // Above the view it is the top edge that is held at the limit, while below the view it is the
  // bottom edge.
  EXPECT_EQ(InEditor(window_of(id)).top, -32000) << "a move far above";
}

TEST_F(ObjectView, ZoomSizesChartsAndTellsTheHostOfDrawings) {
  const HWND chart = InsertWindow(QDOBJ_CHART, Request(1, 300, 300, 1500, 1500));
  const auto drawing_id = static_cast<uint16_t>(Insert(QDOBJ_DRAWING, Request(1, 3000, 300, 1500, 1500)));
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(drawing_id, 0);
  HWND drawing = nullptr;
  for (HWND h : Children()) {
    // The drawing was inserted for its id, so its window is found by its control id instead.
    if (GetDlgCtrlID(h) == 0x8011) drawing = h;
  }
  ASSERT_NE(drawing, nullptr);
  Owner() = OwnerLog{};
  Send(QDM_SETZOOM, 200, 0);
  RECT r = InEditor(chart);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 200);
  bool told = false;
  for (const OwnerMessage& m : Owner().messages) {
    // The low word of wparam names the object, the high word is 9, and lparam carries the new
    // zoom. Other messages to the owner are ignored.
    if (m.message == QDN_ZOOMDRAWING && m.wparam == (drawing_id | 0x90000u) && m.lparam == 200) told = true;
  }
  EXPECT_TRUE(told);
  r = InEditor(drawing);
  EXPECT_EQ(r.right - r.left, 100) << "the host sizes its drawing outside host modes 3 and 4";
}


// Fixed objects down a long document in page view, far beyond the screen range: after every
// scroll, jump or zoom each window stands where the object's stored place puts it at the
// scroll position (its top moved into -32000..32000).
TEST_F(ObjectView, EveryWindowFollowsScrollsJumpsAndZoom) {
  std::u16string text;
  for (int i = 0; i < 1000; ++i) text += u"Some words in a line\r";
  for (int i = 0; i < 4; ++i) Type(text.c_str());
  ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0103, 0), 1);
  // A span of 4000 lines at 300 twips each, 1200000 in all. Objects and scroll positions are both
  // spread over it.
  constexpr int32_t kSpan = 4000 * 300;
  // A fixed seed repeats the same run, so a failure can be reproduced. Another standard library
  // may turn the seed into other positions.
  std::mt19937 random(20240611);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::vector<uint16_t> ids;
  auto insert_at = [&](int32_t y) {
    const auto id = static_cast<uint16_t>(Insert(QDOBJ_BARCODE, Request(1, pick(300, 6000), y, 300, pick(150, 900))));
    if (id != 0) ids.push_back(id);
  };
  // One object every 30000 twips, from 500 to 1170500. insert_at skips failed insertions, so the
  // count is checked afterwards.
  for (int i = 0; i < 40; ++i) insert_at(kSpan / 40 * i + 500);
  ASSERT_EQ(ids.size(), 40u);
  auto check = [&](const char* after) {
    int32_t scroll = 0;
    int dpi = 0;
    int zoom = 100;
    HDC dc = GetDC(editor_);
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      dpi = qd::GetEffectiveDpi(dc, instance, LOGPIXELSY);
      zoom = instance->zoom != 0 ? instance->zoom : 100;
      // Scroll position and object place are each turned into pixels and then subtracted.
      // Subtracting in twips first could round differently and be off by a pixel.
      scroll = qd::TwipsToPixels(instance->scroll_y, dpi, zoom);
    });
    ReleaseDC(editor_, dc);
    int parked = 0;
    for (const uint16_t id : ids) {
      RECT rects[3] = {};
      EXPECT_EQ(Send(QDM_GETOBJECTRECTS, id, reinterpret_cast<LPARAM>(rects)), 1);
      // Only top and bottom are worked out, from the third rectangle; the horizontal place is not
      // checked.
      RECT want{0, qd::TwipsToPixels(rects[2].top, dpi, zoom) - scroll, 0,
                qd::TwipsToPixels(rects[2].bottom, dpi, zoom) - scroll};
      qd::ClampRectToRange(&want, 32000, 32000);
      const auto window = reinterpret_cast<HWND>(Send(QDM_GETOBJECTWINDOW, id, 0));
      if (window == nullptr) {
        // A fatal assertion cannot be used in a lambda that returns a value, so the failure is
        // recorded and the object skipped.
        ADD_FAILURE() << "object " << id << " has no window";
        continue;
      }
      EXPECT_EQ(InEditor(window).top, want.top) << after << ", object " << id;
      // Counts windows whose expected place touches a limit, so that the test can tell at the end
      // whether clamping was met at all.
      parked += want.top == -32000 || want.bottom == 32000;
    }
    return parked;
  };
  int parked = 0;
  for (int step = 0; step < 80; ++step) {
    const char* what = "a scroll";
    switch (pick(0, 3)) {
      case 0:
        Send(QDM_SETZOOM, pick(0, 1) ? 100 : 150, 0);
        what = "a zoom";
        break;
      default: break;
    }
    // Each step jumps to a random place and then scrolls one line, after the zoom in about one
    // step out of four. The windows are checked once, when all of this is done.
    Send(QDM_SETSCROLLPOS, 0, pick(0, kSpan));
    Send(WM_VSCROLL, pick(0, 1) ? SB_LINEDOWN : SB_LINEUP, 0);
    parked += check(what);
    // Stops at the first bad step, since a misplaced window would probably fail again in each
    // later one.
    if (HasFailure()) return;
  }
  // At zoom 100 the limit of 32000 pixels is 480000 twips, well short of the span, so a run
  // without parked windows would not have tested the clamping.
  EXPECT_GT(parked, 0) << "some windows were parked far out of view";
}

}  // namespace
}  // namespace objects_test
