// Presses and double clicks on text fields and marked ranges: the notices a host receives,
// a Ctrl+click following a target link, and clicks in a read-only control.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "edit/typing_fixture.h"
#include "qdwin/test.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// Presses the mouse at computed points of the text and compares the notices logged for the host,
// the caret and the hit test with what lies there. PointAt turns a text position into a client
// point by moving the caret there and back; Press clears the log, sends button down and up and
// pumps, so Values sees the notices of that press alone. Positions count the four letters of an
// inserted "link", so text behind a link moves by 4.
class FieldClickTest : public TypingTest {
 protected:
  LRESULT Target(int32_t start, const char16_t* name) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 3;
    info.start = start;
    info.second = const_cast<WCHAR*>(name);
    return Send(QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
  }
  // The id is read from the record, which the editor fills in; it stays 0 if nothing was added,
  // and the callers check for that.
  uint16_t Marked(int32_t start, int32_t length) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = 0;
    info.start = start;
    info.length = length;
    (void)Send(QDM_ADDRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info));
    return info.id;
  }
  // A field at the caret showing "link" whose type data is the name.
  uint16_t Link(uint8_t type, const std::u16string& name, uint8_t extra = 0) {
    InsertFieldRequest request{};
    request.size = sizeof(request);
    request.text = u"link";
    // The extra bits go into the third byte of the flags: 0x08 becomes 0x080000.
    request.flags = static_cast<DWORD>(extra) << 16;
    request.type = type;
    request.data = name.c_str();
    // In bytes and without the terminator: "here" counts as 8.
    request.data_size = static_cast<DWORD>(name.size() * sizeof(char16_t));
    return static_cast<uint16_t>(Send(QDM_INSERTTYPEDFIELD, 0, reinterpret_cast<LPARAM>(&request)) & 0xFFFF);
  }
  // The client point of the boundary before the character at the position, a little below
  // the caret's top; the caret is put back where it was.
  LPARAM PointAt(int32_t position) {
    const int32_t caret = Caret();
    PlaceCaret(position);
    const auto packed = static_cast<DWORD>(Send(QDM_GETCARETPOS, 0, 0));
    PlaceCaret(caret);
    // The two halves are read as signed numbers, since screen coordinates can be negative on a
    // monitor left of or above the main one.
    POINT p{static_cast<int16_t>(packed & 0xFFFF), static_cast<int16_t>(packed >> 16)};
    ScreenToClient(editor_, &p);
    // Four pixels down puts the point inside the line instead of on its upper edge.
    return MAKELPARAM(p.x, p.y + 4);
  }
  void Press(UINT message, LPARAM at, WPARAM keys = MK_LBUTTON) {
    Log().events.clear();
    (void)Send(message, keys, at);
    (void)Send(WM_LBUTTONUP, 0, at);
    (void)QdTestPump();
  }
  static std::vector<UINT> Values(UINT code) {
    std::vector<UINT> values;
    for (const HostEvent& e : Log().events) {
      if (e.message == WM_NOTIFY && e.code == code) values.push_back(e.record.value);
    }
    return values;
  }
};

// A press on a link gives the first two of these codes and then one of the last two, depending on
// the link's type.
constexpr UINT kFieldMouseDown = 1810;
constexpr UINT kLinkClicked = 1840;
constexpr UINT kHyperlinkClicked = 1847;
constexpr UINT kTargetLinkClicked = 1848;

TEST_F(FieldClickTest, APressOnALinkTellsTheHostWhatWasHit) {
  SetText(u"0123456789");
  PlaceCaret(2);
  const uint16_t hyperlink = Link(QDFT_HYPERLINK, u"http://example.invalid/");
  ASSERT_NE(0, hyperlink);
  PlaceCaret(8);
  const uint16_t target_link = Link(QDFT_TARGETLINK, u"there");
  ASSERT_NE(0, target_link);
  struct Case {
    int32_t at;
    std::vector<UINT> down, link, hyper, target;
  };
  const Case cases[] = {
      {4, {hyperlink}, {hyperlink}, {hyperlink}, {}},
      {10, {target_link}, {target_link}, {}, {target_link}},
      {1, {}, {}, {}, {}},  // plain text
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at);
    Press(WM_LBUTTONDOWN, PointAt(c.at));
    EXPECT_EQ(c.down, Values(kFieldMouseDown));
    EXPECT_EQ(c.link, Values(kLinkClicked));
    EXPECT_EQ(c.hyper, Values(kHyperlinkClicked));
    EXPECT_EQ(c.target, Values(kTargetLinkClicked));
    EXPECT_EQ(c.at, Caret()) << "the press still places the caret";
  }
  Press(WM_LBUTTONDBLCLK, PointAt(4));
  EXPECT_EQ(std::vector<UINT>{hyperlink}, Values(QDN_FIELDCLICKED));
  EXPECT_TRUE(Values(kFieldMouseDown).empty()) << "a double click is no press";
}

TEST_F(FieldClickTest, CtrlClickFollowsALinkThatOwnsItsTarget) {
  SetText(u"0123456789abcdefghij");
  ASSERT_EQ(1 << 16 | 1, Target(15, u"here"));
  PlaceCaret(0);
  // The extra bit 0x08 is what makes a Ctrl+click follow the link instead of reporting it.
  const uint16_t owning = Link(QDFT_TARGETLINK, u"here", 0x08);
  ASSERT_NE(0, owning);
  PlaceCaret(4);  // "link" is 0..4, the target now at 19
  Press(WM_LBUTTONDOWN, PointAt(2), MK_LBUTTON | MK_CONTROL);
  // The target was set at 15, and the four letters inserted before it moved it to 19.
  EXPECT_EQ(19, Caret()) << "followed to the target";
  EXPECT_TRUE(Values(kTargetLinkClicked).empty());
  Press(WM_LBUTTONDOWN, PointAt(2));
  EXPECT_EQ(2, Caret()) << "without Ctrl the press is a press";
  EXPECT_EQ(std::vector<UINT>{owning}, Values(kTargetLinkClicked));
}

TEST_F(FieldClickTest, MarkedRangesReportPressesAndDoubleClicks) {
  SetText(u"one two three");
  const uint16_t outer = Marked(0, 13);
  const uint16_t inner = Marked(4, 3);
  ASSERT_NE(0, outer);
  ASSERT_NE(0, inner);
  // 5 lies in both ranges, 0 to 13 and 4 to 7, while 10 below lies in the outer one alone.
  Press(WM_LBUTTONDOWN, PointAt(5));
  EXPECT_EQ(std::vector<UINT>{inner}, Values(QDN_MARKEDRANGECLICKED)) << "the innermost range";
  Press(WM_LBUTTONDBLCLK, PointAt(10));
  EXPECT_EQ(std::vector<UINT>{outer}, Values(QDN_MARKEDRANGEDBLCLICKED));
  EXPECT_TRUE(Values(QDN_MARKEDRANGECLICKED).empty());
}

TEST_F(FieldClickTest, AReadOnlyControlStillReportsLinkClicks) {
  SetText(u"0123456789");
  PlaceCaret(2);
  const uint16_t hyperlink = Link(QDFT_HYPERLINK, u"http://example.invalid/");
  ASSERT_NE(0, hyperlink);
  PlaceCaret(0);
  // Measured before the protection is set: PointAt has to move the caret, and a read-only control
  // keeps it where it is.
  const LPARAM at = PointAt(4);
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x0001, 0));
  Press(WM_LBUTTONDOWN, at);
  EXPECT_EQ(std::vector<UINT>{hyperlink}, Values(kHyperlinkClicked));
  EXPECT_EQ(0, Caret()) << "the read-only caret stays";
}

// In page view the pages stand apart with gaps and margins: a press and the cursor find a
// field on a later page as the caret does, also at another zoom.
TEST_F(FieldClickTest, InPageViewAPressFindsAFieldOnALaterPage) {
  std::u16string text;
  for (int i = 0; i < 150; ++i) text += u"paragraph\n";
  SetText(text + u"0123456789");
  const auto end = static_cast<int32_t>(text.size());
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0103, 0));  // pages, scrolling both ways
  for (const int zoom : {100, 150, 75}) {
    SCOPED_TRACE(zoom);
    // Setting the zoom that is already in force may answer 0, so the first round, at 100, accepts
    // any answer.
    ASSERT_NE(0, Send(QDM_SETZOOM, zoom) | (zoom == 100 ? 1 : 0));
    PlaceCaret(end + 2);
    // The link is inserted in the first round only. Later rounds use it again under its id, 1, and
    // it covers end + 2 to end + 6.
    const uint16_t hyperlink = zoom == 100 ? Link(QDFT_HYPERLINK, u"http://example.invalid/") : 1;
    ASSERT_EQ(1, hyperlink);
    PlaceCaret(end + 3);
    int32_t caret_y = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { caret_y = instance->caret.y; });
    (void)Send(QDM_SETSCROLLPOS, 0, caret_y - 600);
    int32_t top = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { top = instance->scroll_y; });
    // 15840 twips are 11 inches, so the view starts more than two such page heights down, and page
    // gaps and margins lie above it.
    ASSERT_GT(top, 2 * 15840) << "the view shows a later page";
    struct Case {
      int32_t at;
      std::vector<UINT> down;
      LRESULT area;
    };
    const Case cases[] = {
        {end + 3, {hyperlink}, 4},   // inside the link
        {end + 5, {hyperlink}, 4},   // its last character
        {end + 1, {}, 1},            // the text before it
        {end + 8, {}, 1},            // the text behind it
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.at);
      const LPARAM point = PointAt(c.at);
      // The hit test gets the same point as the press, so both must find the same thing there: 4
      // for a field, 1 for text.
      EXPECT_EQ(c.area, Send(QDM_HITTEST, 1, point));
      Press(WM_LBUTTONDOWN, point);
      EXPECT_EQ(c.down, Values(kFieldMouseDown));
      EXPECT_EQ(c.at, Caret()) << "the press places the caret where the field was looked up";
      // The press moved the caret, so it goes back into the link before the next point is
      // measured.
      PlaceCaret(end + 3);
    }
  }
}

TEST_F(FieldClickTest, TheCursorOverAFieldIsTheUpArrow) {
  SetText(u"0123456789");
  PlaceCaret(2);
  ASSERT_EQ(1, Link(QDFT_HYPERLINK, u"http://example.invalid/", 0x04));
  PlaceCaret(0);
  const LPARAM on_field = PointAt(4);
  const LPARAM on_text = PointAt(9);
  const auto cursor_at = [&](LPARAM point) {
    POINT screen{static_cast<int16_t>(point & 0xFFFF), static_cast<int16_t>(point >> 16)};
    ClientToScreen(editor_, &screen);
    // WM_SETCURSOR carries no position, so the real pointer has to stand on the point first.
    SetCursorPos(screen.x, screen.y);
    // Cleared so that the cursor read below is one set by this message and not left from an
    // earlier call.
    SetCursor(nullptr);
    (void)Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(editor_), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    return QdTestCursorId(GetCursor());
  };
  EXPECT_EQ(4, Send(QDM_HITTEST, 1, on_field));
  EXPECT_EQ(32516u, cursor_at(on_field));  // the up arrow
  EXPECT_EQ(1, Send(QDM_HITTEST, 1, on_text));
  EXPECT_EQ(32513u, cursor_at(on_text));   // the I-beam
  // Protected, a field that refuses the mouse (extra 0x04) is text like any other.
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 0x0008, 0));
  EXPECT_NE(4, Send(QDM_HITTEST, 1, on_field));
}

}  // namespace
}  // namespace qdtest
