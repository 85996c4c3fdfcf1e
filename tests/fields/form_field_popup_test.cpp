// The in-place pop-up of drop-down and date fields: the list opened over the field when the
// caret enters it, its keys and choices, and the host's own pop-up in hosted display.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "fields/form_field_fixture.h"

namespace qdtest {
namespace {

// The ids of the child windows the editor makes for its own pop-ups. The tests find a pop-up by
// its id, and a null handle from that lookup means that none is open.
constexpr int kListId = 32788;
constexpr int kCalendarId = 32789;
// Ticks of 100 nanoseconds since the start of 1601, as in a FILETIME. Divided by 10,000,000 they
// are 13,353,724,800 seconds or exactly 154,557 days, so the value is a midnight.
constexpr uint64_t kMarch1st2024 = 133537248000000000ULL;

// One call to the host about its pop-up. An empty rectangle tells the host to hide it, a filled
// one where to show it.
struct Placed {
  WPARAM kind;
  RECT rect;
};
// The owner callback is a plain function without access to the test object, so the list it fills
// is a static. It therefore outlives a test and has to be emptied in TearDown, or the counts in
// the next one would be wrong.
std::vector<Placed>& PlacedPopups() {
  static std::vector<Placed> placed;
  return placed;
}
// The rectangle is copied out of the message, so the record does not depend on the sender's memory
// afterwards.
LRESULT RecordOwner(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == QDN_PLACEHOSTEDPOPUP) PlacedPopups().push_back({wparam, *reinterpret_cast<const RECT*>(lparam)});
  return 0;
}

class FormFieldPopupTest : public FormFieldTest {
 protected:
  void TearDown() override {
    PlacedPopups().clear();
    FormFieldTest::TearDown();
  }
  // "ab" [drop-down showing `text`] "cd" with the items one, two.
  void DropDown(const char16_t* text) {
    SetText(u"abcd");
    PlaceCaret(2);
    // The items stand one after another, each with its own zero, and the literal's own zero ends
    // the list: nine characters, 18 bytes. The size is passed because the zeros inside rule out
    // measuring it as a string.
    const char16_t items[] = u"one\0two\0";
    // The answer is the new field's id. The tests rely on it being 1 when they name the field in
    // later messages.
    ASSERT_EQ(1, InsertTyped(QDFT_DROPDOWN, 0, items, sizeof(items), text));
    PlaceCaret(0);
  }
  HWND List() { return GetDlgItem(editor_, kListId); }
  HWND Calendar() { return GetDlgItem(editor_, kCalendarId); }
  // "a" [date field of the ticks in yyyy-MM-dd] "b" in en-US, the caret before it all.
  void DateField(uint64_t ticks) {
    // The type data is the eight bytes of ticks followed by the picture with its zero: 8 + 11 * 2
    // = 30 bytes. The language is set on the whole text before the field goes in between "a" and
    // "b".
    SetText(u"ab");
    Select(2, 0);
    ASSERT_NE(0, Send(QDM_SETTEXTLANGUAGE, 0x0409));
    PlaceCaret(1);
    const char16_t picture[] = u"yyyy-MM-dd";
    std::vector<unsigned char> data(8);
    std::memcpy(data.data(), &ticks, 8);
    data.insert(data.end(), reinterpret_cast<const unsigned char*>(picture),
                reinterpret_cast<const unsigned char*>(picture) + sizeof(picture));
    ASSERT_EQ(1, InsertTyped(QDFT_DATE, 0, data.data(), static_cast<uint32_t>(data.size()), u"x"));
    PlaceCaret(0);
  }
  // The record comes back by value and the message's answer through the pointer, 1 while this
  // window holds a pop-up and 0 otherwise. Request 1 also asks for the font, whose face name the
  // caller then has to free; request 0 leaves that pointer null.
  FormFieldPopupInfo Info(WORD request, LRESULT* answer) {
    FormFieldPopupInfo info{};
    info.request = request;
    *answer = Send(QDM_GETFORMFIELDPOPUPINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
  }
};

TEST_F(FormFieldPopupTest, EnteringADropDownOpensItsListOverTheField) {
  DropDown(u"zzz");
  // The first argument is the field's id; the second is 1 to enter the field and open its pop-up,
  // 0 to close it.
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = List();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(2, SendMessageW(list, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(CB_ERR, SendMessageW(list, CB_GETCURSEL, 0, 0));  // the text is none of the items
  EXPECT_EQ(list, GetFocus());
  // The editor sets no cursor over its pop-up, its own cursor elsewhere.
  const LPARAM over = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
  EXPECT_EQ(0, Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(list), over));
  EXPECT_EQ(1, Send(WM_SETCURSOR, reinterpret_cast<WPARAM>(editor_), over));
}

TEST_F(FormFieldPopupTest, TheItemEqualToTheTextIsSelectedAndAChoiceSetsTheText) {
  DropDown(u"one");
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = List();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0, SendMessageW(list, CB_GETCURSEL, 0, 0));
  ClearLog();
  // Setting the selection by message sends the parent no notification, so the WM_COMMAND a user's
  // choice would cause is sent by hand afterwards.
  SendMessageW(list, CB_SETCURSEL, 1, 0);
  Send(WM_COMMAND, MAKEWPARAM(kListId, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(u"two", FieldText(1));
  EXPECT_EQ(1, Notices(QDN_DROPDOWNFIELDCHANGED));
  // A longer text widens the list over the field.
  RECT before{}, after{};
  LRESULT held = 0;
  EXPECT_EQ(1, Info(0, &held).field_id) << "the choice keeps the caret in the field";
  EXPECT_EQ(1, held);
  GetWindowRect(list, &before);
  ASSERT_EQ(2, Send(QDM_SETFIELDTEXT, 1, reinterpret_cast<LPARAM>(u"a much longer text")));
  GetWindowRect(list, &after);
  EXPECT_GT(after.right - after.left, before.right - before.left);
  // The list grows to the right, its left edge staying on the field.
  EXPECT_EQ(before.left, after.left);
}

TEST_F(FormFieldPopupTest, EscapeClosesTheDroppedListFirstThenThePopup) {
  DropDown(u"one");
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = List();
  ASSERT_NE(nullptr, list);
  SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_NE(0, SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0));
  SendMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(0, SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0));
  // The queue is emptied before looking, so a close that the first Escape had merely posted would
  // show here as a missing window.
  QdTestPump();
  EXPECT_TRUE(IsWindow(list));
  SendMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
  QdTestPump();
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(editor_, GetFocus());
}

TEST_F(FormFieldPopupTest, TabInAProtectedDocumentGoesOnToTheNextFormField) {
  DropDown(u"one");
  // The document reads "abonecd", so 7 is its end and the second field is separated from the first
  // by "cd".
  PlaceCaret(7);
  ASSERT_EQ(2, InsertTyped(QDFT_TEXTFORMFIELD, 0, nullptr, 0, u"t"));
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 8));
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = List();
  ASSERT_NE(nullptr, list);
  // The key goes to the list because that is where the focus is; the list has to hand the move on
  // to the editor.
  SendMessageW(list, WM_KEYDOWN, VK_TAB, 0);
  QdTestPump();
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(editor_, GetFocus());
  EXPECT_EQ(2, Send(QDM_GETCURRENTFIELD, 0));
}

// Closing answers 1 when a pop-up was open and 0 when there was none. Opening a second time
// answers 0 because the caret is already in the field, which is why other tests move the caret out
// before they open again. The window is looked for after the queue has run, not right after the
// answer.
TEST_F(FormFieldPopupTest, ClosingByMessageAnswersWhetherOneWasOpen) {
  DropDown(u"one");
  EXPECT_EQ(0, Send(QDM_FORMFIELDPOPUP, 1, 0));
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  EXPECT_EQ(0, Send(QDM_FORMFIELDPOPUP, 1, 1));  // already the current field
  EXPECT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 0));
  QdTestPump();
  EXPECT_EQ(nullptr, List());
  EXPECT_EQ(0, Send(QDM_FORMFIELDPOPUP, 1, 0));
}

// With host mode 3 and the option bit set together, the editor makes no calendar of its own but
// sends the owner callback a kind and a rectangle. The callback has to be in place before the
// field is entered, or the first call would be missed.
TEST_F(FormFieldPopupTest, InHostedDisplayTheHostShowsADateFieldsCalendar) {
  SetText(u"ab");
  PlaceCaret(1);
  const char16_t picture[] = u"yyyy-MM-dd";
  std::vector<unsigned char> data(8, 0);
  data.insert(data.end(), reinterpret_cast<const unsigned char*>(picture),
              reinterpret_cast<const unsigned char*>(picture) + sizeof(picture));
  ASSERT_EQ(1, InsertTyped(QDFT_DATE, 0, data.data(), static_cast<uint32_t>(data.size())));
  ASSERT_EQ(1, Send(QDM_SETHOSTMODE, 3));
  Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&RecordOwner));
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x200000; });
  PlaceCaret(0);
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  ASSERT_EQ(1u, PlacedPopups().size());
  EXPECT_EQ(5u, PlacedPopups()[0].kind);
  EXPECT_FALSE(IsRectEmpty(&PlacedPopups()[0].rect));
  EXPECT_EQ(nullptr, GetDlgItem(editor_, 32789));
  // Moving the caret out of the field closes the pop-up, which reaches the host as a second call
  // of the same kind with an empty rectangle.
  PlaceCaret(0);
  ASSERT_EQ(2u, PlacedPopups().size());
  EXPECT_EQ(5u, PlacedPopups()[1].kind);
  EXPECT_TRUE(IsRectEmpty(&PlacedPopups()[1].rect));
  Send(QDM_SETOWNERCALLBACK, 0, 0);
}

TEST_F(FormFieldPopupTest, EnteringADateFieldOpensItsCalendarOnTheStoredDay) {
  DateField(kMarch1st2024);
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND calendar = Calendar();
  ASSERT_NE(nullptr, calendar);
  EXPECT_EQ(calendar, GetFocus());
  // The style bit is read instead of asking IsWindowVisible, which would also depend on the parent
  // windows being visible.
  EXPECT_NE(0, GetWindowLongW(calendar, GWL_STYLE) & WS_VISIBLE);
  SYSTEMTIME day{};
  ASSERT_TRUE(SendMessageW(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day)));
  EXPECT_EQ(std::vector<int>({day.wYear, day.wMonth, day.wDay}), std::vector<int>({2024, 3, 1}));
  // It hangs below the field at the size it needs.
  RECT need{}, placed{};
  SendMessageW(calendar, MCM_GETMINREQRECT, 0, reinterpret_cast<LPARAM>(&need));
  GetWindowRect(calendar, &placed);
  // The required rectangle starts at 0, 0, so its right and bottom are the width and height to
  // compare with.
  EXPECT_EQ(need.right, placed.right - placed.left);
  EXPECT_EQ(need.bottom, placed.bottom - placed.top);

  // Two days on and Enter: the day is the field's date, with one notice, and the calendar goes.
  ClearLog();
  // Two steps lead from 1 to 3 March. They move the calendar's selection but not the field, which
  // takes the day on Enter.
  SendMessageW(calendar, WM_KEYDOWN, VK_RIGHT, 0);
  SendMessageW(calendar, WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(u"2024-03-01", FieldText(1)) << "moving through the days changes nothing yet";
  SendMessageW(calendar, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(u"2024-03-03", FieldText(1));
  EXPECT_EQ(1, Notices(QDN_DATEFIELDCHANGED));
  QdTestPump();
  EXPECT_FALSE(IsWindow(calendar));
  LRESULT answer = -1;
  (void)Info(0, &answer);
  EXPECT_EQ(0, answer) << "no pop-up is open";
  ExpectWholeDocument();
}

// Ticks of 0 stand for no date, and the calendar then reports no selected day. Escape must leave
// it so: the window goes, the focus returns to the editor and no change notice is sent.
TEST_F(FormFieldPopupTest, ADateFieldWithoutDateOpensTheCalendarWithoutADay) {
  DateField(0);
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND calendar = Calendar();
  ASSERT_NE(nullptr, calendar);
  SYSTEMTIME day{};
  EXPECT_FALSE(SendMessageW(calendar, MCM_GETCURSEL, 0, reinterpret_cast<LPARAM>(&day)));
  LRESULT answer = 0;
  const FormFieldPopupInfo info = Info(0, &answer);
  EXPECT_EQ(1, answer);
  EXPECT_EQ(1, info.field_id);
  WCHAR* face = nullptr;  // the record is packed
  std::memcpy(&face, reinterpret_cast<const char*>(&info) + offsetof(FormFieldPopupInfo, face), sizeof(face));
  EXPECT_EQ(nullptr, face) << "no font asked";
  // Escape goes back to the text and closes it, keeping the (empty) value.
  ClearLog();
  SendMessageW(calendar, WM_KEYDOWN, VK_ESCAPE, 0);
  QdTestPump();
  EXPECT_FALSE(IsWindow(calendar));
  EXPECT_EQ(editor_, GetFocus());
  EXPECT_EQ(0, Notices(QDN_DATEFIELDCHANGED));
}

TEST_F(FormFieldPopupTest, PopupInfoNamesTheFieldAndItsFont) {
  DropDown(u"one");
  LRESULT answer = -1;
  (void)Info(1, &answer);
  EXPECT_EQ(0, answer) << "not open yet";
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  FormFieldPopupInfo info = Info(1, &answer);
  EXPECT_EQ(1, answer);
  EXPECT_EQ(1, info.field_id);
  EXPECT_EQ(1u, info.editable);
  WCHAR* face = nullptr;  // the record is packed
  std::memcpy(&face, reinterpret_cast<const char*>(&info) + offsetof(FormFieldPopupInfo, face), sizeof(face));
  ASSERT_NE(nullptr, face);
  EXPECT_GT(std::char_traits<char16_t>::length(face), 0u);
  // The face name is handed over as a string the caller owns, so both requests for the font in
  // this test end with a free.
  SysFreeString(face);
  const LONG small = info.height;
  EXPECT_GT(small, 0) << "a character height in pixels";
  // A locked field may not be typed over; at 200 % zoom the font is twice as tall.
  Send(QDM_FORMFIELDPOPUP, 1, 0);
  QdTestPump();
  ASSERT_EQ(1, Send(QDM_SETFIELDATTRIBUTES, 1, 0x02));
  ASSERT_NE(0, Send(QDM_SETZOOM, 200));
  // The caret leaves the field first, since opening the pop-up of the field it is already in would
  // answer 0.
  PlaceCaret(0);
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  info = Info(1, &answer);
  EXPECT_EQ(1, answer);
  EXPECT_EQ(0u, info.editable);
  // One pixel of tolerance covers rounding: a height of 16 may become 31 to 33.
  EXPECT_NEAR(2 * small, info.height, 1);
  std::memcpy(&face, reinterpret_cast<const char*>(&info) + offsetof(FormFieldPopupInfo, face), sizeof(face));
  SysFreeString(face);
}

TEST_F(FormFieldPopupTest, TheListsItemsAreAsTallAsTheFieldsFont) {
  DropDown(u"one");
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = List();
  ASSERT_NE(nullptr, list);
  const LRESULT normal = SendMessageW(list, CB_GETITEMHEIGHT, 0, 0);
  Send(QDM_FORMFIELDPOPUP, 1, 0);
  QdTestPump();
  ASSERT_NE(0, Send(QDM_SETZOOM, 300));
  PlaceCaret(0);
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  list = List();
  ASSERT_NE(nullptr, list);
  // At three times the zoom the height has to be more than double, which leaves room for rounding
  // and for parts that do not scale.
  EXPECT_GT(SendMessageW(list, CB_GETITEMHEIGHT, 0, 0), 2 * normal);
  // A failed query gives CB_ERR, which is negative, so this checks that the list answers and not a
  // particular width.
  EXPECT_GE(SendMessageW(list, CB_GETDROPPEDWIDTH, 0, 0), 0);
}

// The rectangle of the list's item part in the editor's client pixels.
RECT ItemInClient(HWND list) {
  // The size has to be filled in before the message is sent, since Windows uses it to recognise
  // the record.
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  EXPECT_NE(0, SendMessageW(list, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(&info)));
  // The item rectangle is relative to the list. Passing it as two points converts both corners to
  // the editor's client area.
  MapWindowPoints(list, GetParent(list), reinterpret_cast<POINT*>(&info.rcItem), 2);
  return info.rcItem;
}

// A zoom change does not resize the open list but closes it and opens another, so the old handle
// must be dead and the new one has to regain the focus and the chosen item. None of this is a
// choice by the user, so no change notice may be sent.
TEST_F(FormFieldPopupTest, AZoomChangeOpensTheListAgainAtTheNewScale) {
  DropDown(u"one");
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = List();
  ASSERT_NE(nullptr, list);
  const LRESULT normal = SendMessageW(list, CB_GETITEMHEIGHT, 0, 0);
  const RECT before = ItemInClient(list);
  ClearLog();
  ASSERT_NE(0, Send(QDM_SETZOOM, 200));
  QdTestPump();
  HWND again = List();
  ASSERT_NE(nullptr, again);
  EXPECT_FALSE(IsWindow(list)) << "the old list is closed";
  EXPECT_EQ(again, GetFocus());
  EXPECT_EQ(0, SendMessageW(again, CB_GETCURSEL, 0, 0)) << "the field's item chosen again";
  EXPECT_NEAR(2 * normal, SendMessageW(again, CB_GETITEMHEIGHT, 0, 0), 2);
  const RECT after = ItemInClient(again);
  // Over the field one pixel up and left of it, where the field now is.
  EXPECT_NEAR(2 * before.left + 1, after.left, 2);
  // The list starts one pixel before the field. With the field at 20 it is at 19; at double scale
  // the field is at 40 and the list at 39, which is 2 * 19 + 1.
  EXPECT_NEAR(2 * before.top + 1, after.top, 2);
  EXPECT_GT(after.bottom - after.top, (before.bottom - before.top) * 3 / 2);
  EXPECT_GT(after.right - after.left, before.right - before.left);
  LRESULT held = 0;
  EXPECT_EQ(1, Info(0, &held).field_id);
  EXPECT_EQ(1, held);
  EXPECT_EQ(0, Notices(QDN_DROPDOWNFIELDCHANGED));
  // Without a pop-up a zoom opens none.
  Send(QDM_FORMFIELDPOPUP, 1, 0);
  QdTestPump();
  ASSERT_NE(0, Send(QDM_SETZOOM, 100));
  EXPECT_EQ(nullptr, List());
}

// A date field in host mode 3 with hosted display: the host is told every new place.
class HostedPopupTest : public FormFieldPopupTest {
 protected:
  // "a" [date field] "b", then the text after.
  void HostedDate(const std::u16string& after = u"") {
    // The text passed in follows "b" directly, so a caller who wants separate lines starts it with
    // a line break.
    SetText(u"ab" + after);
    PlaceCaret(1);
    const char16_t picture[] = u"yyyy-MM-dd";
    std::vector<unsigned char> data(8, 0);
    data.insert(data.end(), reinterpret_cast<const unsigned char*>(picture),
                reinterpret_cast<const unsigned char*>(picture) + sizeof(picture));
    ASSERT_EQ(1, InsertTyped(QDFT_DATE, 0, data.data(), static_cast<uint32_t>(data.size()), u"x"));
    ASSERT_EQ(1, Send(QDM_SETHOSTMODE, 3));
    Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&RecordOwner));
    WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x200000; });
    // The caret starts outside the field, so entering it makes the first recorded call, and the
    // tests count further calls from that one.
    PlaceCaret(0);
    ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
    ASSERT_EQ(1u, PlacedPopups().size());
    ASSERT_FALSE(IsRectEmpty(&PlacedPopups()[0].rect));
  }
  void TearDown() override {
    // The callback is removed before the base empties the shared list, so calls made while the
    // window is taken down are not recorded for the next test.
    Send(QDM_SETOWNERCALLBACK, 0, 0);
    FormFieldPopupTest::TearDown();
  }
};

TEST_F(HostedPopupTest, AZoomChangeHidesTheHostsPopupAndShowsItAtTheNewScale) {
  HostedDate();
  const RECT first = PlacedPopups()[0].rect;
  ASSERT_EQ(1, Send(QDM_SETZOOM, 200));
  // The three calls are the opening, an empty rectangle to hide the pop-up at the old scale and a
  // filled one at the new scale.
  ASSERT_EQ(3u, PlacedPopups().size());
  EXPECT_TRUE(IsRectEmpty(&PlacedPopups()[1].rect));
  EXPECT_EQ(5u, PlacedPopups()[2].kind);
  const RECT twice = PlacedPopups()[2].rect;
  EXPECT_NEAR(2 * (first.bottom - first.top), twice.bottom - twice.top, 2);
  EXPECT_NEAR(2 * (first.right - first.left), twice.right - twice.left, 2);
  EXPECT_EQ(nullptr, Calendar()) << "still no window of its own";
  EXPECT_EQ(0, Send(QDM_SETZOOM, 200));
  EXPECT_EQ(3u, PlacedPopups().size()) << "no change, no new place";
}

TEST_F(HostedPopupTest, ScrollingTellsTheHostTheNewPlace) {
  std::u16string lines;
  // Sixty more lines make the document taller than the window, so that there is something to
  // scroll.
  for (int i = 0; i < 60; ++i) lines += u"\nline";
  ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0003, 0));
  HostedDate(lines);
  const RECT first = PlacedPopups()[0].rect;
  SendMessageW(editor_, QDM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  int32_t scrolled = 0;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) { scrolled = instance->scroll_y; });
  ASSERT_GT(scrolled, 0);
  // Scrolling adds one call with the new place and no hiding call before it, unlike a zoom change.
  ASSERT_EQ(2u, PlacedPopups().size());
  const RECT moved = PlacedPopups()[1].rect;
  EXPECT_EQ(5u, PlacedPopups()[1].kind);
  // The scroll position is in twips, 15 to a pixel at this scale: 300 twips scrolled move the
  // rectangle up by 20 pixels.
  EXPECT_NEAR(first.top - scrolled / 15, moved.top, 1) << "up by the scrolled pixels";
  EXPECT_EQ(first.bottom - first.top, moved.bottom - moved.top);
  EXPECT_EQ(first.left, moved.left);
  SendMessageW(editor_, QDM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
  ASSERT_EQ(3u, PlacedPopups().size());
  EXPECT_TRUE(EqualRect(&first, &PlacedPopups()[2].rect));
  // Another host mode shows the pop-up itself: the host hears of no scrolling.
  ASSERT_EQ(1, Send(QDM_SETHOSTMODE, 2));
  SendMessageW(editor_, QDM_VSCROLL, MAKEWPARAM(SB_LINEDOWN, 0), 0);
  EXPECT_EQ(3u, PlacedPopups().size());
}

// The pop-up is held by one window at a time. Opening it in the second window takes it from the
// first, whose info request then answers 0, and the first window's host gets no hiding call for
// it.
TEST_F(FormFieldPopupTest, AnotherWindowTakesThePopupWithoutACloseNotice) {
  // The first window shows its drop-down through the host (hosted display, host mode 3).
  DropDown(u"one");
  ASSERT_EQ(1, Send(QDM_SETHOSTMODE, 3));
  Send(QDM_SETOWNERCALLBACK, 0, reinterpret_cast<LPARAM>(&RecordOwner));
  WithInstance(editor_, [](qd::CEditorInstance* instance) { instance->behaviour_options |= 0x200000; });
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  ASSERT_EQ(1u, PlacedPopups().size());
  LRESULT answer = 0;
  (void)Info(0, &answer);
  EXPECT_EQ(1, answer);

  HWND other = Create(nullptr, {10, 320, 410, 520}, 8);
  ASSERT_NE(nullptr, other);
  SendMessageW(other, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"wxyz"));
  const INT at[2] = {2, 2};
  SendMessageW(other, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(at));
  InsertFieldRequest request{};
  request.size = sizeof(request);
  request.type = QDFT_DROPDOWN;
  request.data = u"red\0green\0";
  // Eleven characters of two bytes: "red" and "green" with their zeros are ten, and the literal's
  // own zero ends the list.
  request.data_size = 22;
  request.text = u"red";
  ASSERT_EQ(1, SendMessageW(other, QDM_INSERTTYPEDFIELD, 0, reinterpret_cast<LPARAM>(&request)));
  const INT start[2] = {0, 0};
  SendMessageW(other, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(start));
  ASSERT_EQ(1, SendMessageW(other, QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = GetDlgItem(other, kListId);
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(2, SendMessageW(list, CB_GETCOUNT, 0, 0));
  FormFieldPopupInfo info{};
  EXPECT_EQ(1, SendMessageW(other, QDM_GETFORMFIELDPOPUPINFO, 0, reinterpret_cast<LPARAM>(&info)));
  (void)Info(0, &answer);
  EXPECT_EQ(0, answer) << "the first window no longer holds it";
  // The first window's field is left: it no longer holds the pop-up, so the host hears nothing.
  PlaceCaret(0);
  // Leaving the field would normally send an empty rectangle; the count staying at 1 shows that
  // the first window has let go of the pop-up, and the second window's list must survive the move
  // too.
  EXPECT_EQ(1u, PlacedPopups().size());
  EXPECT_TRUE(IsWindow(list));
  Send(QDM_SETOWNERCALLBACK, 0, 0);
  DestroyWindow(other);
  QdTestPump();
}

}  // namespace
}  // namespace qdtest
