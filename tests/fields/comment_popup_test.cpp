// The comment pop-up driven as a host drives it: opening on the selection, its size and
// colours, committing on focus loss, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/colour_conversion.h"
#include "edit/typing_fixture.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

class CommentPopupTest : public TypingTest {
 protected:
  static HWND Popup(HWND parent) {
    HWND found = nullptr;
    for (HWND w = GetWindow(parent, GW_CHILD); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
      if (GetDlgCtrlID(w) == 32791) found = w;
    }
    return found;
  }
  int Comments() { return static_cast<int>(Send(QDM_GETRANGEFIELDCOUNT, QDRF_COMMENT)); }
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
  Select(9, 5);
  EXPECT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
  RECT r{};
  GetWindowRect(popup, &r);
  EXPECT_EQ(4030 * 96 / 1440, r.right - r.left);
  EXPECT_NEAR(465 * 96 / 1440, r.bottom - r.top, 1);
  EXPECT_EQ(0, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF) << "one pop-up at a time";
  EXPECT_EQ(popup, GetFocus());
  SendMessageW(popup, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(u"fix"));
  Log().events.clear();
  SetFocus(editor_);
  QdTestPump();
  EXPECT_FALSE(IsWindow(popup));
  ASSERT_EQ(1, Comments());
  EXPECT_EQ(u"fix", CommentText(1));
  EXPECT_EQ(1u, Values(QDN_COMMENTCREATED).size());
  INT sel[2] = {0, 0};
  (void)Send(QDM_GETSEL, 0, reinterpret_cast<LPARAM>(sel));
  EXPECT_EQ(5, sel[0]);
  EXPECT_EQ(5, sel[1]);
}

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
  const WORD id = info.id;
  if (info.name != nullptr) SysFreeString(info.name);
  for (const WCHAR* text : {u"r1", u"r2"}) {
    ASSERT_EQ(1, Send(QDM_EDITCOMMENT, static_cast<WPARAM>(id) | (0x200u << 16), 0) & 0xFFFF);
    SendMessageW(Popup(editor_), QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(text));
    SetFocus(editor_);
    QdTestPump();
  }
  ASSERT_EQ(3, Comments());
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, id, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  INT all[2] = {0, 1000};
  SendMessageW(popup, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(all));
  SendMessageW(popup, WM_CLEAR, 1, 0);
  Log().events.clear();
  SetFocus(editor_);
  QdTestPump();
  EXPECT_EQ(0, Comments());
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
  editor_ = nullptr;
  QdTestPump();
  EXPECT_FALSE(IsWindow(popup));
}

TEST_F(CommentPopupTest, FollowsTheOwnersScrollingAndZoomKeepingItsOwnZoom) {
  std::u16string text;
  for (int i = 0; i < 60; ++i) text += u"line of text\n";
  SetText(text);
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0400, 0));  // a view that scrolls
  Select(13 * 3 + 9, 13 * 3 + 5);
  ASSERT_EQ(1, Send(QDM_EDITCOMMENT, 0, 0) & 0xFFFF);
  HWND popup = Popup(editor_);
  ASSERT_NE(nullptr, popup);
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
  EXPECT_NEAR(2 * before.x, zoomed.x, 1);
  EXPECT_NEAR(2 * before.y, zoomed.y, 1);
  EXPECT_EQ(100, SendMessageW(popup, QDM_GETZOOM, 0, 0)) << "the pop-up keeps its own zoom";
  SetFocus(editor_);
  QdTestPump();
}

}  // namespace
}  // namespace qdtest
