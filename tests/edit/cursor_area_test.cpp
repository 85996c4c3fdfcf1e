// The area under the mouse and the cursor WM_SETCURSOR sets for it.
#include <gtest/gtest.h>

#include "caret_fixture.h"
#include "edit/cursor_area.h"
#include "format/section_geometry.h"
#include "qd34.h"

namespace {

using edit_test::CaretWindowTest;

// Compares two answers of the control for a client point: the area code from QDM_HITTEST and the
// cursor left after WM_SETCURSOR. Each test shows a text and, where it needs to, changes behaviour
// bits or the view mode first. WM_SETCURSOR carries no point, so the mouse itself is moved before
// it is sent. The page-view test takes its points from the section geometry instead of fixed
// pixels.
class CursorAreaTest : public CaretWindowTest {
 protected:
  LRESULT HitTest(int x, int y) { return SendMessageW(window_, QDM_HITTEST, 1, MAKELPARAM(x, y)); }
  // The IDC_ number of the cursor WM_SETCURSOR set with the mouse at the client point.
  UINT CursorAt(int x, int y, WORD hit = HTCLIENT) {
    POINT screen{x, y};
    ClientToScreen(window_, &screen);
    SetCursorPos(screen.x, screen.y);
    // Cleared first, so a message that sets no cursor cannot pass with the one an earlier call
    // left.
    SetCursor(nullptr);
    (void)SendMessageW(window_, WM_SETCURSOR, reinterpret_cast<WPARAM>(window_), MAKELPARAM(hit, WM_MOUSEMOVE));
    return QdTestCursorId(GetCursor());
  }
  void SetBehaviour(uint32_t bits, bool on) {
    WithInstance([&](qd::CEditorInstance* instance) {
      instance->behaviour_options = on ? instance->behaviour_options | bits : instance->behaviour_options & ~bits;
    });
  }
};

TEST_F(CursorAreaTest, EditableTextShowsTheIBeam) {
  Show(u"some text");
  EXPECT_EQ(HitTest(20, 5), qd::kAreaText);
  EXPECT_EQ(CursorAt(20, 5), 32513u);
}

TEST_F(CursorAreaTest, AReadOnlyControlShowsNoIBeam) {
  Show(u"some text");
  SetBehaviour(0x1, true);
  EXPECT_EQ(HitTest(20, 5), qd::kAreaNothingToEdit);
  EXPECT_EQ(CursorAt(20, 5), 32512u) << "without a parent the arrow";
}

TEST_F(CursorAreaTest, AnObjectWaitingToBePlacedShowsTheCross) {
  Show(u"some text");
  SetBehaviour(0x20000000, true);
  EXPECT_EQ(HitTest(20, 5), qd::kAreaObjectPlacement);
  EXPECT_EQ(CursorAt(20, 5), 32515u);
  SetBehaviour(0x20000000, false);
}

TEST_F(CursorAreaTest, OtherHitCodesAreTheDefaultHandlings) {
  Show(u"some text");
  EXPECT_EQ(CursorAt(20, 5, HTCAPTION), 32512u) << "the default handling sets the arrow";
}

TEST_F(CursorAreaTest, InPageViewTheMarginLeftOfTheTextIsTheSelectionBand) {
  SendMessageW(window_, QDM_SETVIEWMODE, 0x0100, 0);
  Show(u"some text\nmore");
  qd::SectionGeometry geometry{};
  int32_t scroll_x = 0;
  WithInstance([&](qd::CEditorInstance* instance) {
    int32_t line = 0;
    qd::ErrorCode error = qd::kOk;
    ASSERT_NE(qd::GetSectionGeometryAtY(instance, instance->scroll_y + 1, &line, &geometry, &error), nullptr);
    scroll_x = instance->scroll_x;
  });
  // The first page's text rows, in client pixels (15 twips a pixel).
  const int y = (geometry.text_top + 30) / 15;
  // The geometry is in document twips and the hit test wants client pixels, so the horizontal
  // scroll comes off before the division: with scroll_x at 0, 1500 twips give pixel 100.
  const auto pixel_x = [&](int32_t twips) { return (twips - scroll_x) / 15; };
  ASSERT_GT(geometry.text_left - geometry.page_left, 2 * qd::kSelectionBandTwips) << "a margin to test in";
  // This point lies 30 twips, two pixels, farther from the text than kSelectionBandTwips; the next
  // one is a single pixel from the text and already counts as text.
  EXPECT_EQ(HitTest(pixel_x(geometry.text_left - qd::kSelectionBandTwips - 30), y), qd::kAreaSelectionBand);
  EXPECT_EQ(HitTest(pixel_x(geometry.text_left - 15), y), qd::kAreaText) << "within 60 twips of the text";
  EXPECT_EQ(HitTest(pixel_x(geometry.page_left) - 3, y), qd::kAreaNothingToEdit) << "beside the page";
}

}  // namespace
