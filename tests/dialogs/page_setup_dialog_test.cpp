// The page setup dialog opened through QDM_PAGESETUPDIALOG, modal and hosted: the value record
// and its scopes, and the margins and paper page (paper list and matching, orientation,
// the checks of OK).
#include "dialogs/page_setup_dialog.h"
#include "format/paper_sizes.h"

#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/dialog_units.h"
#include "qd34.h"
#include "qdwin/gdi.h"

namespace dialogtest {
namespace {

// Opens page setup by message on an editor, works its controls and checks what reaches the record,
// the messages and the sections. A modal run wraps each script so that it receives the page window
// and the dialog is cancelled if the script leaves it open. Hosted tests keep the window, look
// into the live record through the page's data and record the messages sent on OK. Sizes are twips
// in the editor and the record but centimetres in the fields, so tests that type or compare
// fractions fix the decimal separator first. The table of built-in papers is checked on its own,
// and the last test hands the dialog a record made by hand.
constexpr uint32_t kLandscapeFlag = 0x40000000, kPortraitFlag = 0x80000000;

// Sets the separator used for measures and puts the former one back when the scope ends, also when
// a failed ASSERT leaves the test early. Without it texts such as 1.00 would depend on the
// separator in force.
class SeparatorScope {
 public:
  // The old separator is read in the initialiser, before the body replaces it.
  explicit SeparatorScope(WCHAR separator) : saved_(qd::MeasureDecimalSeparator()) {
    qd::SetMeasureDecimalSeparatorForTesting(separator);
  }
  ~SeparatorScope() { qd::SetMeasureDecimalSeparatorForTesting(saved_); }

 private:
  WCHAR saved_;
};

// The texts of the hosted messages, copied while they are sent.
std::vector<std::u16string>& Shown() {
  static std::vector<std::u16string> shown;
  return shown;
}

void CopyShown(HWND, UINT message, WPARAM, LPARAM lparam, void*) {
  // The message is tested first because lparam is a text pointer for this message only; other
  // messages carry something else there.
  if (message == QDM_SHOWMESSAGE) Shown().emplace_back(reinterpret_cast<const WCHAR*>(lparam));
}

class PageSetupDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"One\nTwo"));
    // Fixes the unit, so that the numbers typed and shown below are centimetres; one centimetre is
    // about 567 twips.
    SetUnit(qd::kUnitCentimetres);
    QdTestResetMessageBoxes();
  }
  void SetUnit(int unit) {
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { instance->dialog_unit = static_cast<uint8_t>(unit); });
  }
  void SetPageSize(int32_t width, int32_t height, uint16_t selector = 0) {
    const INT size[2] = {width, height};
    Send(QDM_SETPAGESIZE, selector, reinterpret_cast<LPARAM>(size));
  }
  // This message takes the section selector in the high word of wparam, whereas the page size
  // message takes it as the whole wparam.
  void SetMargins(RECT margins, uint16_t selector = 0) {
    Send(QDM_SETPAGEMARGINS, MAKEWPARAM(2, selector), reinterpret_cast<LPARAM>(&margins));
  }
  // A failed ASSERT in a helper ends only the helper; the calling test goes on with the failure
  // noted.
  void TwoSections() { ASSERT_EQ(Send(QDM_INSERTSECTIONBREAK, 0x200, 4), 1); }
  // Runs the dialog modally on the given page; the script gets the page window.
  LRESULT Run(int first_page, const std::function<void(HWND)>& script, LPARAM selector = 0) {
    Script() = [script](HWND host) {
      qd::TabbedDialogDescriptor* d = qd::DescriptorOfPage(host);
      ASSERT_NE(d, nullptr);
      ASSERT_NE(d->page_window, nullptr);
      script(d->page_window);
      // A script that has not closed the dialog gets it cancelled here, so that the modal call
      // returns; such a run answers kDialogCancelled. After a successful OK the host is already
      // gone, hence the test.
      if (IsWindow(host)) SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
    };
    return Send(QDM_PAGESETUPDIALOG, static_cast<WPARAM>(first_page), selector);
  }
  // The low word names the first page and a high word of 1 asks for the hosted form. The caller
  // has to end the window by OK, Cancel or DestroyWindow.
  HWND OpenHosted(int first_page) {
    auto host = reinterpret_cast<HWND>(Send(QDM_PAGESETUPDIALOG, MAKEWPARAM(first_page, 1), 0));
    EXPECT_TRUE(IsWindow(host));
    return host;
  }
  // DescriptorOfPage is asked with the host here and with the page window in Data; both lead to
  // the same descriptor.
  static HWND PageOf(HWND host) { return qd::DescriptorOfPage(host)->page_window; }
  static qd::PageSetupPageData* Data(HWND page) {
    return static_cast<qd::PageSetupPageData*>(qd::DescriptorOfPage(page)->page_data);
  }
  // The record keeps one edited block for each scope and this picks the one in force. A reference
  // taken before a change of scope goes on naming the other scope's block.
  static qd::SectionFormat& Edited(HWND page) {
    qd::PageSetupDialogRecord& r = Data(page)->record;
    return *r.edited[qd::ScopeSlot(r.scope)];
  }
  static int Selection(HWND page, int list) {
    return static_cast<int>(SendDlgItemMessageW(page, list, CB_GETCURSEL, 0, 0));
  }
  // The buffer starts zeroed, so an index outside the list gives an empty text. Items must fit in
  // 127 characters.
  static std::u16string Item(HWND page, int list, int index) {
    WCHAR text[128] = {};
    SendDlgItemMessageW(page, list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return text;
  }
  static std::u16string Field(HWND page, int id) { return TextOf(GetDlgItem(page, id)); }
  // CB_SETCURSEL sends no notification, so the page would not learn of the choice without the
  // CBN_SELCHANGE sent by hand.
  static void Choose(HWND page, int list, int index) {
    SendDlgItemMessageW(page, list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(list, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, list)));
  }
  // What the host sends the page when the user leaves it or presses OK.
  static LRESULT Confirm(HWND page) {
    // An answer of 1 means that the page refused its values and wants to stay.
    return SendMessageW(page, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(GetParent(page), IDOK)));
  }
  static bool Ok(HWND page) {
    // The host is fetched first because the page may be destroyed by the message, and the result
    // is read from just that: a page that still exists has refused.
    HWND host = GetParent(page);
    SendMessageW(host, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(GetDlgItem(host, IDOK)));
    return !IsWindow(page);
  }
  int32_t PageWidthOf(uint16_t selector) {
    INT size[2] = {};
    Send(QDM_GETPAGESIZE, selector, reinterpret_cast<LPARAM>(size));
    return size[0];
  }
};

TEST(BuiltInPaperSizes, RowsHoldTheirSizesInTenthsOfAMillimetre) {
  // Letter is 8.5 inches or 215.9 mm wide, stored as 2159. Envelope #10 is 104.775 mm wide and
  // stored as 1047, the remainder dropped. 12x11 does not follow this: 12 inches are 304.8 mm but
  // the row holds 3049, so the rows cannot be worked out again from inches.
  const struct {
    int index;
    const char16_t* name;
    int32_t width, height;
  } rows[] = {{0, u"Letter", 2159, 2794},          {18, u"Envelope #10", 1047, 2413},
              {20, u"Envelope #12", 1206, 2794},   {36, u"6 3/4 Envelope", 920, 1651},
              {48, u"A4 Extra", 2354, 3223},       {85, u"12x11", 3049, 2795},
              {104, u"PRC Envelope #9 Rotated", 3240, 2290}};
  const qd::BuiltInPaper* papers = qd::BuiltInPaperSizes();
  for (const auto& row : rows) {
    EXPECT_EQ(std::u16string(papers[row.index].name), row.name) << row.index;
    EXPECT_EQ(papers[row.index].width, row.width) << row.index;
    EXPECT_EQ(papers[row.index].height, row.height) << row.index;
  }
}

TEST_F(PageSetupDialog, TheDisplayListsTheBuiltInPapersAndMatchesTheFirstOfEqualSizes) {
  Send(QDM_SETFORMATTINGDEVICE, 1, 0);
  // A4 Small has the size of A4, and Note that of Letter, so the order of the list decides. The
  // landscape page has to be turned to 11906 by 16838 before it is compared, or A4 Rotated would
  // fit it directly. No paper is square, which leaves the custom entry.
  const struct {
    const char* name;
    int32_t width, height;
    uint32_t orientation;
    const char16_t* paper;
  } cases[] = {
      {"A4 before A4 Small", 11906, 16838, kPortraitFlag, u"A4"},
      {"Letter before Note", 12240, 15840, kPortraitFlag, u"Letter"},
      {"landscape A4, not A4 Rotated", 16838, 11906, kLandscapeFlag, u"A4"},
      {"a square page", 10000, 10000, kPortraitFlag, u"Custom size"},
  };
  for (const auto& c : cases) {
    Send(QDM_SETSECTIONFLAGS, 0, static_cast<LPARAM>(c.orientation));
    SetPageSize(c.width, c.height);
    std::u16string chosen;
    int count = 0;
    EXPECT_EQ(Run(0,
                  [&](HWND page) {
                    count = static_cast<int>(SendDlgItemMessageW(page, qd::kPaperList, CB_GETCOUNT, 0, 0));
                    const int s = Selection(page, qd::kPaperList);
                    // Without a selection the text stays empty, and the comparison after the run
                    // fails with the case's name.
                    if (s >= 0) chosen = Item(page, qd::kPaperList, s);
                  }),
              qd::kDialogCancelled)
        << c.name;
    // 105 papers at indices 0 to 104, and the custom entry behind them at 105.
    EXPECT_EQ(count, 106) << c.name;
    EXPECT_EQ(chosen, c.paper) << c.name;
  }
  Run(0, [](HWND page) { EXPECT_EQ(Item(page, qd::kPaperList, 105), u"Custom size"); });
}

TEST_F(PageSetupDialog, APrinterListsItsOwnPapersAndSizes) {
  Send(QDM_SETFORMATTINGDEVICE, 2, 0);  // the default printer: no profile names one, the PDF printer stands
  Run(0, [](HWND page) {
    const qd::PageSetupDialogRecord& r = Data(page)->record;
    ASSERT_NE(r.device[0], 0);
    // Called without a buffer, the function only answers how many papers there are.
    const int n = DeviceCapabilitiesW(r.device, r.port, DC_PAPERNAMES, nullptr, nullptr);
    ASSERT_GT(n, 0);
    // DC_PAPERNAMES writes fields of 64 characters each, so the first name starts at the beginning
    // of the buffer.
    std::vector<WCHAR> names(static_cast<size_t>(n) * 64);
    ASSERT_EQ(DeviceCapabilitiesW(r.device, r.port, DC_PAPERNAMES, names.data(), nullptr), n);
    EXPECT_EQ(Data(page)->paper_count, n);
    // The custom entry follows the printer's own papers, as it does in the built-in list.
    EXPECT_EQ(SendDlgItemMessageW(page, qd::kPaperList, CB_GETCOUNT, 0, 0), n + 1);
    EXPECT_EQ(Item(page, qd::kPaperList, 0), std::u16string(names.data()));
    EXPECT_EQ(Item(page, qd::kPaperList, n), u"Custom size");
    const int s = Selection(page, qd::kPaperList);
    ASSERT_GE(s, 0);
    EXPECT_EQ(Item(page, qd::kPaperList, s), u"A4") << "the default page among the printer's papers";
  });
}

TEST_F(PageSetupDialog, DifferingWidthsSelectNoPaperAndConfirmingKeepsEachWidth) {
  TwoSections();
  // Only section 2 gets the new width; section 1 keeps 11906, so the two differ when the whole
  // document is chosen.
  SetPageSize(12240, -1, 2);
  EXPECT_EQ(Run(0,
                [](HWND page) {
                  Choose(page, qd::kMarginsScope, 0);  // whole document
                  // One field cannot show both 11906 and 12240, so it is empty. OK must read the
                  // empty field as no change, or one section would lose its width.
                  EXPECT_EQ(Field(page, qd::kSetupWidth), u"");
                  EXPECT_EQ(Selection(page, qd::kPaperList), -1);
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(PageWidthOf(1), 11906);
  EXPECT_EQ(PageWidthOf(2), 12240);
}

TEST_F(PageSetupDialog, TheOrientationTurnsTheMarginsAndSwapsTheSize) {
  SeparatorScope point(u'.');
  SetMargins(RECT{1701, 567, 2268, 1134});  // left 3, top 1, right 4, bottom 2 cm
  Send(QDM_SETSECTIONFLAGS, 0, static_cast<LPARAM>(kPortraitFlag));
  Run(0, [](HWND page) {
    // The order in which the texts are joined: top, bottom, left, right.
    const int fields[] = {qd::kSetupTop, qd::kSetupBottom, qd::kSetupLeft, qd::kSetupRight};
    const auto shown = [&] {
      std::u16string all;
      for (int id : fields) all += Field(page, id) + u" ";
      return all;
    };
    EXPECT_EQ(shown(), u"1.00 2.00 3.00 4.00 ");
    // Starting from -1 shows that the control really wrote both ends, as 0 is a valid lower end.
    INT low = -1, high = -1;
    SendDlgItemMessageW(page, 45, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 5780) << "the width steps up to 32767 twips (57.80 cm)";
    // Moving the focus to the button is enough to choose the orientation; no click is sent.
    SetFocus(GetDlgItem(page, qd::kLandscapeButton));
    // The margins make a quarter turn with the page: the left 3 becomes the top, the top 1 the
    // right, the right 4 the bottom and the bottom 2 the left.
    EXPECT_EQ(shown(), u"3.00 4.00 2.00 1.00 ");
    EXPECT_EQ(Field(page, qd::kSetupWidth), u"29.70");
    EXPECT_EQ(Field(page, qd::kSetupHeight), u"21.00");
    EXPECT_EQ(Edited(page).flags & (kLandscapeFlag | kPortraitFlag), kLandscapeFlag);
    EXPECT_EQ(Edited(page).margins[1], 1701) << "the record turns at once";
    // The way back turns in the opposite direction, so the first four values return exactly.
    SetFocus(GetDlgItem(page, qd::kPortraitButton));
    EXPECT_EQ(shown(), u"1.00 2.00 3.00 4.00 ");
    EXPECT_EQ(Field(page, qd::kSetupWidth), u"21.00");
    // A size that cannot be read cannot be swapped. The orientation still changes, but the margins
    // and the width field stay as they were.
    SetDlgItemTextW(page, qd::kSetupHeight, u"tall");
    SetFocus(GetDlgItem(page, qd::kLandscapeButton));
    EXPECT_EQ(Edited(page).flags & (kLandscapeFlag | kPortraitFlag), kLandscapeFlag) << "the flag alone";
    EXPECT_EQ(shown(), u"1.00 2.00 3.00 4.00 ");
    EXPECT_EQ(Field(page, qd::kSetupWidth), u"21.00");
  });
}

TEST_F(PageSetupDialog, ChoosingAPaperFollowsTheOrientationAndNeedsOne) {
  SeparatorScope point(u'.');
  Send(QDM_SETSECTIONFLAGS, 0, static_cast<LPARAM>(kLandscapeFlag));
  Run(0, [](HWND page) {
    // The list holds Letter upright as 215.9 by 279.4 mm; for a landscape page the two are
    // exchanged before they are shown.
    Choose(page, qd::kPaperList, 0);  // Letter, landscape
    EXPECT_EQ(Field(page, qd::kSetupWidth), u"27.94");
    EXPECT_EQ(Field(page, qd::kSetupHeight), u"21.59");
    // Set directly in the page's data to get the state in which neither orientation is chosen.
    Data(page)->orientation = 0;
    // A mark: if choosing the paper wrote a size, this 1 would be replaced.
    SetDlgItemTextW(page, qd::kSetupWidth, u"1");
    Choose(page, qd::kPaperList, 7);
    EXPECT_EQ(Field(page, qd::kSetupWidth), u"1") << "no orientation chosen: nothing";
  });
}

TEST_F(PageSetupDialog, HostedChecksReportTheFirstFaultOnly) {
  SeparatorScope point(u'.');
  HWND host = OpenHosted(0);
  HWND page = PageOf(host);
  // Both directions are wrong at once: 15 + 15 is more than the width of 21 cm and 20 + 20 more
  // than the height of 29.7 cm. Only the width may be reported.
  SetDlgItemTextW(page, qd::kSetupLeft, u"15");
  SetDlgItemTextW(page, qd::kSetupRight, u"15");
  SetDlgItemTextW(page, qd::kSetupTop, u"20");
  SetDlgItemTextW(page, qd::kSetupBottom, u"20");
  // The list is shared by all tests here and must be empty before the spy fills it.
  Shown().clear();
  QdTestSetMessageSpy(CopyShown, nullptr);
  EXPECT_EQ(Confirm(page), 1);
  StopSpy();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], u"The page margins (left/right) are larger than the page's width.");
  EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kSetupLeft));
  // 2 + 2 fits into the width, so the height, which was wrong all along, becomes the first fault.
  SetDlgItemTextW(page, qd::kSetupLeft, u"2");
  SetDlgItemTextW(page, qd::kSetupRight, u"2");
  EXPECT_EQ(Confirm(page), 1) << "now the height";
  EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kSetupTop));
  SetDlgItemTextW(page, qd::kSetupBottom, u"two");
  Shown().clear();
  QdTestSetMessageSpy(CopyShown, nullptr);
  EXPECT_EQ(Confirm(page), 1);
  StopSpy();
  ASSERT_EQ(Shown().size(), 1u);
  EXPECT_EQ(Shown()[0], u"Invalid value.");
  EXPECT_EQ(GetFocus(), GetDlgItem(page, qd::kSetupBottom)) << "a non-number comes first";
  DestroyWindow(host);
}

TEST_F(PageSetupDialog, HostedOkSendsTheChosenScopesRecordOnce) {
  SeparatorScope point(u'.');
  TwoSections();
  for (const int scope : {qd::kScopeSection, qd::kScopeDocument}) {
    HWND host = OpenHosted(0);
    HWND page = PageOf(host);
    // Entry 0 of the scope list is the whole document and entry 1 the section.
    Choose(page, qd::kMarginsScope, scope == qd::kScopeSection ? 1 : 0);
    SetDlgItemTextW(page, qd::kSetupLeft, u"3");
    // Fetched before OK, because the page can no longer be asked once its window is gone.
    // Afterwards only the address is compared; the block is not read.
    const qd::SectionFormat* expected = Data(page)->record.edited[qd::ScopeSlot(scope)];
    StartSpy();
    SendMessageW(host, WM_COMMAND, IDOK, 0);
    StopSpy();
    EXPECT_FALSE(IsWindow(host));
    int sent = 0;
    for (const SeenMessage& m : Seen()) {
      if (m.message != QDM_SETSECTIONFORMAT || m.window != editor_) continue;
      ++sent;
      // The selector tells the editor where to apply the block: 0 for the whole document, and
      // 0xFFFF for the section when the dialog was opened without naming one.
      EXPECT_EQ(m.wparam, scope == qd::kScopeSection ? 0xFFFFu : 0u);
      EXPECT_EQ(m.lparam, reinterpret_cast<LPARAM>(expected));
    }
    EXPECT_EQ(sent, 1) << scope;
  }
  HWND host = OpenHosted(0);
  StartSpy();
  SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  StopSpy();
  EXPECT_FALSE(IsWindow(host));
  EXPECT_EQ(CountSeen(QDM_SETSECTIONFORMAT), 0);
}

TEST_F(PageSetupDialog, AHostedSectionOkAppliesToTheSectionItWasOpenedFor) {
  SeparatorScope point(u'.');
  TwoSections();
  // The section number 2 goes in lparam, and OK must send this number back instead of 0xFFFF.
  auto host = reinterpret_cast<HWND>(Send(QDM_PAGESETUPDIALOG, MAKEWPARAM(0, 1), 2));
  ASSERT_TRUE(IsWindow(host));
  HWND page = PageOf(host);
  SetDlgItemTextW(page, qd::kSetupWidth, u"25");
  StartSpy();
  SendMessageW(host, WM_COMMAND, IDOK, 0);
  StopSpy();
  int sent = 0;
  for (const SeenMessage& m : Seen()) {
    if (m.message == QDM_SETSECTIONFORMAT && m.window == editor_) {
      ++sent;
      EXPECT_EQ(m.wparam, 2u);
    }
  }
  EXPECT_EQ(sent, 1);
  EXPECT_EQ(PageWidthOf(1), 11906);
  // 25 cm are 14173.2 twips, rounded to 14173; section 1 keeps its default width.
  EXPECT_EQ(PageWidthOf(2), 14173);
}

TEST_F(PageSetupDialog, EveryHostedPageDrawsItsPicture) {
  const char* titles[] = {"Margins", "Distance from Page Edge", "Width and Spacing", "Distance"};
  for (int first = 0; first < 4; ++first) {
    HWND host = OpenHosted(first);
    ASSERT_TRUE(IsWindow(host));
    // The answer is a global memory block with wide text that the caller has to unlock and free.
    auto block = reinterpret_cast<HGLOBAL>(SendMessageW(host, QDM_GETVIEWSVG, 0, 0));
    ASSERT_NE(block, nullptr) << first;
    const auto* text = static_cast<const WCHAR*>(GlobalLock(block));
    std::string svg;
    // Reduced to single bytes for the search in a std::string; characters beyond ASCII become
    // question marks, which the titles looked for do not contain.
    for (const WCHAR* c = text; *c != 0; ++c) svg.push_back(static_cast<char>(*c < 128 ? *c : '?'));
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_NE(svg.find("<svg"), std::string::npos) << first;
    EXPECT_NE(svg.find(titles[first]), std::string::npos) << first;
    DestroyWindow(host);
  }
}

TEST_F(PageSetupDialog, ModalWholeDocumentOkChangesEverySection) {
  SeparatorScope point(u'.');
  TwoSections();
  EXPECT_EQ(Run(0,
                [](HWND page) {
                  EXPECT_EQ(Data(page)->record.scope, qd::kScopeSection) << "several sections open on the section";
                  // With several sections the dialog opens on the section, so without this choice
                  // the new width would reach one section only.
                  Choose(page, qd::kMarginsScope, 0);
                  SetDlgItemTextW(page, qd::kSetupWidth, u"25");
                  EXPECT_TRUE(Ok(page));
                }),
            qd::kDialogConfirmed);
  EXPECT_EQ(PageWidthOf(1), 14173);
  EXPECT_EQ(PageWidthOf(2), 14173);
}

TEST_F(PageSetupDialog, ModalCancelGivesTheWholeRecordBack) {
  qd::PageSetupDialogRecord record{};
  record.unit = qd::kUnitCentimetres;
  record.scope = qd::kScopeDocument;
  qd::SectionFormat format{};
  format.flags = kPortraitFlag;
  format.text_width = 11906;
  format.text_height = 16838;
  format.columns = 1;
  // Each slot gets a block of its own, as the record's owner frees all six separately. GPTR memory
  // is fixed and zeroed, so the returned handle is also the pointer.
  for (auto** slot : {&record.edited[0], &record.edited[1], &record.reference[0], &record.reference[1],
                      &record.margin_reference[0], &record.margin_reference[1]}) {
    *slot = static_cast<qd::SectionFormat*>(GlobalAlloc(GPTR, sizeof(qd::SectionFormat)));
    **slot = format;
  }
  Script() = [](HWND host) {
    HWND page = PageOf(host);
    SetFocus(GetDlgItem(page, qd::kLandscapeButton));
    // TCM_SETCURSEL moves the tab without telling the parent; the notification below makes the
    // host change the page.
    SendMessageW(qd::DescriptorOfPage(host)->tab_control, TCM_SETCURSEL, 2, 0);
    NMHDR change{qd::DescriptorOfPage(host)->tab_control, static_cast<UINT_PTR>(qd::kTabControlId), TCN_SELCHANGE};
    SendMessageW(host, WM_NOTIFY, qd::kTabControlId, reinterpret_cast<LPARAM>(&change));
    SendMessageW(host, WM_COMMAND, IDCANCEL, 0);
  };
  LRESULT result = 0;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    qd::FillDialogHeader(editor_, instance, false, 0, &record.header);
    result = qd::OpenDialog(instance, qd::QDDLG_PAGESETUP, 0, &record);
  });
  EXPECT_EQ(result, qd::kDialogCancelled);
  EXPECT_EQ(record.header.first_page, 2) << "the page shown last";
  // Cancel does not undo the edits in the record: the landscape flag and the swapped width,
  // formerly the height of 16838, are still there. The caller must go by the result before it uses
  // them.
  EXPECT_EQ(record.edited[1]->flags & kLandscapeFlag, kLandscapeFlag);
  EXPECT_EQ(record.edited[1]->text_width, 16838);
  // Freed through the record and not through saved addresses, since the dialog may put a larger
  // block in a slot.
  for (qd::SectionFormat* block : {record.edited[0], record.edited[1], record.reference[0], record.reference[1],
                                   record.margin_reference[0], record.margin_reference[1]}) {
    GlobalFree(block);
  }
}

}  // namespace
}  // namespace dialogtest
