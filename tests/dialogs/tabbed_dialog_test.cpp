// The tabbed host with two test pages: its layout, the start page, a page that refuses to
// let go, and the page shown last.
#include "dialog_test_support.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/tabbed_dialog.h"
#include "qd34.h"

namespace dialogtest {
namespace {

// What the test pages answer when the host asks them to let go: 0 agrees, anything else refuses.
// It is a static because a dialog procedure has no room for a test's context; both pages share it,
// and SetUp puts it back to 0.
LRESULT& PageAnswer() {
  static LRESULT answer = 0;
  return answer;
}

INT_PTR CALLBACK TestPage(HWND page, UINT message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(page);
    if (d != nullptr) {
      // The page moves itself to the corner of the area the host worked out and keeps its own
      // size. The host must therefore have filled page_area before it creates the page.
      SetWindowPos(page, nullptr, d->page_area.left, d->page_area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return FALSE;
  }
  if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
    // A dialog procedure's return value just says whether the message was handled. The answer
    // itself travels in DWLP_MSGRESULT, and SendMessage hands it to the host when TRUE is
    // returned.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PageAnswer());
    return TRUE;
  }
  return FALSE;
}

// The control's rectangle in the host's client coordinates. The top left corner is converted and
// the whole rectangle moved by the difference, so the size stays: a corner at 110 on the screen
// and 10 in the client area shifts both sides by -100.
RECT RectIn(HWND host, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(host, &corner);
  OffsetRect(&r, corner.x - r.left, corner.y - r.top);
  return r;
}

class TabbedDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    PageAnswer() = 0;
    // GMEM_FIXED makes the handle the address itself, so the cast below needs no lock. The zeroed
    // memory leaves the start page at 0 and the dialog not hosted.
    block_ = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(qd::TabbedDialogDescriptor));
    d_ = static_cast<qd::TabbedDialogDescriptor*>(block_);
    d_->header.owner = parent_;
    d_->page_count = 2;
    d_->caption_id = 71;  // "Object Attributes"
    d_->template_ids[0] = 10;
    d_->template_ids[1] = 11;
    d_->tab_caption_ids[0] = 72;
    d_->tab_caption_ids[1] = 73;
    d_->procedures[0] = TestPage;
    d_->procedures[1] = TestPage;
  }
  void TearDown() override {
    // A modal run leaves the descriptor with its caller, so the tests can read it after Run and it
    // is freed here.
    GlobalFree(block_);
    DialogTest::TearDown();
  }
  // Returns 1 when OK ended the dialog and 0 when it was cancelled.
  INT_PTR Run() { return qd::RunModalDialog(qd::TabbedDlg, qd::kTabbedTemplate, 0, nullptr, parent_, d_); }
  static HWND Tabs(HWND host) { return GetDlgItem(host, qd::kTabControlId); }
  // Presses the mouse in the middle of the tab. Selecting it with TCM_SETCURSEL would send no
  // change notifications, and the page would not be asked whether it lets go.
  static void ClickTab(HWND host, int index) {
    RECT r{};
    SendMessageW(Tabs(host), TCM_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    SendMessageW(Tabs(host), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }

  HGLOBAL block_ = nullptr;
  qd::TabbedDialogDescriptor* d_ = nullptr;
};

TEST_F(TabbedDialog, LaysOutTabAndButtonsAroundTheLargestPage) {
  RECT tab{}, ok{}, cancel{}, client{}, margin{0, 0, 5, 5}, page{0, 0, 250, 170}, shown{};
  std::u16string caption, first_tab;
  // The windows are gone once Run returns, so everything is measured here and compared afterwards.
  // The margin of 5 and the page of 250 by 170 are dialog units until MapDialogRect turns them
  // into pixels.
  Script() = [&](HWND host) {
    tab = RectIn(host, Tabs(host));
    ok = RectIn(host, GetDlgItem(host, IDOK));
    cancel = RectIn(host, GetDlgItem(host, IDCANCEL));
    GetClientRect(host, &client);
    MapDialogRect(host, &margin);
    MapDialogRect(host, &page);
    shown = RectIn(host, d_->page_window);
    caption = TextOf(host);
    WCHAR text[80] = {};
    TCITEMW item{TCIF_TEXT, 0, 0, text, 80, 0, 0};
    SendMessageW(Tabs(host), TCM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    first_tab = text;
  };
  EXPECT_EQ(Run(), 0);
  EXPECT_EQ(tab.left, margin.right);
  EXPECT_EQ(tab.top, margin.bottom);
  RECT area = page;
  OffsetRect(&area, d_->page_area.left, d_->page_area.top);
  EXPECT_EQ(d_->page_area.right - d_->page_area.left, page.right) << "the page area fits the widest page";
  EXPECT_EQ(d_->page_area.bottom - d_->page_area.top, page.bottom) << "and the highest one";
  EXPECT_EQ(shown.left, d_->page_area.left);
  EXPECT_EQ(shown.top, d_->page_area.top);
  EXPECT_EQ(cancel.right, tab.right) << "Cancel's right edge on the tab control's";
  EXPECT_EQ(cancel.top, tab.bottom + margin.bottom);
  EXPECT_EQ(ok.right, cancel.left - margin.right) << "OK one margin left of Cancel";
  EXPECT_EQ(ok.top, cancel.top);
  EXPECT_EQ(client.right, margin.right + tab.right);
  // From the tab control down: one margin, the button's height, one more margin.
  EXPECT_EQ(client.bottom, tab.bottom + 2 * margin.bottom + (cancel.bottom - cancel.top));
  EXPECT_EQ(caption, u"Object Attributes");
  EXPECT_EQ(first_tab, u"Layout and Position");
}

TEST_F(TabbedDialog, AStartPageOutsideTheRangeShowsTheFirst) {
  // With two pages 2 is the first index past the end and -1 the one before the start; both must
  // fall back to 0. The fallback is written to the descriptor too.
  for (int start : {2, -1, 0, 1}) {
    d_->current_page = start;
    // No answer of TCM_GETCURSEL, which gives -1 for no selection, so a script that didn't run is
    // noticed.
    int selected = -2;
    Script() = [&](HWND host) { selected = static_cast<int>(SendMessageW(Tabs(host), TCM_GETCURSEL, 0, 0)); };
    Run();
    EXPECT_EQ(selected, start == 1 ? 1 : 0) << start;
    EXPECT_EQ(d_->current_page, start == 1 ? 1 : 0);
  }
}

TEST_F(TabbedDialog, ARefusingPageKeepsItsTabAndTheDialog) {
  bool stayed = false;
  int after_refusal = -1;
  int after_agreement = -1;
  Script() = [&](HWND host) {
    // The same page refuses twice, first the change of tab and then OK. Once it agrees, the same
    // click goes through.
    PageAnswer() = 1;
    ClickTab(host, 1);
    after_refusal = static_cast<int>(SendMessageW(Tabs(host), TCM_GETCURSEL, 0, 0));
    SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
    stayed = IsWindowVisible(host) != FALSE;
    PageAnswer() = 0;
    ClickTab(host, 1);
    after_agreement = static_cast<int>(SendMessageW(Tabs(host), TCM_GETCURSEL, 0, 0));
    SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  };
  EXPECT_EQ(Run(), 0) << "closed with Cancel";
  EXPECT_EQ(after_refusal, 0);
  EXPECT_TRUE(stayed) << "OK refused by the page";
  EXPECT_EQ(after_agreement, 1);
  EXPECT_EQ(d_->current_page, 1) << "the page shown last is kept, after Cancel too";
}

TEST_F(TabbedDialog, OkEndsWhenThePageAgrees) {
  Script() = [&](HWND host) { SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK))); };
  EXPECT_EQ(Run(), 1);
}

UINT& OpenerCommands() {
  static UINT commands = 0;
  return commands;
}

// Counts the commands carrying 77, the id the nested test sets as its opener button. The count
// lives in a static for the same reason as PageAnswer.
LRESULT CALLBACK OpenerWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && LOWORD(wparam) == 77) ++OpenerCommands();
  return DefWindowProcW(window, message, wparam, lparam);
}

TEST_F(TabbedDialog, HostedNestedHostReportsCancelToItsOpener) {
  WNDCLASSEXW c{};
  c.cbSize = sizeof(c);
  c.lpfnWndProc = OpenerWindow;
  c.lpszClassName = u"QdTestOpener";
  RegisterClassExW(&c);
  HWND opener = CreateWindowExW(0, u"QdTestOpener", u"opener", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                nullptr);
  OpenerCommands() = 0;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(qd::TabbedDialogDescriptor));
  auto* d = static_cast<qd::TabbedDialogDescriptor*>(block);
  *d = *d_;
  d->header.hosted = 1;
  d->opener_button = 77;
  // The opener window and button make this a nested host: Cancel reports to them instead of
  // destroying the host.
  d->opener_window = opener;
  HWND host = qd::CreateHostedDialog(qd::TabbedDlg, qd::kTabbedTemplate, 0, nullptr, parent_, 0, d);
  ASSERT_NE(host, nullptr);
  // The picture draws the page after the tab control, so the page lies over the tab body.
  auto picture = reinterpret_cast<HGLOBAL>(SendMessageW(host, QDM_GETVIEWSVG, 0, 0));
  ASSERT_NE(picture, nullptr);
  GlobalFree(picture);
  SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(OpenerCommands(), 1u) << "the opener's button command";
  // The descriptor can be read just because the host still exists.
  EXPECT_EQ(d->result, 2u) << "Cancel";
  EXPECT_TRUE(IsWindow(host)) << "the opener destroys a nested dialog";
  DestroyWindow(host);  // frees the descriptor
  DestroyWindow(opener);
  // A window class can't be unregistered while a window of it exists, so this comes last.
  UnregisterClassW(u"QdTestOpener", nullptr);
}

TEST_F(TabbedDialog, HostedHostDestroysItselfOnCancel) {
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(qd::TabbedDialogDescriptor));
  auto* d = static_cast<qd::TabbedDialogDescriptor*>(block);
  *d = *d_;
  d->header.hosted = 1;
  HWND host = qd::CreateHostedDialog(qd::TabbedDlg, qd::kTabbedTemplate, 0, nullptr, parent_, 0, d);
  ASSERT_NE(host, nullptr);
  // Read before Cancel, as the descriptor goes away with the host.
  HWND page = d->page_window;
  EXPECT_TRUE(IsWindow(page));
  SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  EXPECT_FALSE(IsWindow(host));
  EXPECT_FALSE(IsWindow(page));
}

}  // namespace
}  // namespace dialogtest
