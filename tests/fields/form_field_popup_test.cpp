// The in-place pop-up of drop-down and date fields: the list opened over the field when the
// caret enters it, its keys and choices, and the host's own pop-up in hosted display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fields/form_field_fixture.h"

namespace qdtest {
namespace {

constexpr int kListId = 32788;

struct Placed {
  WPARAM kind;
  RECT rect;
};
std::vector<Placed>& PlacedPopups() {
  static std::vector<Placed> placed;
  return placed;
}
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
    const char16_t items[] = u"one\0two\0";
    ASSERT_EQ(1, InsertTyped(QDFT_DROPDOWN, 0, items, sizeof(items), text));
    PlaceCaret(0);
  }
  HWND List() { return GetDlgItem(editor_, kListId); }
};

TEST_F(FormFieldPopupTest, EnteringADropDownOpensItsListOverTheField) {
  DropDown(u"zzz");
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = List();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(2, SendMessageW(list, CB_GETCOUNT, 0, 0));
  EXPECT_EQ(CB_ERR, SendMessageW(list, CB_GETCURSEL, 0, 0));  // the text is none of the items
  EXPECT_EQ(list, GetFocus());
}

TEST_F(FormFieldPopupTest, TheItemEqualToTheTextIsSelectedAndAChoiceSetsTheText) {
  DropDown(u"one");
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = List();
  ASSERT_NE(nullptr, list);
  EXPECT_EQ(0, SendMessageW(list, CB_GETCURSEL, 0, 0));
  ClearLog();
  SendMessageW(list, CB_SETCURSEL, 1, 0);
  Send(WM_COMMAND, MAKEWPARAM(kListId, CBN_SELENDOK), reinterpret_cast<LPARAM>(list));
  EXPECT_EQ(u"two", FieldText(1));
  EXPECT_EQ(1, Notices(QDN_DROPDOWNFIELDCHANGED));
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
  QdTestPump();
  EXPECT_TRUE(IsWindow(list));
  SendMessageW(list, WM_KEYDOWN, VK_ESCAPE, 0);
  QdTestPump();
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(editor_, GetFocus());
}

TEST_F(FormFieldPopupTest, TabInAProtectedDocumentGoesOnToTheNextFormField) {
  DropDown(u"one");
  PlaceCaret(7);
  ASSERT_EQ(2, InsertTyped(QDFT_TEXTFORMFIELD, 0, nullptr, 0, u"t"));
  ASSERT_EQ(1, Send(QDM_SETPROTECTION, 8));
  ASSERT_EQ(1, Send(QDM_FORMFIELDPOPUP, 1, 1));
  HWND list = List();
  ASSERT_NE(nullptr, list);
  SendMessageW(list, WM_KEYDOWN, VK_TAB, 0);
  QdTestPump();
  EXPECT_FALSE(IsWindow(list));
  EXPECT_EQ(editor_, GetFocus());
  EXPECT_EQ(2, Send(QDM_GETCURRENTFIELD, 0));
}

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
  PlaceCaret(0);
  ASSERT_EQ(2u, PlacedPopups().size());
  EXPECT_EQ(5u, PlacedPopups()[1].kind);
  EXPECT_TRUE(IsRectEmpty(&PlacedPopups()[1].rect));
  Send(QDM_SETOWNERCALLBACK, 0, 0);
}

}  // namespace
}  // namespace qdtest
