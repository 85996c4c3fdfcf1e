// The comment pop-up driven as a host drives it: opening on the selection, its size and
// colours, committing on focus loss, and the refusals.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/colour_conversion.h"
#include "edit/typing_fixture.h"
#include "qdwin/oleauto.h"
#include "render/export_records.h"
#include "support/svg_block.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// Opens the comment pop-up with QDM_EDITCOMMENT, on a selection or a comment id, types into it and
// moves the focus away, then checks what the owner stored, reported or has to repaint. The pop-up
// is a child window of the editor, so a test has to look it up by control id after an opening. The
// text is committed when the focus leaves: tests that count notices clear the shared event log
// before that step and pump messages before they check. In hosted display the same path runs
// through the owner, which relays keys and presses and hands the focus back.
class CommentPopupTest : public TypingTest {
 protected:
  // Walks the direct children and compares control ids. Null means that no pop-up is open, which
  // the refusal test relies on.
  static HWND Popup(HWND parent) {
    HWND found = nullptr;
    for (HWND w = GetWindow(parent, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
      if (GetDlgCtrlID(w) == 32791) found = w;
    }
    return found;
  }
  int Comments() { return static_cast<int>(Send(QDM_GETRANGEFIELDCOUNT, QDRF_COMMENT)); }
  // The index counts from 1. A failed request gives "?", so it can't be mistaken for a comment
  // with empty text. Both strings in the record belong to the caller and are freed here, after the
  // text has been copied.
  std::u16string CommentText(int index) {
    RangeFieldInfo info{};
    info.size = sizeof(info);
    info.kind = QDRF_COMMENT;
    info.index = static_cast<DWORD>(index);
    info.request_flags = 1;
    if (Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)) != 1) return u"?";
    std::u16string text = info.second != nullptr ? info.second : u"";
    if (info.second != nullptr) SysFreeString(info.second);
    if (info.name != nullptr) SysFreeString(info.name);
    return text;
  }
  // Keeps the order of arrival, so a test can check how many notices of a code came and also which
  // one came last.
  static std::vector<UINT> Values(UINT code) {
    std::vector<UINT> values;
    for (const HostEvent& e : Log().events) {
      if (e.message == WM_NOTIFY && e.code == code) values.push_back(e.record.value);
    }
    return values;
  }
};

TEST_F(CommentPopupTest, OpensTintedAndCommitsTheTypedTextOnFocusLoss) {
  SetText(u"some text here");
  // The first number is the caret's end and the second the other end: 9 and 5 select "text".
  Select(9, 5);
  // The low word says whether a pop-up opened. The high word carries a further value, so it is
  // masked off.
  EXPECT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
  RECT r{};
  GetWindowRect(popup, &r);
  // Sizes are given in twips, 1440 to the inch, and compared in pixels at 96 to the inch: 4030
  // twips come to 268 pixels and 465 twips to 31.
  EXPECT_EQ(4030 * 96 / 1440, r.right - r.left);
  EXPECT_NEAR(465 * 96 / 1440, r.bottom - r.top, 1);
  EXPECT_EQ(0, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF) << "one pop-up at a time";
  EXPECT_EQ(popup, GetFocus());
  SendMessageW(popup, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"fix"));
  // Cleared here so that the single created notice counted below can only come from the commit.
  Log().events.clear();
  // Taking the focus back is the commit; no other message is sent to save the text.
  SetFocus(editor_);
  QdTestPump();
  EXPECT_FALSE(IsWindow(popup));
  ASSERT_EQ(1, Comments());
  EXPECT_EQ(u"fix", CommentText(1));
  EXPECT_EQ(1u, Values(QDN_COMMENTCREATED).size());
  INT sel[2] = {0, 0};
  (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(sel));
  // The selection has collapsed to 5, the start of the commented text.
  EXPECT_EQ(5, sel[0]);
  EXPECT_EQ(5, sel[1]);
}

// A view exported with its marks (export flag 0x8) shows the open pop-up: its rounded frame
// in its own colours and the text typed into it; without the flag the pop-up stays out.
TEST_F(CommentPopupTest, AnExportedViewWithMarksShowsThePopup) {
  SetText(u"some text here");
  Select(9, 5);
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
  // These letters don't occur in the owner's text, so finding them in the picture proves that the
  // pop-up's own text was drawn.
  SendMessageW(popup, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"zqx"));
  // One helper makes both pictures, so they differ in the flags alone.
  const auto view = [&](uint32_t flags) {
    qd::ViewSvgOptions options{sizeof(qd::ViewSvgOptions), flags, 0};
    return TakeSvgBlock(reinterpret_cast<HGLOBAL>(Send(QDM_GETVIEWSVG, reinterpret_cast<WPARAM>(&options), 0)));
  };
  COLORREF fill = 0;
  // The colour is read from the pop-up's own instance, not the owner's, and cut to its 24 colour
  // bits.
  WithInstance(popup, [&](qd::CEditorInstance* instance) { fill = instance->background_color & 0xFFFFFF; });
  // Seven characters, "#rrggbb", and the terminator. Red is the lowest byte of a COLORREF, so the
  // parts are printed one by one; printing the whole number would swap red and blue.
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%02x%02x%02x", GetRValue(fill), GetGValue(fill), GetBValue(fill));
  const std::string with = view(qd::kExportBody | qd::kExportBoundaries);
  EXPECT_NE(with.find("zqx"), std::string::npos) << with;
  EXPECT_NE(with.find(colour), std::string::npos) << "the frame in the pop-up's background " << colour;
  EXPECT_NE(with.find("rx="), std::string::npos) << "a rounded frame";
  const std::string without = view(qd::kExportBody);
  EXPECT_EQ(without.find("zqx"), std::string::npos);
  EXPECT_NE(without.find("some"), std::string::npos) << "the view's own text is there either way";
}

// Checks the colour arithmetic alone, without a pop-up. Only the luminance of pure red is raised:
// red stays at 255, while green and blue rise together, which keeps the hue and gives a light
// tint.
TEST_F(CommentPopupTest, BackgroundIsTheBorderColourAtLuminance230) {
  int h = 0, s = 0, l = 0, r = 0, g = 0, b = 0;
  qd::RgbToHls(255, 0, 0, &h, &s, &l);
  qd::HlsToRgb(h, s, 230, &r, &g, &b);
  EXPECT_EQ(255, r);
  EXPECT_GT(g, 200);
  EXPECT_EQ(g, b);
}

TEST_F(CommentPopupTest, EmptySelectionAndEmptyTexts) {
  SetText(u"abc def");
  PlaceCaret(2);
  // Compared unmasked: the low word 0 is the refusal and the high word is 2.
  EXPECT_EQ(2 << 16, Send(QDM_EDITCOMMENT, 0, 0));
  EXPECT_EQ(nullptr, Popup(editor_));
  Select(3, 0);
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  SetFocus(editor_);
  QdTestPump();
  EXPECT_EQ(0, Comments()) << "a new comment left empty adds nothing";
}

TEST_F(CommentPopupTest, EmptyingACommentRemovesItsReplies) {
  SetText(u"abc def");
  Select(3, 0);
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  SendMessageW(Popup(editor_), QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"c"));
  SetFocus(editor_);
  QdTestPump();
  ASSERT_EQ(1, Comments());
  RangeFieldInfo info{};
  info.size = sizeof(info);
  info.kind = QDRF_COMMENT;
  info.index = 1;
  ASSERT_EQ(1, Send(QDM_GETRANGEFIELD, 0, reinterpret_cast<LPARAM>(&info)));
  // The id is kept because it names the comment in the later requests and is what the last
  // deletion notice must carry.
  const WORD id = info.id;
  if (info.name != nullptr) SysFreeString(info.name);
  for (const WCHAR* text : {u"r1", u"r2"}) {
    // The low word names the comment and 0x200 in the high word asks for a reply to it. Each round
    // adds one comment, so one comment and two replies make the 3 counted below.
    ASSERT_EQ(1, Send(QDM_EDITCOMMENT, static_cast<WPARAM>(id) | (0x200u << 16), 0) & 0xFFFF);
    SendMessageW(Popup(editor_), QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(text));
    SetFocus(editor_);
    QdTestPump();
  }
  ASSERT_EQ(3, Comments());
  // The id without the reply flag reopens the existing comment for editing.
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, id, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  // The end lies far beyond the one typed letter, so the range covers the whole text whatever its
  // length.
  INT all[2] = {0, 1000};
  SendMessageW(popup, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(all));
  SendMessageW(popup, WM_CLEAR, 1, 0);
  Log().events.clear();
  SetFocus(editor_);
  QdTestPump();
  EXPECT_EQ(0, Comments());
  // One notice for each removed comment. The parent's id comes last, after those of its replies.
  EXPECT_EQ(3u, Values(QDN_COMMENTDELETED).size());
  EXPECT_EQ(id, Values(QDN_COMMENTDELETED).back());
}

TEST_F(CommentPopupTest, DestroyingTheOwnerClosesThePopupWithoutCommitting) {
  SetText(u"abc");
  Select(3, 0);
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
  SendMessageW(popup, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"lost"));
  DestroyWindow(editor_);
  // The handle is dead once the window is destroyed, so the fixture must not keep it.
  editor_ = nullptr;
  QdTestPump();
  EXPECT_FALSE(IsWindow(popup));
}

TEST_F(CommentPopupTest, FollowsTheOwnersScrollingAndZoomKeepingItsOwnZoom) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"line of text\n";
  SetText(text);
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0400, 0));  // a view that scrolls
  // Each line has 13 characters with its break, so this selects characters 5 to 9 of the fourth
  // line, positions 44 to 48.
  Select(13 * 3 + 9, 13 * 3 + 5);
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
  // Measured in the owner's client area, so that a move of the pop-up relative to the text shows
  // up and the owner's place on the screen plays no part.
  auto top_left = [&] {
    RECT r{};
    GetWindowRect(popup, &r);
    POINT p{r.left, r.top};
    ScreenToClient(editor_, &p);
    return p;
  };
  const POINT before = top_left();
  (void)Send(QDM_SETSCROLLPOS, 0, 300);
  const POINT scrolled = top_left();
  EXPECT_EQ(before.x, scrolled.x);
  EXPECT_EQ(before.y - 300 / 15, scrolled.y) << "300 twips are 20 pixels at zoom 100";
  (void)Send(QDM_SETSCROLLPOS, 0, 0);
  (void)Send(QDM_SETZOOM, 200, 0);
  ASSERT_EQ(200, Send(QDM_GETZOOM, 0, 0));
  const POINT zoomed = top_left();
  // The scroll position was put back to 0 first, so the zoom alone moves the pop-up. Doubling the
  // zoom doubles both distances, give or take a pixel of rounding.
  EXPECT_NEAR(2 * before.x, zoomed.x, 1);
  EXPECT_NEAR(2 * before.y, zoomed.y, 1);
  EXPECT_EQ(100, SendMessageW(popup, QDM_GETZOOM, 0, 0)) << "the pop-up keeps its own zoom";
  SetFocus(editor_);
  QdTestPump();
}


// The pop-up opens inside the view: above the first visible line the view scrolls up to it;
// at the right edge it is shifted left, and it stays there when the view scrolls.
TEST_F(CommentPopupTest, OpensInsideTheViewScrollingUpOrShiftingLeft) {
  std::u16string text = u"a long first line of text that ends near the right edge\n";
  for (int i = 0; i < 60; ++i) text += u"line of text\n";
  SetText(text);
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0400, 0));  // a view that scrolls
  const auto place_of = [&](HWND popup) {
    RECT r{};
    GetWindowRect(popup, &r);
    MapWindowPoints(nullptr, editor_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  const int32_t line = 57 + 13 * 10;  // the start of the eleventh line
#pragma pack(push, 1)
  // The request starts with the position asked about. The answer used here is the returned value,
  // the line's y in twips, which can be compared directly with scroll positions.
  struct {
    INT position;
    RECT box;
  } request{line, {}};
#pragma pack(pop)
  const auto line_y = static_cast<int32_t>(Send(QDM_GETCHARRECT, 0, reinterpret_cast<LPARAM>(&request)));
  // There must be more text above the line than the pop-up is high (465 twips), or the view could
  // not scroll up far enough to show it.
  ASSERT_GT(line_y, 1000);
  (void)Send(QDM_SETSCROLLPOS, 0, line_y);
  // Read back because the view may stop a little short of the position asked for; the later checks
  // compare with where it really stands.
  const auto before = static_cast<int32_t>(Send(QDM_GETSCROLLPOS, 0, 0));
  ASSERT_LE(before, line_y);
  ASSERT_GT(before, line_y - 100) << "the line is the first one in view";
  Select(line + 4, line);
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
  const auto scrolled = static_cast<int32_t>(Send(QDM_GETSCROLLPOS, 0, 0));
  EXPECT_LT(scrolled, before - 300) << "scrolled up to the pop-up";
  // The pop-up needs 465 twips above the line, and one scroll step of 15 twips is allowed on top.
  // A larger move would scroll further than needed.
  EXPECT_GE(scrolled, line_y - 465 - 15) << "to its top, within one scroll step";
  RECT r = place_of(popup);
  EXPECT_EQ(0, r.top) << "at the top of the view";
  // The distance from the view's top to the line, in pixels at 15 twips each. A view that stopped
  // exactly 465 twips above the line gives 31, the pop-up's height.
  EXPECT_NEAR((line_y - scrolled) / 15, r.bottom, 1) << "right above the line";
  SetFocus(editor_);
  QdTestPump();

  (void)Send(QDM_SETSCROLLPOS, 0, 0);
  Select(56, 52);  // "edge"
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
  RECT client{};
  GetClientRect(editor_, &client);
  r = place_of(popup);
  EXPECT_EQ(client.right, r.right) << "shifted left to the client's right edge";
  const LONG x = r.left;
  (void)Send(QDM_SETSCROLLPOS, 0, 300);
  r = place_of(popup);
  EXPECT_EQ(x, r.left) << "the shifted place is the one that follows the text";
  SetFocus(editor_);
  QdTestPump();
}

// A 32-bit bitmap in a memory DC, white, for what the host paints.
class HostCanvas {
 public:
  // The bitmap is made to match the screen's DC. A new memory DC holds a monochrome bitmap, and
  // one made to match that would have no colours to compare.
  HostCanvas(int width, int height) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, white);
    DeleteObject(white);
  }
  // The order matters: GDI doesn't delete a bitmap that is still selected into a DC, so the old
  // one goes back in first.
  ~HostCanvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would own the same handles and delete them a second time.
  HostCanvas(const HostCanvas&) = delete;
  HostCanvas& operator=(const HostCanvas&) = delete;
  HDC dc() const { return dc_; }
  // Coordinates must lie inside the bitmap: GetPixel answers 0xFFFFFFFF outside it, which reads as
  // white after the mask.
  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

// Hosted display (host mode 2): the pop-up is never shown; the host paints it with its owner,
// relays input to it through the owner and takes the focus back, which commits.
TEST_F(CommentPopupTest, InHostedDisplayTheHostPaintsRoutesAndCommitsThePopup) {
  SetText(u"some text here");
  Select(9, 5);
  ASSERT_EQ(1, Send(QDM_SETHOSTMODE, 2));
  // This option bit makes the owner act on the pop-up's commands; the test after this one shows
  // them ignored without it.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x200000; });
  (void)Send(QDM_HOSTFOCUS, 1);
  RECT dirty{};
  (void)Send(QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty));
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
  EXPECT_FALSE(IsWindowVisible(popup));
  RECT place{};
  GetWindowRect(popup, &place);
  MapWindowPoints(nullptr, editor_, reinterpret_cast<POINT*>(&place), 2);
  // Needed for the check below: UnionRect ignores an empty rectangle, so an empty place would seem
  // to lie inside whatever area is pending.
  ASSERT_FALSE(IsRectEmpty(&place));
  RECT joined{};
  ASSERT_EQ(1, Send(QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty)));
  // The union equals the pending area only if the pop-up adds nothing to it, that is, if it lies
  // wholly inside.
  UnionRect(&joined, &dirty, &place);
  EXPECT_TRUE(EqualRect(&joined, &dirty)) << "the owner's pending area holds the pop-up";
  EXPECT_EQ(popup, reinterpret_cast<HWND>(Send(QDM_HOSTFOCUS, 4)));

  // Typing reaches the pop-up through the owner; its notices become the owner's.
  Log().events.clear();
  for (WCHAR c : std::u16string(u"fix")) (void)Send(QDM_HOSTCHAR, c, 0);
  QdTestPump();
  EXPECT_EQ(u"fix", DocumentOf(popup));
  // The owner's 14 characters are unchanged, so the keys were passed on and not typed into both.
  EXPECT_EQ(u"some text here", Document().substr(0, 14));
  ASSERT_EQ(1, Send(QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty)));
  RECT meet{};
  // An overlap is enough here, since typing need not repaint the whole pop-up.
  EXPECT_TRUE(IntersectRect(&meet, &dirty, &place)) << "the typed text is to be painted";
  EXPECT_FALSE(Values(QDN_NESTEDWINDOWMOVED).empty());

  // The owner's picture for the host carries the pop-up on its tinted background.
  RECT client{};
  GetClientRect(editor_, &client);
  HostCanvas canvas(client.right, client.bottom);
  (void)Send(QDM_PRINTCLIENTRECT, reinterpret_cast<WPARAM>(canvas.dc()), reinterpret_cast<LPARAM>(&client));
  int h = 0, s = 0, l = 0, r = 0, g = 0, b = 0;
  qd::RgbToHls(255, 0, 0, &h, &s, &l);
  qd::HlsToRgb(h, s, 230, &r, &g, &b);
  const COLORREF tint = RGB(r, g, b);
  EXPECT_EQ(0x0000FFu, canvas.Pixel((place.left + place.right) / 2, place.top)) << "the red border";
  // A point near the right end and below the border, away from the three typed letters and the
  // rounded corner.
  EXPECT_EQ(tint, canvas.Pixel(place.right - 12, place.top + 5));
  EXPECT_EQ(0xFFFFFFu, canvas.Pixel(place.right + 4, place.bottom + 4)) << "outside it the owner's white";
  // A painted rectangle is a part of the picture: the pop-up lands where it lies in it, and
  // one that misses it leaves it out.
  HostCanvas part(client.right, client.bottom);
  // The rectangle starts 20 pixels inside the pop-up and its left edge lands at x 0 of the canvas,
  // so the expected point is moved left by the same amount.
  const RECT right_part{place.left + 20, 0, client.right, client.bottom};
  (void)Send(QDM_PRINTCLIENTRECT, reinterpret_cast<WPARAM>(part.dc()), reinterpret_cast<LPARAM>(&right_part));
  EXPECT_EQ(tint, part.Pixel(place.right - 12 - right_part.left, place.top + 5));
  // Leaves a rectangle at least three pixels wide for the next picture, which ends two pixels
  // before the pop-up.
  ASSERT_GT(place.left, 4);
  HostCanvas left(client.right, client.bottom);
  const RECT left_part{0, 0, place.left - 2, client.bottom};
  (void)Send(QDM_PRINTCLIENTRECT, reinterpret_cast<WPARAM>(left.dc()), reinterpret_cast<LPARAM>(&left_part));
  // The rectangle starts at 0, 0, so the pop-up's place has the same coordinates on the canvas,
  // and one tinted pixel there would mean it was painted.
  int tinted = 0;
  for (int y = place.top; y < place.bottom; ++y) {
    for (int x = place.left; x < place.right; ++x) tinted += left.Pixel(x, y) == tint ? 1 : 0;
  }
  EXPECT_EQ(0, tinted);

  // A relayed press on the pop-up goes to it: its caret moves to its start, the owner's
  // selection stays.
  POINT start{1, 0};  // the start of its first line
  // The host sends presses in the owner's client coordinates, so the pop-up's point is converted
  // first.
  MapWindowPoints(popup, editor_, &start, 1);
  const LPARAM at = MAKELPARAM(start.x, start.y);
  (void)Send(QDM_HOSTLBUTTONDOWN, MK_LBUTTON, at);
  (void)Send(QDM_HOSTLBUTTONUP, 0, at);
  QdTestPump();
  INT inner[2] = {-1, -1};
  (void)SendMessageW(popup, QDM_GETSEL, 0, reinterpret_cast<LPARAM>(inner));
  // The caret stood behind the three typed letters, so 0 shows that the press arrived.
  EXPECT_EQ(0, inner[0]);
  EXPECT_EQ(0, inner[1]);
  INT outer[2] = {-1, -1};
  (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(outer));
  EXPECT_EQ(9, outer[0]);
  EXPECT_EQ(5, outer[1]);

  // The host gives the focus back: the pop-up commits and its place is to be painted again.
  (void)Send(QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty));
  Log().events.clear();
  (void)Send(QDM_HOSTFOCUS, 1);
  QdTestPump();
  EXPECT_FALSE(IsWindow(popup));
  ASSERT_EQ(1, Comments());
  EXPECT_EQ(u"fix", CommentText(1));
  EXPECT_EQ(1u, Values(QDN_COMMENTCREATED).size());
  ASSERT_EQ(1, Send(QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty)));
  UnionRect(&joined, &dirty, &place);
  EXPECT_TRUE(EqualRect(&joined, &dirty));
}

// Without hosted display the pop-up's commands are not the owner's business.
TEST_F(CommentPopupTest, WithoutHostedDisplayThePopupsCommandsAreIgnored) {
  SetText(u"abc def");
  Select(3, 0);
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
  RECT dirty{};
  (void)Send(QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty));
  Log().events.clear();
  for (UINT code : {static_cast<UINT>(QDN_UPDATEAREA), static_cast<UINT>(QDN_VSCROLLBY), static_cast<UINT>(QDN_CARETMOVED)}) {
    // The answer is 0 with the option as well as without it, so the pending area and the notices
    // have to show whether the command was handled.
    EXPECT_EQ(0, Send(WM_COMMAND, MAKEWPARAM(32791, code), reinterpret_cast<LPARAM>(popup)));
  }
  QdTestPump();
  // With 0 the area is only asked for; the answer 0 means that nothing is pending.
  EXPECT_EQ(0, Send(QDM_GETUPDATERECT, 0, reinterpret_cast<LPARAM>(&dirty)));
  EXPECT_TRUE(Values(QDN_NESTEDWINDOWMOVED).empty());
  // With it, the same commands are: the whole pop-up for a scroll, and the moved notice.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x200000; });
  EXPECT_EQ(0, Send(WM_COMMAND, MAKEWPARAM(32791, QDN_VSCROLLBY), reinterpret_cast<LPARAM>(popup)));
  QdTestPump();
  RECT place{};
  GetWindowRect(popup, &place);
  MapWindowPoints(nullptr, editor_, reinterpret_cast<POINT*>(&place), 2);
  ASSERT_EQ(1, Send(QDM_GETUPDATERECT, 1, reinterpret_cast<LPARAM>(&dirty)));
  // The area was empty before the command, so equality shows that the whole pop-up was added and
  // nothing else.
  EXPECT_TRUE(EqualRect(&place, &dirty));
  EXPECT_EQ(1u, Values(QDN_NESTEDWINDOWMOVED).size());
  // The option is taken back before the focus moves, so the pop-up closes as it does without
  // hosted display.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options &= ~0x200000u; });
  SetFocus(editor_);
  QdTestPump();
}

}  // namespace
}  // namespace qdtest
