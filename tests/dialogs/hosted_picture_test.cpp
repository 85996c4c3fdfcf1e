// The picture a hosted dialog answers for QDM_GETVIEWSVG and draws for WM_PRINT: the whole
// client area in twips on the menu colour, an open drop-down list last, owner-drawn controls
// asked with the SVG mark, nothing without PRF_CHILDREN.
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/dialog_drawing.h"
#include "dialogs/hosted_dialog.h"
#include "support/utf8_text.h"

namespace dialogtest {
namespace {

// Checks the picture a hosted dialog gives of itself, once as SVG text and once drawn on a device
// context. PictureProc lets the hosted layer answer first and keeps a copy of each WM_DRAWITEM
// request, which the tests read through DrawRequests(). HostedPicture builds a dialog with two
// combo boxes, an edit, a three-state box and a button, and its Picture() fetches the SVG and
// frees the block. The tests then search the text, where a later position means drawn on top, or
// compare single pixels.
constexpr int kOwnerCombo = 11, kPlainCombo = 12, kEdit = 13, kCheck = 14, kButton = 15;

std::vector<DRAWITEMSTRUCT>& DrawRequests() {
  static std::vector<DRAWITEMSTRUCT> requests;
  return requests;
}

INT_PTR CALLBACK PictureProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  INT_PTR handled = FALSE;
  if (qd::PassHostedDialogMessage(dialog, message, wparam, lparam, 0, &handled)) return handled;
  switch (message) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_DRAWITEM:
      // The structure belongs to the sender and is gone after the message, so it is copied by
      // value. The device context in the copy must not be used later; the tests read only plain
      // fields.
      DrawRequests().push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lparam));
      return TRUE;
    case WM_DESTROY:
      (void)qd::HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      return FALSE;
    default:
      return FALSE;
  }
}

class HostedPicture : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The list is static and would otherwise still hold the requests of the test before.
    DrawRequests().clear();
    TemplateBuilder t(WS_POPUP | WS_CAPTION, 200, 120, u"Picture");
    t.Item(kOwnerCombo, u"ComboBox", CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | WS_TABSTOP, 5, 5, 80, 70)
        .Item(kPlainCombo, u"ComboBox", CBS_DROPDOWNLIST | WS_TABSTOP, 100, 5, 80, 70)
        .Item(kEdit, u"Edit", WS_TABSTOP, 5, 30, 80, 12, u"text")
        .Item(kCheck, u"Button", BS_AUTO3STATE | WS_TABSTOP, 5, 50, 80, 12, u"&Check")
        .Item(kButton, u"Button", BS_PUSHBUTTON | WS_TABSTOP, 5, 70, 50, 14, u"Push");
    dialog_ = CreateDialogIndirectParamW(nullptr, t.Get(), parent_, PictureProc, 0);
    ASSERT_NE(dialog_, nullptr);
    ShowWindow(dialog_, SW_SHOWNA);
    for (const char16_t* item : {u"one", u"two", u"three"}) {
      SendDlgItemMessageW(dialog_, kPlainCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
      // Without CBS_HASSTRINGS an owner-drawn combo box stores the pointer itself as item data
      // instead of copying the text. String literals live long enough for that.
      SendDlgItemMessageW(dialog_, kOwnerCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // Selecting item 1 rather than 0 lets a test tell the current selection from a default of
    // zero.
    SendDlgItemMessageW(dialog_, kOwnerCombo, CB_SETCURSEL, 1, 0);
  }
  void TearDown() override {
    DestroyWindow(dialog_);
    DialogTest::TearDown();
  }
  // The caller owns the block that the message returns, so it is unlocked and freed here once the
  // text has been copied. A null answer gives an empty string, which callers have to check for.
  std::string Picture() {
    auto block = reinterpret_cast<HGLOBAL>(SendMessageW(dialog_, QDM_GETVIEWSVG, 0, 0));
    if (block == nullptr) return {};
    const SIZE_T bytes = GlobalSize(block);
    const auto* text = static_cast<const WCHAR*>(GlobalLock(block));
    EXPECT_GE(bytes, 2u);
    // The size is in bytes and a character takes two: a block of 10 bytes holds 5 characters, the
    // last at index 4. The check matters because the next line reads up to the first zero.
    EXPECT_EQ(text[bytes / 2 - 1], 0) << "the block ends in a zero";
    std::string svg = ToUtf8(std::u16string(text));
    GlobalUnlock(block);
    GlobalFree(block);
    return svg;
  }
  HWND dialog_ = nullptr;
};

TEST_F(HostedPicture, ThePictureCoversTheClientAreaInTwipsOnTheMenuColour) {
  const std::string svg = Picture();
  ASSERT_FALSE(svg.empty());
  RECT client;
  GetClientRect(dialog_, &client);
  // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, so a client area 300 pixels wide gives
  // 4500.
  const std::string view = "viewBox=\"0 0 " + std::to_string(client.right * 15) + " " +
                           std::to_string(client.bottom * 15) + "\"";
  EXPECT_NE(svg.find(view), std::string::npos) << svg.substr(0, 300);
  const size_t first_rect = svg.find("<rect");
  ASSERT_NE(first_rect, std::string::npos);
  // Cuts out the first rectangle's tag alone, so the colour found must be its own. Being first in
  // the text, it lies beneath everything else.
  const std::string first = svg.substr(first_rect, svg.find('>', first_rect) - first_rect);
  EXPECT_NE(first.find("#f0f0f0"), std::string::npos) << first << " should be filled with COLOR_MENU";
}

TEST_F(HostedPicture, OwnerDrawnControlsAreAskedWithTheSvgMarkInTwips) {
  (void)Picture();
  const DRAWITEMSTRUCT* combo = nullptr;
  // Keeps the last matching request, which is the one from the picture just taken. The pointer
  // stays valid only as long as nothing is added to the vector.
  for (const DRAWITEMSTRUCT& d : DrawRequests()) {
    if (d.CtlID == kOwnerCombo) combo = &d;
  }
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->CtlType, static_cast<UINT>(ODT_COMBOBOX));
  // 0x80 is the SVG mark, which the print test expects to be absent, and 0x01 is ODA_DRAWENTIRE.
  EXPECT_EQ(combo->itemAction, 0x81u);
  EXPECT_EQ(combo->itemID, 1u) << "the current selection";
  RECT r;
  GetWindowRect(GetDlgItem(dialog_, kOwnerCombo), &r);
  // The upper left corner in dialog pixels; at 15 twips each, a control at x = 8 must be asked to
  // draw at 120.
  POINT corner{r.left, r.top};
  ScreenToClient(dialog_, &corner);
  EXPECT_EQ(combo->rcItem.left, corner.x * 15) << "the rectangle is in twips";
  EXPECT_EQ(combo->rcItem.top, corner.y * 15);
}

TEST_F(HostedPicture, AnOpenDropDownIsDrawnLast) {
  SendDlgItemMessageW(dialog_, kPlainCombo, CB_SHOWDROPDOWN, TRUE, 0);
  ASSERT_TRUE(SendDlgItemMessageW(dialog_, kPlainCombo, CB_GETDROPPEDSTATE, 0, 0));
  const std::string svg = Picture();
  // Searches from the end, because what counts is the last place the item appears. SVG paints in
  // document order, so a later position means on top.
  const size_t list_item = svg.rfind(">three<");
  const size_t push = svg.find(">Push<");
  ASSERT_NE(list_item, std::string::npos) << "the open list shows its items";
  ASSERT_NE(push, std::string::npos);
  EXPECT_GT(list_item, push) << "the list lies over the controls drawn before it";
  // A relayed button-down outside the list and its combo box only closes the list.
  StartSpy();
  SendMessageW(dialog_, 2067, MK_LBUTTON, MAKELPARAM(20, 200));
  StopSpy();
  EXPECT_FALSE(SendDlgItemMessageW(dialog_, kPlainCombo, CB_GETDROPPEDSTATE, 0, 0));
  // The click that closes the list is used up by that: no control may receive a button-down from
  // it.
  EXPECT_EQ(CountSeen(WM_LBUTTONDOWN), 0);
}

TEST_F(HostedPicture, PrintDrawsOnlyWithChildren) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  RECT client;
  GetClientRect(dialog_, &client);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
  HGDIOBJ old = SelectObject(dc, bitmap);
  RECT all = client;
  HBRUSH white = CreateSolidBrush(0xFFFFFF);
  // Painting everything white first makes a pixel that nobody drew recognisable.
  FillRect(dc, &all, white);
  // Drops the requests made so far, so the next check sees only what WM_PRINT causes.
  DrawRequests().clear();
  SendMessageW(dialog_, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  EXPECT_TRUE(DrawRequests().empty());
  RECT edit;
  GetWindowRect(GetDlgItem(dialog_, kEdit), &edit);
  POINT corner{edit.left, edit.top};
  ScreenToClient(dialog_, &corner);
  EXPECT_EQ(GetPixel(dc, corner.x, corner.y), 0xFFFFFFu) << "nothing drawn without PRF_CHILDREN";
  // The same call with PRF_CHILDREN added must now reach the owner-drawn combo box and paint the
  // edit's corner pixel.
  SendMessageW(dialog_, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_CHILDREN);
  EXPECT_FALSE(DrawRequests().empty());
  EXPECT_EQ(DrawRequests().front().itemAction & 0x80u, 0u) << "no SVG mark on a device context";
  EXPECT_EQ(GetPixel(dc, corner.x, corner.y), GetSysColor(COLOR_BTNSHADOW)) << "the edit's frame";
  // The old bitmap has to go back first, because GDI does not delete a bitmap that is still
  // selected into a device context.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteObject(white);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
}

TEST_F(HostedPicture, AnIndeterminateBoxShowsTheMiddleSquare) {
  // This search has to come up empty before the state changes; otherwise finding the colour
  // afterwards would prove nothing about the box.
  EXPECT_EQ(Picture().find("#6d6d6d"), std::string::npos) << "nothing gray while unchecked";
  SendDlgItemMessageW(dialog_, kCheck, BM_SETCHECK, BST_INDETERMINATE, 0);
  EXPECT_NE(Picture().find("#6d6d6d"), std::string::npos) << "the gray-text square";
}

}  // namespace
}  // namespace dialogtest
