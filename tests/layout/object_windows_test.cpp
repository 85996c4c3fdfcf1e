// Object windows in an editor window: placed at their document position under the scroll
// position, hidden just outside the client area, positions counted from a page's top, and
// front objects kept out of the text painter's clip region.
#include <gtest/gtest.h>

#include <string>

#include "laid_out_window_fixture.h"
#include "layout/object_windows.h"
#include "layout/pages.h"

namespace layout_test {
namespace {

// Puts a real child window over a laid-out editor window and compares where it lands, whether it
// shows and what its record holds with values worked out by hand. The child plays positioned
// object 7: a test enters a record pointing at it, runs the placement, then reads the window back
// in client pixels and the record by its id. The scroll position and zoom set before a test enter
// the expected coordinates. The last test leaves placement aside and checks which objects are cut
// out of a device context's clip region.
constexpr uint16_t kPageViewScrolling = 0x0100 | 0x4000 | 0x8000;

// Owns the child window that plays the object. It is created at (10, 10), 50 by 40 pixels and
// without WS_VISIBLE, so a changed position or visibility shows that the placement acted.
class ObjectWindows : public LaidOutWindowTest {
 protected:
  void SetUp() override {
    LaidOutWindowTest::SetUp();
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"QdTestObjectWindow";
    RegisterClassExW(&wc);
    object_window_ = CreateWindowExW(0, u"QdTestObjectWindow", u"", WS_CHILD, 10, 10, 50, 40, window_, nullptr,
                                     nullptr, nullptr);
    ASSERT_NE(object_window_, nullptr);
    WithInstance([](qd::CEditorInstance* instance) {
      // At zoom 100 and 96 dots per inch a pixel is 15 twips, so this scroll position shifts the
      // content 300 / 15 = 20 pixels left and 1500 / 15 = 100 pixels up.
      instance->zoom = 100;
      instance->scroll_x = 300;
      instance->scroll_y = 1500;
    });
  }
  void TearDown() override {
    // The window goes before its class, because UnregisterClassW fails while a window of the class
    // exists.
    if (object_window_) DestroyWindow(object_window_);
    UnregisterClassW(u"QdTestObjectWindow", nullptr);
    LaidOutWindowTest::TearDown();
  }
  POINT ClientPosition() const {
    RECT r{};
    GetWindowRect(object_window_, &r);
    POINT p{r.left, r.top};
    ScreenToClient(window_, &p);
    return p;
  }
  // The 750 by 600 twips equal the window's 50 by 40 pixels. The anchor flag and both offsets
  // start out set, so a placement that clears them can be seen to do so.
  qd::PositionedObject Record() const {
    qd::PositionedObject object = Object(7, qd::kObjectPositioned, RECT{0, 0, 750, 600});
    object.window = object_window_;
    object.flags = qd::kObjectParagraphAnchored;
    object.x_offset = 40;
    object.y_offset = 50;
    return object;
  }
  // The expected result 0 also comes back for an id that has no record, so a test has to look at
  // the window or the record to learn whether anything moved.
  void Position(uint16_t mode, int32_t x, int32_t y, uint32_t flags) {
    WithInstance([&](qd::CEditorInstance* instance) {
      HDC dc = GetDC(window_);
      EXPECT_EQ(qd::PositionObjectWindow(instance, dc, 7, mode, x, y, flags), 0);
      ReleaseDC(window_, dc);
    });
  }
  HWND object_window_ = nullptr;
};

TEST_F(ObjectWindows, PlacingMovesTheWindowUnderTheScrollPositionShowsItAndWritesTheRecordBack) {
  PlaceObjects({Record()});
  // Counting from zero makes the 1 expected at the end the work of this placement.
  WithInstance([](qd::CEditorInstance* instance) { instance->positioned_object_count = 0; });
  Position(qd::kObjectTextFlows, 1800, 4500, 0);
  const POINT p = ClientPosition();
  // (1800 - 300) / 15 = 100 pixels across, and 300 - 100 = 200 pixels down.
  EXPECT_EQ(p.x, (1800 - 300) / 15);
  EXPECT_EQ(p.y, 4500 / 15 - 1500 / 15);
  EXPECT_TRUE(IsWindowVisible(object_window_));
  const qd::PositionedObject* object = qd::FindPositionedObject(7);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(object->x, 1800);
  EXPECT_EQ(object->y, 4500);
  EXPECT_EQ(object->mode, qd::kObjectTextFlows);
  // An explicit position replaces the paragraph anchor: the flag goes, and so do the offsets of 40
  // and 50.
  EXPECT_EQ(object->flags & qd::kObjectParagraphAnchored, 0u);
  EXPECT_EQ(object->x_offset, 0);
  EXPECT_EQ(object->y_offset, 0);
  WithInstance([](qd::CEditorInstance* instance) { EXPECT_EQ(instance->positioned_object_count, 1); });
}

TEST_F(ObjectWindows, AHiddenWindowStaysHiddenWhenAskedOrInHostedDisplay) {
  struct Case {
    const char* name;
    uint32_t flags;
    bool hosted;
  };
  const Case cases[] = {{"flag 0x4000", qd::kPlaceStayHidden, false}, {"hosted display", 0, true}};
  for (const Case& c : cases) {
    PlaceObjects({Record()});
    WithInstance([&](qd::CEditorInstance* instance) {
      // The instance lives on from case to case, so the bit is set or cleared explicitly and the
      // flag case cannot pass because of hosted display.
      if (c.hosted) instance->behaviour_options |= 0x200000;
      else instance->behaviour_options &= ~0x200000u;
    });
    Position(qd::kObjectPositioned, 1500, 1500, c.flags);
    EXPECT_FALSE(IsWindowVisible(object_window_)) << c.name;
    EXPECT_EQ(ClientPosition().x, (1500 - 300) / 15) << c.name << ": it moves all the same";
  }
}

TEST_F(ObjectWindows, HidingPutsTheWindowJustOutsideTheClientAreaAndMarksThePendingState) {
  struct Case {
    uint32_t flags;
    uint16_t state;
  };
  // Both ways of hiding leave the object pending; the second adds a state bit of its own, and the
  // exact comparison below tells them apart.
  const Case cases[] = {{qd::kPlaceHide, qd::kObjectPending},
                        {qd::kPlaceHide | qd::kPlaceHideKeepState, qd::kObjectPending | qd::kObjectHiddenKept}};
  for (const Case& c : cases) {
    PlaceObjects({Record()});
    WithInstance([](qd::CEditorInstance* instance) {
      instance->positioned_object_count = 0;
      // Cleared first, so that finding the bit set afterwards shows that hiding set it.
      instance->behaviour_options &= ~qd::kBehaviourObjectPlacementPending;
    });
    Position(qd::kObjectPositioned, 1500, 1500, c.flags);
    const POINT p = ClientPosition();
    // Minus the window's own width and height: its lower right corner touches the client area's
    // origin and no pixel of it lies inside.
    EXPECT_EQ(p.x, -50);
    EXPECT_EQ(p.y, -40);
    EXPECT_EQ(qd::FindPositionedObject(7)->state, c.state);
    WithInstance([](qd::CEditorInstance* instance) {
      EXPECT_NE(instance->behaviour_options & qd::kBehaviourObjectPlacementPending, 0u);
      EXPECT_EQ(instance->positioned_object_count, 0) << "a hidden object is not counted";
    });
  }
}

TEST_F(ObjectWindows, AnUnknownObjectIsIgnored) {
  PlaceObjects({});
  Position(qd::kObjectPositioned, 1500, 1500, 0);
  // Still the x it was created with.
  EXPECT_EQ(ClientPosition().x, 10);
}

TEST_F(ObjectWindows, PageRelativePositionsBeyondThePageCountMeanPageOne) {
  std::u16string text;
  for (int i = 0; i < 80; ++i) text += u"line\n";
  SetText(text.c_str());
  WithInstance([](qd::CEditorInstance* instance) {
    // The page number sits in the upper 16 bits and the offset in the lower 16. Outside page view
    // page 7 is dropped and 3000 comes back.
    EXPECT_EQ(qd::ResolvePageRelativeY(instance, (7 << 16) | 3000), 3000) << "outside page view: the offset";
    instance->view_mode = kPageViewScrolling;
    instance->document_width = 11906;
  });
  const INT size[2] = {11906, 4000};
  ASSERT_NE(SendMessageW(window_, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
  Layout();
  WithInstance([](qd::CEditorInstance* instance) {
    const int32_t pages = qd::GetPageCount(instance);
    ASSERT_GE(pages, 3);
    const int32_t beyond = pages + 1;
    // The page number must fit the 16 bits it is shifted into.
    ASSERT_LE(beyond, 0xFFFF);
    EXPECT_EQ(qd::ResolvePageRelativeY(instance, (beyond << 16) | 500), qd::GetPageTop(instance, 1) + 500);
    EXPECT_EQ(qd::ResolvePageRelativeY(instance, (3 << 16) | 500), qd::GetPageTop(instance, 3) + 500);
    // If both pages had the same top, the two checks above could not tell page 3 from the fallback
    // to page 1.
    EXPECT_NE(qd::GetPageTop(instance, 3), qd::GetPageTop(instance, 1));
  });
  PlaceObjects({Record()});
  Position(qd::kObjectPositioned, 1500, (0x7FFF << 16) | 500, qd::kPlaceYFromPageTop);
  WithInstance([](qd::CEditorInstance* instance) {
    EXPECT_EQ(qd::FindPositionedObject(7)->y, qd::GetPageTop(instance, 1) + 500);
  });
}

TEST_F(ObjectWindows, FrontObjectsOverlappingTheBandAreExcludedFromTheClip) {
  ShowWindow(object_window_, SW_SHOW);
  struct Case {
    const char* name;
    int32_t z_order;
    uint16_t mode;
    uint16_t state;
    RECT band;
    bool excluded;
  };
  // One case is excluded and each of the others changes a single thing about it. The window was
  // created spanning y 10 to 50, so a band starting at 100 misses it.
  const Case cases[] = {
      {"in front", 1, qd::kObjectPositioned, 0, RECT{0, 0, 600, 300}, true},
      {"behind the text", 0, qd::kObjectPositioned, 0, RECT{0, 0, 600, 300}, false},
      {"anchored as a character", 1, qd::kObjectAsCharacter, 0, RECT{0, 0, 600, 300}, false},
      {"deleted", 1, qd::kObjectPositioned, qd::kObjectDeleted, RECT{0, 0, 600, 300}, false},
      {"below the band", 1, qd::kObjectPositioned, 0, RECT{0, 100, 600, 300}, false},
  };
  for (const Case& c : cases) {
    qd::PositionedObject object = Record();
    object.z_order = c.z_order;
    object.mode = c.mode;
    object.state = c.state;
    PlaceObjects({object});
    HDC dc = GetDC(window_);
    bool excluded = false;
    WithInstance([&](qd::CEditorInstance* instance) {
      excluded = qd::ExcludeFrontObjectsFromClip(window_, dc, instance, c.band);
    });
    EXPECT_EQ(excluded, c.excluded) << c.name;
    // (20, 20) lies inside the window's rectangle as created and (100, 100) outside it, so the
    // clip must lose the object's area and nothing as far out as the second point.
    EXPECT_EQ(PtVisible(dc, 20, 20) == FALSE, c.excluded) << c.name;
    EXPECT_TRUE(PtVisible(dc, 100, 100)) << c.name;
    ReleaseDC(window_, dc);
  }
}

}  // namespace
}  // namespace layout_test
