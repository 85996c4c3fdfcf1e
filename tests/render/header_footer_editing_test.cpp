// Editing headers and footers in place through a real page-view window: the click rules of
// the left button (posted and injected input), activation by kind on the right page, the
// page-number fields written for that page, and the positions, page record and undo clearing
// messages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/instance_access.h"
#include "core/module_startup.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "format/section_geometry.h"
#include "layout/pages.h"
#include "layout/units.h"
#include "qd34.h"
#include "qdwin/test_user.h"
#include "qdwin/windows.h"
#include "render/header_footer_messages.h"
#include "render/header_footer_page_numbers.h"
#include "render/header_footer_placement.h"
#include "render/header_footer_registry.h"
#include "render/header_footer_windows.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/text_block.h"
#include "undo/undo_list.h"
#include "render_test_support.h"

namespace {

// Held in a function-local static because the callback receives nothing but the record and so has
// no way to reach the fixture. The list outlives each test, which is why SetUp empties it; a test
// that needs to count from a later moment clears it again itself.
std::vector<NotificationRecord>& Delivered() {
  static std::vector<NotificationRecord> records;
  return records;
}
// Stores a copy of the record, so the list does not depend on how long the editor keeps the one it
// passed in.
INT Record(NotificationRecord* record) {
  Delivered().push_back(*record);
  return 0;
}

using rendertest::LetteredLines;

// Each test gets a fresh module and one visible editor in page view, with lettered text spread
// over several short pages. Helpers that look into the editor hold a LockedInstance just for their
// own scope, and tests mix them with window messages. Return values are compared exactly because
// the messages tell "done" (2) from "left editing" or "unchanged" (1) and "nothing to do" (0).
class HeaderFooterEditingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state is replaced by a default one before InitModule, so that nothing a previous test
    // left in it carries over.
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    QdTestResetInput();
    window_ = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 40, 30, 600, 400, nullptr, nullptr, nullptr,
                              nullptr);
    ASSERT_NE(window_, nullptr);
    // Installed before the text and page setup, so the notifications those steps cause are
    // recorded as well; the clearing at the end of SetUp drops them.
    SendMessageW(window_, QDM_SETNOTIFYCALLBACK, 0, reinterpret_cast<LPARAM>(&Record));
    // Page view first, so that the whole document is laid out on pages.
    ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0103, 0), 1);
    const std::u16string text = LetteredLines(24);
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    // Left, top, right and bottom in twips. The 720 at top and bottom returns in the page height
    // below and in the tests that compare a header's area with the top margin.
    RECT margins{1134, 720, 1134, 720};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    // Width and height in twips. The height is 720 + 1400 + 720 = 2840, which leaves 1400 for
    // text, so 24 lines need several pages. Tests rely on at least 4 and fewer than 10; changing
    // the height, the margins or the number of lines can break them.
    const INT size[2] = {11906, 2 * 720 + 1400};
    ASSERT_NE(SendMessageW(window_, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)), 0);
    // Pumping comes before clearing, so that records delivered by queued messages are dropped too
    // and do not count in the test.
    QdTestPump();
    Delivered().clear();
  }
  void TearDown() override {
    // The window goes first and its remaining messages are pumped while the module is still up;
    // ShutdownModule has to come last. The null check covers a SetUp that failed to create the
    // window.
    if (window_) DestroyWindow(window_);
    QdTestPump();
    QdTestResetInput();
    qd::ShutdownModule();
  }
  // Sections are counted from 1, and kind_bit is the same bit the messages take, such as 0x1 or
  // 0x4. The lock ends on return, so the handle can be used in later messages.
  HWND Window(uint16_t section, uint16_t kind_bit) {
    qd::LockedInstance instance(window_);
    return qd::GetHeaderFooterWindow(instance.get(), section, kind_bit, nullptr, nullptr);
  }
  int32_t Pages() {
    qd::LockedInstance instance(window_);
    return qd::GetPageCount(instance.get());
  }
  // Client pixels of a document-twips point inside the kind's area on page 1.
  POINT PointInArea(int kind, int32_t dx, int32_t dy) {
    qd::LockedInstance instance(window_);
    qd::SectionGeometry g{};
    int32_t line = 0;
    qd::ErrorCode error = qd::kOk;
    // Height 0 lies on the first page, so g describes that page; its origin is needed because the
    // area's rectangle is relative to the page.
    EXPECT_NE(qd::GetSectionGeometryAtY(instance.get(), 0, &line, &g, &error), nullptr);
    RECT area{};
    // This call takes a kind index, not a message bit: 0 here goes with bit 0x1, and 2 goes with
    // bit 0x4 in the footer test. Mixing the two numberings would pick another area.
    EXPECT_EQ(qd::GetSectionHeaderFooterRect(instance.get(), kind, 1, &area), qd::kOk);
    // Page origin, area and offset are added and the scroll position taken off while everything is
    // still in twips; only the sum is converted. At 96 dpi a pixel is 15 twips, so dx 300 and dy
    // 60 are 20 and 4 pixels before zoom.
    const int32_t x = g.page_left + area.left + dx - instance->scroll_x;
    const int32_t y = g.page_top + area.top + dy - instance->scroll_y;
    return POINT{qd::TwipsToPixels(x, 96, instance->zoom), qd::TwipsToPixels(y, 96, instance->zoom)};
  }
  // The 60 added here is in pixels, after the conversion, unlike the twips offsets passed to
  // PointInArea. Before zoom it is 900 twips below the top of the header's area, on a page 2840
  // twips high.
  POINT BodyPoint() {
    POINT p = PointInArea(0, 200, 0);
    p.y += 60;
    return p;
  }
  static LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }
  HWND Active() {
    qd::LockedInstance instance(window_);
    return instance->active_header_footer;
  }
  // Adds the records already passed to Record and those still queued in the instance, so a test
  // gets the same number whether or not messages were pumped in between. For activation and
  // deactivation the parameter is the section in the high word and the kind bit in the low word:
  // (2 << 16) | 1 is the header of section 2.
  int Count(UINT code, int32_t parameter) {
    int n = 0;
    for (const auto& r : Delivered()) n += r.code == code && r.parameter == parameter;
    qd::LockedInstance instance(window_);
    for (uint16_t i = 0; i < instance->notifications.count; ++i) {
      const auto& e = instance->notifications.entries[i];
      n += e.code == code && e.parameter == parameter;
    }
    return n;
  }
  // Sends presses through the injected input rather than as finished messages, so a double click
  // is two press and release pairs at one point and has to be recognised on the way to the window.
  // Injection takes screen coordinates, hence the conversion, and nothing reaches the window until
  // the pump.
  void InjectClick(POINT client, bool twice) {
    POINT screen = client;
    ClientToScreen(window_, &screen);
    for (int i = 0; i < (twice ? 2 : 1); ++i) {
      QdTestMouseButtonDown(VK_LBUTTON, screen.x, screen.y);
      QdTestMouseButtonUp(VK_LBUTTON, screen.x, screen.y);
    }
    QdTestPump();
  }
  // Makes the header/footer window's text "p#" where # is a page-number field.
  void AddPageNumberField(HWND child, uint32_t type_data, uint8_t type = 3) {
    // Setting the text first replaces whatever an earlier call left, so the helper can be used
    // repeatedly on one window.
    SendMessageW(child, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"p#"));
    qd::LockedInstance instance(child);
    qd::CTextBlock* block = instance->first_block;
    qd::CharAttributes change;
    // The change starts from the attributes of the existing run, so the '#' differs from the 'p'
    // only in the members set below.
    qd::InitCharAttributes(&change, &block->Run(1));
    change.flag = 0;
    change.field_id = 1;
    change.field_type = type;
    // The high word selects the numbering style and the low word the number of the first page.
    // With 5 in the low word, page 3 shows 7 (5, 6, 7); with a value of 0, page 3 shows 3.
    change.field_value = type_data;
    int16_t font = block->Run(1).font_id;
    // The newly formatted run uses the font as well, so a reference is added before SetRunFormat
    // gets the id. A failing ASSERT here ends this helper but not the calling test, which would go
    // on without the field.
    ASSERT_EQ(qd::ProcessFontTable()->TryAddRef(&font), qd::kOk);
    // Position 2 and length 1 cover the '#' alone, leaving the 'p' as plain text to show that only
    // the field is rewritten.
    ASSERT_EQ(qd::SetRunFormat(block, font, 2, 1, change), qd::kOk);
    // The run was formatted directly and not through a message, so the count of fields is set by
    // hand. It is 1 on repeated calls too, since the text was replaced.
    instance->field_count = 1;
  }
  // Reads at most 63 characters plus the terminator, enough for the short field texts compared
  // here.
  static std::u16string Text(HWND w) {
    WCHAR buffer[64] = {};
    SendMessageW(w, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(buffer));
    return buffer;
  }
  HWND window_ = nullptr;
};

TEST_F(HeaderFooterEditingTest, DoubleClickInTheHeaderActivatesIt) {
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  HWND header = Window(1, 0x1);
  ASSERT_NE(header, nullptr);
  const POINT in_header = PointInArea(0, 300, 60);
  (void)SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, At(in_header));
  EXPECT_EQ(Active(), nullptr) << "a single click activates nothing";
  // The double click answers 2 when it activates, 0 when the header is already active on that
  // page, and 1 when it falls in the body and ends editing.
  EXPECT_EQ(SendMessageW(window_, WM_LBUTTONDBLCLK, MK_LBUTTON, At(in_header)), 2);
  EXPECT_EQ(Active(), header);
  EXPECT_TRUE(IsWindowVisible(header));
  EXPECT_EQ(Count(QDN_HEADERFOOTERACTIVATED, (1 << 16) | 1), 1);
  EXPECT_EQ(SendMessageW(window_, WM_LBUTTONDBLCLK, MK_LBUTTON, At(in_header)), 0) << "already active on the page";
  EXPECT_EQ(SendMessageW(window_, WM_LBUTTONDOWN, MK_LBUTTON, At(BodyPoint())), 0)
      << "without 0x8000 a single click in the body keeps it";
  EXPECT_EQ(Active(), header);
  EXPECT_EQ(SendMessageW(window_, WM_LBUTTONDBLCLK, MK_LBUTTON, At(BodyPoint())), 1);
  EXPECT_EQ(Active(), nullptr);
  EXPECT_FALSE(IsWindowVisible(header));
  EXPECT_EQ(Count(QDN_HEADERFOOTERDEACTIVATED, (1 << 16) | 1), 1);
}

TEST_F(HeaderFooterEditingTest, InjectedClicksFollowTheOptions) {
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  HWND header = Window(1, 0x1);
  const POINT in_header = PointInArea(0, 300, 60);
  struct Case {
    WPARAM options;
    bool twice;
    bool activates;
  };
  // With no options only a double click activates; 0x8000 makes a single click enough; 0x4000
  // keeps even a double click from activating.
  for (const Case& c : {Case{0, false, false}, Case{0, true, true}, Case{0x8000, false, true},
                        Case{0x4000, true, false}}) {
    ASSERT_EQ(SendMessageW(window_, QDM_SETHEADERFOOTERSTYLE, c.options, 0), 1);
    InjectClick(in_header, c.twice);
    EXPECT_EQ(Active() == header, c.activates) << c.options << " twice " << c.twice;
    // Kind 0 leaves editing, so each case starts with no active header whatever the one before
    // did. Resetting the input then separates its clicks from those of the next case.
    SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 0, 0);
    QdTestResetInput();
  }
  ASSERT_EQ(SendMessageW(window_, QDM_SETHEADERFOOTERSTYLE, 0x8000, 0), 1);
  InjectClick(in_header, false);
  ASSERT_EQ(Active(), header);
  InjectClick(BodyPoint(), false);
  EXPECT_EQ(Active(), nullptr) << "with 0x8000 a single click in the body deactivates";
}

TEST_F(HeaderFooterEditingTest, FooterKindActivatesOnTheThirdPageWithItsNumber) {
  ASSERT_GE(Pages(), 4);
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x4), 2);
  HWND footer = Window(1, 0x4);
  ASSERT_NE(footer, nullptr);
  struct Case {
    uint32_t numbering;
    const char16_t* shown;
  };
  // The low word 5 makes the third page number 7, and the high word selects how it is written: 6
  // gives VII, 7 gives vii and 3 gives the digit 7.
  for (const Case& c : {Case{6, u"pVII"}, Case{7, u"pvii"}, Case{3, u"p7"}}) {
    AddPageNumberField(footer, (c.numbering << 16) | 5);
    // With the 0x8 and 0x8000 kinds present, the plain footer is first shown on page 3. Activation
    // by kind therefore opens it there, not on page 1.
    ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x8 | 0x8000), 2);
    EXPECT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0x4), 2);
    EXPECT_EQ(Active(), footer);
    EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, 0), 3);
    EXPECT_EQ(Text(footer), c.shown) << c.numbering;
    EXPECT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0), 1);
    // Removes the added kinds again, so that the ASSERT on adding them holds in the next round.
    ASSERT_EQ(SendMessageW(window_, QDM_REMOVEHEADERFOOTER, 0, 0x8 | 0x8000), 2);
  }
}

TEST_F(HeaderFooterEditingTest, PreparingForAPageWritesItsNumbers) {
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x4), 2);
  HWND footer = Window(1, 0x4);
  AddPageNumberField(footer, 0);
  for (int32_t page = 1; page <= 3; ++page) {
    qd::LockedInstance instance(window_);
    ASSERT_EQ(qd::PrepareHeaderFooterForPage(instance.get(), footer, page), qd::kOk);
    // Type data 0 sets no first number, so the field shows the page itself: page 2 gives "p2". The
    // footer is never activated here; preparing it is enough to rewrite its text.
    EXPECT_EQ(Text(footer), u"p" + std::u16string(1, static_cast<char16_t>(u'0' + page)));
  }
  {
    qd::LockedInstance child(footer);
    EXPECT_EQ(child->style_options & 0x80000080u, 0u) << "suppression bits restored";
  }
  // A page-count field shows the pages of the numbering range, whatever its first page.
  const int32_t pages = Pages();
  // The expected text below is built from one digit, u'0' + pages, which is only right below 10.
  ASSERT_LT(pages, 10);
  // Field type 9 is the page count. Its first-page value is 9 as well, so a result that mixed it
  // into the count would differ from Pages().
  AddPageNumberField(footer, 9, 9);
  qd::LockedInstance instance(window_);
  ASSERT_EQ(qd::PrepareHeaderFooterForPage(instance.get(), footer, 2), qd::kOk);
  EXPECT_EQ(Text(footer), u"p" + std::u16string(1, static_cast<char16_t>(u'0' + pages)));
}

}  // namespace

namespace {

TEST_F(HeaderFooterEditingTest, PositionsByKind) {
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1 | 0x4), 2);
  struct Case {
    uint32_t kind;
    int32_t distance;
  };
  // The first message changes the distance and answers 2; repeating it answers 1. The four
  // distances differ, so a kind that overwrote another's would show in the reading of 500 after
  // the loop.
  for (const Case& c : {Case{0x1, 500}, Case{0x4, 600}, Case{0x2, 300}, Case{0x8, 350}}) {
    const WPARAM which = (WPARAM{1} << 16) | c.kind;
    EXPECT_EQ(SendMessageW(window_, QDM_SETHEADERFOOTERPOS, which, c.distance), 2) << c.kind;
    EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPOS, which, 0), c.distance) << c.kind;
    EXPECT_EQ(SendMessageW(window_, QDM_SETHEADERFOOTERPOS, which, c.distance), 1) << "unchanged";
  }
  EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPOS, (WPARAM{1} << 16) | 0x80, 0), 500)
      << "the even-page header uses the header distance";
  // A kind bit that has no position answers -1, which cannot be mistaken for a distance.
  EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPOS, (WPARAM{1} << 16) | 0x10, 0), -1);
  RECT area{};
  // A rectangle passed in lParam is filled besides the returned distance, and its top equals that
  // distance.
  EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPOS, (WPARAM{1} << 16) | 0x1, reinterpret_cast<LPARAM>(&area)),
            500);
  EXPECT_EQ(area.top, 500);
  EXPECT_GT(area.bottom, area.top);
  // Filled with a non-empty rectangle first, so that the emptying can be seen. The high word of
  // wParam is left at 0, which names no section.
  area = RECT{1, 2, 3, 4};
  (void)SendMessageW(window_, QDM_GETHEADERFOOTERPOS, 0x1, reinterpret_cast<LPARAM>(&area));
  EXPECT_TRUE(IsRectEmpty(&area)) << "section 0 empties the rectangle";
  // One notification for each of the four real changes; the four repeated settings add none.
  EXPECT_EQ(Count(QDN_HEADERFOOTERPOSCHANGED, 0), 4);
}

TEST_F(HeaderFooterEditingTest, PageRecordOfTheActiveHeader) {
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1 | 0x2), 2);
  QDHEADERFOOTERPAGE record;
  // The fill pattern makes untouched bytes visible: a zero in the last reserved element shows that
  // the clearing reaches the end of the record.
  std::memset(&record, 0x5A, sizeof(record));
  EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, reinterpret_cast<LPARAM>(&record)), 0);
  EXPECT_EQ(record.page_shown, 0) << "cleared when none is active";
  EXPECT_EQ(record.reserved[31], 0);
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, reinterpret_cast<LPARAM>(&record)), 2)
      << "with a first-page header the plain header shows first on page 2";
  EXPECT_EQ(record.page_shown, 2);
  EXPECT_EQ(record.section, 1);
  EXPECT_EQ(record.page_count, Pages());
  EXPECT_EQ(record.pages_in_range, Pages());
}

TEST_F(HeaderFooterEditingTest, ClearingTheUndoOfAHeader) {
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  HWND header = Window(1, 0x1);
  EXPECT_EQ(SendMessageW(window_, QDM_CLEARHEADERFOOTERUNDO, 0x1, 0), 0) << "section 0";
  EXPECT_EQ(SendMessageW(window_, QDM_CLEARHEADERFOOTERUNDO, (1 << 16) | 0x4, 0), 0) << "no footer";
  // The editor's own handle is passed where a header or footer window is expected, and nothing is
  // cleared.
  EXPECT_EQ(SendMessageW(window_, QDM_CLEARHEADERFOOTERUNDO, (1 << 16) | 0x1, reinterpret_cast<LPARAM>(window_)), 0)
      << "only a header/footer window of this editor";
  {
    qd::LockedInstance child(header);
    ASSERT_NE(child->undo_list, nullptr);
    // Sets the count directly to give the message something to clear without any editing. The lock
    // is released before the message is sent.
    child->undo_list->count = 3;
  }
  // Answers 2 when there were records to clear. The second call names the header's window
  // explicitly and answers 1, because the list is already empty.
  EXPECT_EQ(SendMessageW(window_, QDM_CLEARHEADERFOOTERUNDO, (1 << 16) | 0x1, 0), 2);
  EXPECT_EQ(SendMessageW(window_, QDM_CLEARHEADERFOOTERUNDO, (1 << 16) | 0x1, reinterpret_cast<LPARAM>(header)), 1);
}

TEST_F(HeaderFooterEditingTest, HeaderSharesTheStyleSheetAndRelaysItsUpdateArea) {
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  HWND header = Window(1, 0x1);
  HGLOBAL sheet = nullptr;
  {
    qd::LockedInstance parent(window_);
    sheet = parent->style_sheet;
  }
  ASSERT_NE(sheet, nullptr);
  {
    qd::LockedInstance child(header);
    EXPECT_EQ(child->style_sheet, sheet);
    // The child gets a known area and the parent's is emptied below, so a non-empty area in the
    // parent afterwards can only have come through the relay.
    child->update_rect = RECT{2, 3, 40, 20};
  }
  qd::LockedInstance parent(window_);
  parent->update_rect = RECT{};
  // The notification code travels in the high word, as in the wParam of WM_COMMAND. The relay is
  // called directly, with the parent's instance already locked.
  const WPARAM code = WPARAM{QDN_UPDATEAREA} << 16;
  (void)qd::RelayHeaderFooterNotification(window_, parent.get(), code, header);
  EXPECT_FALSE(IsRectEmpty(&parent->update_rect));
  qd::LockedInstance child(header);
  EXPECT_TRUE(IsRectEmpty(&child->update_rect)) << "the child's area is taken and cleared";
}

}  // namespace

namespace {

// A header or footer reaching past its margin pushes the text as soon as it gets the text: the
// page's first line starts below the header's area, the footer's area is kept clear, and
// more pages follow.
TEST_F(HeaderFooterEditingTest, TallHeaderAndFooterPushTheText) {
  // Taken before the header and footer exist, as the later count has to be larger than this one.
  const int32_t pages_before = Pages();
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1 | 0x4), 2);
  HWND header = Window(1, 0x1);
  HWND footer = Window(1, 0x4);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(footer, nullptr);
  SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"head one\r\nhead two"));
  SendMessageW(footer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"foot one\r\nfoot two"));
  QdTestPump();
  qd::LockedInstance instance(window_);
  RECT header_area{}, footer_area{};
  ASSERT_EQ(qd::GetSectionHeaderFooterRect(instance.get(), 0, 1, &header_area), qd::kOk);
  ASSERT_EQ(qd::GetSectionHeaderFooterRect(instance.get(), 2, 1, &footer_area), qd::kOk);
  ASSERT_GT(header_area.bottom, 720) << "two lines reach past the top margin";
  // Lines are counted from 1, so this is the first line of the document and of page 1.
  const qd::LineEntry& first = instance->first_block->Line(1);
  EXPECT_EQ(first.header_extent, header_area.bottom);
  EXPECT_EQ(first.top, header_area.bottom + 567) << "the first page starts below the header";
  // Has to match the height set in SetUp, 2840 twips.
  const int32_t page_height = 2 * 720 + 1400;
  // The footer's extent is measured up from the bottom edge of the page: an area starting at 2000
  // would give 2840 - 2000 = 840.
  EXPECT_EQ(first.footer_extent, page_height - footer_area.top);
  EXPECT_GT(qd::GetPageCount(instance.get()), pages_before);
}

// Placing the active header again (after a scroll, a zoom or a layout) leaves a framed child
// where activation put it.
TEST_F(HeaderFooterEditingTest, PlacingTheActiveHeaderAgainKeepsItsPlace) {
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  HWND header = Active();
  ASSERT_NE(header, nullptr);
  RECT activated{};
  // GetWindowRect gives the outer rectangle in screen coordinates, frame included, so a shift by
  // the thickness of the frame on placing again would show.
  GetWindowRect(header, &activated);
  {
    qd::LockedInstance instance(window_);
    qd::PlaceActiveHeaderFooter(window_, instance.get(), nullptr);
  }
  RECT placed{};
  GetWindowRect(header, &placed);
  EXPECT_EQ(placed.left, activated.left);
  EXPECT_EQ(placed.top, activated.top);
}

}  // namespace

namespace {

// Reuses the whole setup of the base fixture and adds a second section. SecondSectionAtLineThree
// has to run first, since SecondSectionPage looks for a page of section 2.
class HeaderFooterSectionsTest : public HeaderFooterEditingTest {
 protected:
  // A second section from the third line on, on a page of its own.
  void SecondSectionAtLineThree() {
    uint16_t at = 0;
    {
      qd::LockedInstance instance(window_);
      // The offset is read under a lock that ends before the messages below are sent, because the
      // section break changes the lines it was read from.
      at = instance->first_block->Line(3).first_char;
    }
    // Both ends are the same, so the break goes in at a bare caret and replaces no text.
    const INT pair[2] = {at, at};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
    ASSERT_EQ(SendMessageW(window_, QDM_INSERTSECTIONBREAK, 0x200, LPARAM{-1}), 1);
  }
  // The first page of section 2 and a client point inside its header.
  qd::SectionGeometry SecondSectionPage(POINT* in_header) {
    qd::LockedInstance instance(window_);
    qd::SectionGeometry g{};
    int32_t line = 0;
    qd::ErrorCode error = qd::kOk;
    // Walks the document page by page, each step starting at the next page's top, until a page
    // belongs to section 2. If the pages run out the loop ends as well, and the check after it
    // reports that.
    for (int32_t y = 0; qd::GetSectionGeometryAtY(instance.get(), y, &line, &g, &error) != nullptr;
         y = g.next_page_top) {
      if (g.section_number == 2) break;
    }
    EXPECT_EQ(g.section_number, 2);
    RECT area{};
    EXPECT_EQ(qd::GetSectionHeaderFooterRect(instance.get(), 0, 2, &area), qd::kOk);
    // The same conversion as in PointInArea, but from the origin of the page found: 300 twips
    // across and 60 down inside the header's area.
    const int32_t x = g.page_left + area.left + 300 - instance->scroll_x;
    const int32_t y = g.page_top + area.top + 60 - instance->scroll_y;
    *in_header = POINT{qd::TwipsToPixels(x, 96, instance->zoom), qd::TwipsToPixels(y, 96, instance->zoom)};
    return g;
  }
};

// A double click in a shared header on a later page activates it there: the page's own
// section is reported and the editor's caret moves to that page's first character.
TEST_F(HeaderFooterSectionsTest, ClickedHeaderTakesItsPageAndSection) {
  SecondSectionAtLineThree();
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  QdTestPump();
  POINT in_header{};
  const qd::SectionGeometry g = SecondSectionPage(&in_header);
  // The client area is 400 pixels high; a click below that would not land in the visible part of
  // the editor.
  ASSERT_LT(in_header.y, 400) << "the page is in the window";
  // Puts the caret at a known offset beforehand, so that the position checked at the end is the
  // result of the click. Clearing the records then leaves only what the click delivers.
  const INT end[2] = {60, 60};
  SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(end));
  Delivered().clear();
  ASSERT_EQ(SendMessageW(window_, WM_LBUTTONDBLCLK, MK_LBUTTON, At(in_header)), 2);
  EXPECT_EQ(Active(), Window(1, 0x1)) << "one window shared by both sections";
  // The window was added through section 1, yet the parameter carries 2: the page clicked decides,
  // not the section the shared window is found under.
  EXPECT_EQ(Count(QDN_HEADERFOOTERACTIVATED, (2 << 16) | 1), 1) << "the section of the page clicked";
  EXPECT_EQ(SendMessageW(window_, QDM_GETHEADERFOOTERPAGE, 0, 0), g.page_number);
  qd::LockedInstance instance(window_);
  EXPECT_EQ(instance->active_header_footer_section, 2);
  qd::SectionGeometry caret_page{};
  int32_t line = 0;
  qd::ErrorCode error = qd::kOk;
  // Looks up the clicked page again by its top to get the block and line it starts with, and so
  // the caret position to expect.
  qd::CTextBlock* block = qd::GetSectionGeometryAtY(instance.get(), g.page_top, &line, &caret_page, &error);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(instance->caret.block, block);
  EXPECT_EQ(instance->caret.offset, block->Line(static_cast<uint32_t>(line)).first_char);
  EXPECT_EQ(instance->anchor.offset, instance->caret.offset) << "a collapsed caret";
}

// The header being edited loses its window when its section takes over the previous
// section's header: the editor leaves editing as a deactivation does.
TEST_F(HeaderFooterSectionsTest, ActiveHeaderTakenOverLeavesEditing) {
  SecondSectionAtLineThree();
  // With 0xFFFE section 2 gets a header window of its own, different from that of section 1, as
  // the checks below confirm. The takeover needs this start.
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0xFFFE, 0x1), 2);
  HWND own = Window(2, 0x1);
  ASSERT_NE(own, nullptr);
  ASSERT_NE(own, Window(1, 0x1));
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 2, 0x1), 2);
  ASSERT_EQ(Active(), own);
  // With wParam 0 the header is shared by the sections, so the separate window of section 2 is
  // destroyed while it is still being edited.
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  EXPECT_FALSE(IsWindow(own));
  EXPECT_EQ(Window(2, 0x1), Window(1, 0x1));
  EXPECT_EQ(Count(QDN_HEADERFOOTERDEACTIVATED, (2 << 16) | 1), 1);
  {
    qd::LockedInstance instance(window_);
    EXPECT_EQ(instance->active_header_footer, nullptr);
    EXPECT_EQ(instance->state_bits & qd::kStateHeaderFooterGrey, 0) << "the main text is not left grey";
    EXPECT_EQ(instance->active_header_footer_page, 0u);
    EXPECT_EQ(instance->active_header_footer_section, 0);
    EXPECT_EQ(instance->header_footer_undo_token, 0u) << "the undo record was closed";
  }
  // Activation has to work again for section 2, now with the shared window, which shows that no
  // editing state was left behind.
  EXPECT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 2, 0x1), 2);
}

// Deactivation leaves the header with a bare caret where its selection ended.
TEST_F(HeaderFooterEditingTest, DeactivationCollapsesTheHeaderSelection) {
  ASSERT_EQ(SendMessageW(window_, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  HWND header = Window(1, 0x1);
  SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"head text"));
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2);
  // The first number is the caret and the second the anchor, so the caret ends after "head". Were
  // both ends taken to the anchor on leaving, the offset would be 0 and not 4.
  const INT selection[2] = {4, 0};
  SendMessageW(header, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(selection));
  {
    qd::LockedInstance child(header);
    // Makes sure there is a selection to collapse; without it the final checks could pass for no
    // reason.
    ASSERT_NE(child->anchor.offset, child->caret.offset);
  }
  ASSERT_EQ(SendMessageW(window_, QDM_ACTIVATEHEADERFOOTER, 1, 0), 1);
  qd::LockedInstance child(header);
  EXPECT_EQ(child->caret.offset, 4);
  EXPECT_EQ(child->anchor.offset, 4);
}

}  // namespace
