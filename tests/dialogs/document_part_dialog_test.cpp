// The document part dialog: the names listed, the only ways out (OK, Enter, a double click),
// an index past the list, and the host's texts with a fallback to the template's.
#include "dialog_test_support.h"
#include "dialogs/document_part_dialog.h"
#include "dialogs/open_dialog.h"

namespace dialogtest {
namespace {

// Runs the document part dialog modally under a script. Run stores the script, fills the header
// and calls OpenDialog, which comes back after the script has sent a command that closes the
// window. The selected field carries the index in and the choice out, so tests read it after Run.
// The names stand one after another, each ended by a zero, and the literal's own terminator adds
// the empty name that ends the list.
constexpr const WCHAR* kNames = u"Sheet1\0Sheet2\0Totals\0";

class DocumentPartDialog : public DialogTest {
 protected:
  LRESULT Run(const std::function<void(HWND)>& script, uint16_t selected = 0) {
    Script() = script;
    qd::FillDialogHeader(editor_, Locked(), false, 0, &values_.header);
    // Set after FillDialogHeader, which writes to the same header.
    values_.header.language = language_;
    values_.header.string_module = module_;
    values_.names = kNames;
    values_.selected = selected;
    return qd::OpenDialog(nullptr, qd::QDDLG_DOCPARTSELECTION, 0, &values_);
  }
  qd::CEditorInstance* Locked() {
    qd::CEditorInstance* found = nullptr;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { found = instance; });
    return found;
  }
  static HWND List(HWND dialog) { return GetDlgItem(dialog, qd::kDocumentPartList); }
  qd::DocumentPartDialogValues values_{};
  int16_t language_ = 0;
  HANDLE module_ = nullptr;
};

TEST_F(DocumentPartDialog, EscapeLeavesItOpenAndADoubleClickChooses) {
  bool open_after_escape = false;
  int count = 0;
  EXPECT_EQ(Run([&](HWND dialog) {
              count = static_cast<int>(SendMessageW(List(dialog), LB_GETCOUNT, 0, 0));
              EXPECT_EQ(SendMessageW(List(dialog), LB_GETCURSEL, 0, 0), 1);
              // IDCANCEL is the command the dialog manager sends for Escape.
              SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
              open_after_escape = IsWindow(dialog) != FALSE;
              SendMessageW(List(dialog), LB_SETCURSEL, 2, 0);
              // LB_SETCURSEL sends no notification, so the double click is sent by hand once the
              // third name is selected.
              SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(qd::kDocumentPartList, LBN_DBLCLK),
                           reinterpret_cast<LPARAM>(List(dialog)));
            }, 1),
            qd::kDialogConfirmed);
  EXPECT_EQ(count, 3);
  EXPECT_TRUE(open_after_escape);
  EXPECT_EQ(Held(values_.selected), 2);
}

TEST_F(DocumentPartDialog, AnIndexPastTheListSelectsNothingAndOkStoresNone) {
  EXPECT_EQ(Run([](HWND dialog) {
              EXPECT_EQ(SendMessageW(List(dialog), LB_GETCURSEL, 0, 0), LB_ERR);
              SendMessageW(dialog, WM_COMMAND, IDOK, 0);
            }, 5),
            qd::kDialogConfirmed);
  // LB_ERR is -1, which in 16 bits is 0xFFFF.
  EXPECT_EQ(Held(values_.selected), 0xFFFF);
  EXPECT_EQ(qd::OpenDialog(nullptr, qd::QDDLG_DOCPARTSELECTION, 0, nullptr), qd::kDialogFailed);
  values_.header.hosted = 1;
  EXPECT_EQ(qd::OpenDialog(nullptr, qd::QDDLG_DOCPARTSELECTION, 0, &values_), qd::kDialogFailed) << "modal only";
}

// Answers the request for 4500 alone; any other gets an empty string, for which the dialog keeps
// the template's text.
INT HostCaptionOnly(UINT request, WCHAR* buffer) {
  const std::u16string text = request == (0xFF0000u | 4500) ? u"Host Parts" : u"";
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return 0;
}

TEST_F(DocumentPartDialog, HostTextsFallBackToTheTemplate) {
  language_ = 20000;
  // With language 20000 the module handle carries a function's address, and texts are asked of
  // that function.
  module_ = reinterpret_cast<HANDLE>(&HostCaptionOnly);
  std::u16string caption, label;
  Run([&](HWND dialog) {
    caption = TextOf(dialog);
    label = TextOf(GetDlgItem(dialog, 81));
    SendMessageW(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(caption, u"Host Parts");
  EXPECT_EQ(label, u"&Select the part of the document to load:");
}

}  // namespace
}  // namespace dialogtest
