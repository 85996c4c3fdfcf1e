// The footnote editing window in page view: opened on a footnote's page, the typed text
// written back into the text window when it closes, one undo step per opening, nothing
// stored for an opening without edits, refused outside page view.
#include <gtest/gtest.h>

#include <string>

#include "fields/footnote_area.h"
#include "fields/footnote_fixture.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

class FootnoteEditorTest : public FootnoteTest {
 protected:
  uint16_t OneNoteInPageView() {
    SetText(u"abc def");
    PlaceCaret(3);
    const auto id = static_cast<uint16_t>(InsertNote(u"one") >> 16);
    EXPECT_EQ(1, Send(QDM_SETVIEWMODE, 0x0103, 0));
    return id;
  }
  HWND EditWindow() {
    HWND w = nullptr;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      if (instance->range_fields[6] != nullptr) w = instance->range_fields[6]->edit_window;
    });
    return w;
  }
  int EditPage() { return static_cast<int>(Send(QDM_GETFOOTNOTEEDITINFO, 0, 0)); }
};

TEST_F(FootnoteEditorTest, TypedTextReachesTheTextWindowAsOneUndoStep) {
  const uint16_t id = OneNoteInPageView();
  ASSERT_NE(0, id);
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, id, 0));
  EXPECT_EQ(1, Log().Count(WM_NOTIFY, QDN_FOOTNOTEEDITSTARTED));
  EXPECT_EQ(1, EditPage());
  HWND edit = EditWindow();
  ASSERT_NE(nullptr, edit);
  EXPECT_NE(0, GetWindowLongPtrW(edit, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(u"1 one", DocumentOf(edit));
  // Typed as the keyboard types: one WM_CHAR, one undo record of the editor's own.
  (void)SendMessageW(edit, WM_CHAR, u'X', 1);
  EXPECT_EQ(u"1 oneX", DocumentOf(edit));
  EXPECT_EQ(u"1 one", Texts()) << "the text window changes when the editor closes";
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, 0, 0));
  EXPECT_EQ(1, Log().Count(WM_NOTIFY, QDN_FOOTNOTEEDITENDED));
  EXPECT_EQ(0, EditPage());
  EXPECT_EQ(0, GetWindowLongPtrW(edit, GWL_STYLE) & WS_VISIBLE);
  EXPECT_EQ(u"1 oneX", Texts());
  EXPECT_EQ(u"abc1 def", Document());
  ASSERT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u"1 one", Texts());
  EXPECT_EQ(u"abc1 def", Document()) << "one step: the footnote stays";
  ASSERT_NE(0, Send(QDM_REDO, 0, 0));
  EXPECT_EQ(u"1 oneX", Texts());
  EXPECT_EQ(0, Send(QDM_EDITFOOTNOTE, 0, 0)) << "no editor is open";
}

TEST_F(FootnoteEditorTest, OpeningAndClosingWithoutTypingStoresNoStep) {
  const uint16_t id = OneNoteInPageView();
  PlaceCaret(8);
  (void)Send(WM_CHAR, u'Z', 1);
  ASSERT_EQ(u"abc1 defZ", Document());
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, id, 0));
  EXPECT_EQ(0, Send(QDM_EDITFOOTNOTE, id, 0)) << "the page is already being edited";
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, 0, 0));
  EXPECT_EQ(u"1 one", Texts());
  // The step undone is the typing before the editor opened.
  ASSERT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u"abc1 def", Document());
  EXPECT_EQ(u"1 one", Texts());
}

TEST_F(FootnoteEditorTest, RefusedOutsidePageViewAndForUnknownIds) {
  SetText(u"abc def");
  PlaceCaret(3);
  const auto id = static_cast<uint16_t>(InsertNote(u"one") >> 16);
  EXPECT_EQ(0, Send(QDM_EDITFOOTNOTE, id, 0));
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0103, 0));
  EXPECT_EQ(0, Send(QDM_EDITFOOTNOTE, id + 1, 0));
  EXPECT_EQ(0, EditPage());
}

TEST_F(FootnoteEditorTest, InsertingAFootnoteIsOneUndoStepWithItsText) {
  SetText(u"abc def");
  PlaceCaret(3);
  ASSERT_EQ(2, InsertNote(u"one") & 0xFFFF);
  ASSERT_NE(0, Send(QDM_UNDO, 0, 0));
  EXPECT_EQ(u"abc def", Document());
  EXPECT_EQ(0, Count());
  EXPECT_EQ(u"", Texts());
  ASSERT_NE(0, Send(QDM_REDO, 0, 0));
  EXPECT_EQ(u"abc1 def", Document());
  EXPECT_EQ(1, Count());
  EXPECT_EQ(u"1 one", Texts());
}

TEST(FootnoteEditorOffset, WholePixelsAboveTheTexts) {
  EXPECT_EQ(75, qd::FootnoteEditorOffset(96, 100));  // 15 twips a pixel
  EXPECT_EQ(60, qd::FootnoteEditorOffset(96, 50));   // 30 twips a pixel
  EXPECT_EQ(72, qd::FootnoteEditorOffset(96, 250));  // 6 twips a pixel
  EXPECT_EQ(150, qd::FootnoteEditorOffset(96, 10));  // a pixel is taller than the gap
}

// A press into the footnote area of a page opens the editor there; a press into the body text
// closes it again.
TEST_F(FootnoteEditorTest, APressIntoTheFootnoteAreaOpensTheEditor) {
  const uint16_t id = OneNoteInPageView();
  ASSERT_NE(0, id);
  // Where the editor sits on the page, learnt from opening it by id.
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, id, 0));
  HWND edit = EditWindow();
  ASSERT_NE(nullptr, edit);
  RECT placed{};
  GetWindowRect(edit, &placed);
  MapWindowPoints(nullptr, editor_, reinterpret_cast<POINT*>(&placed), 2);
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, 0, 0));
  Log() = HostLog{};
  (void)Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(placed.left + 5, placed.top + 2));
  (void)Send(WM_LBUTTONUP, 0, MAKELPARAM(placed.left + 5, placed.top + 2));
  EXPECT_EQ(1, Log().Count(WM_NOTIFY, QDN_FOOTNOTEEDITSTARTED));
  EXPECT_EQ(1, EditPage());
  EXPECT_NE(0, GetWindowLongPtrW(edit, GWL_STYLE) & WS_VISIBLE);
  // The body text of the page lies well above the area.
  (void)Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(placed.left + 5, placed.top / 4));
  (void)Send(WM_LBUTTONUP, 0, MAKELPARAM(placed.left + 5, placed.top / 4));
  EXPECT_EQ(1, Log().Count(WM_NOTIFY, QDN_FOOTNOTEEDITENDED));
  EXPECT_EQ(0, EditPage());
  // Read-only windows take no press into the area.
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x1; });
  Log() = HostLog{};
  (void)Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(placed.left + 5, placed.top + 2));
  (void)Send(WM_LBUTTONUP, 0, MAKELPARAM(placed.left + 5, placed.top + 2));
  EXPECT_EQ(0, Log().Count(WM_NOTIFY, QDN_FOOTNOTEEDITSTARTED));
}

// What the editing window tells its owner reaches the host as the owner's own notice; the
// owner's layout notices stay inside.
TEST_F(FootnoteEditorTest, TheEditorsNoticesReachTheHostAsTheOwnersOwn) {
  const uint16_t id = OneNoteInPageView();
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, id, 0));
  HWND edit = EditWindow();
  ASSERT_NE(nullptr, edit);
  Log() = HostLog{};
  (void)SendMessageW(edit, WM_CHAR, u'X', 1);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  EXPECT_GE(Log().Count(WM_NOTIFY, QDN_CONTENTCHANGED), 1);
  EXPECT_EQ(0, Log().Count(WM_NOTIFY, QDN_FOOTNOTEEDITSTARTED)) << "the editor's own start notice is not passed on";
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, 0, 0));
  EXPECT_EQ(u"1 oneX", Texts());
}

TEST_F(FootnoteEditorTest, TheCaretsEditAreaIsTheOpenFootnoteEditor) {
  const uint16_t id = OneNoteInPageView();
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, id, 0));
  HWND edit = EditWindow();
  ASSERT_NE(nullptr, edit);
  EditAreaRecord record{};
  record.x = record.y = -1;
  record.object_id = 99;
  EXPECT_EQ(5, Send(QDM_GETEDITAREA, 0, reinterpret_cast<LPARAM>(&record)));
  EXPECT_EQ(0, record.object_id);
  POINT origin{0, 0};
  MapWindowPoints(edit, editor_, &origin, 1);
  EXPECT_EQ(origin.x, record.point.x) << "where the editor's client area starts";
  EXPECT_EQ(origin.y, record.point.y);
  ASSERT_EQ(1, Send(QDM_EDITFOOTNOTE, 0, 0));
  EXPECT_EQ(1, Send(QDM_GETEDITAREA, 0, reinterpret_cast<LPARAM>(&record)));
}

}  // namespace
}  // namespace qdtest
