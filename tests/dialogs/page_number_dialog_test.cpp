// The page number format dialog: the choices from the record, the numbering controls, the
// start number's checks, the modal write-back and the hosted apply messages.
#include <cstring>

#include "dialog_test_support.h"
#include "dialogs/open_dialog.h"
#include "dialogs/page_number_dialog.h"
#include "fields/text_field_access.h"
#include "qd34.h"
#include "support/utf8_text.h"

namespace dialogtest {
namespace {

// Plays a user in the page number dialog and checks what comes out of it. Modal tests store a
// script first and then open the dialog, which returns only after the script has closed it, so
// results are read from the fixture's record afterwards. Hosted tests get the window back at once,
// click in it directly and watch the messages it sends through a spy. A second fixture starts from
// a real field in a header window, so that the opening message, the dialog, the field and its undo
// step are tested together.
class PageNumberDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    QdTestResetMessageBoxes();
    values_.number_format = 5;
    values_.start_number = 7;
    values_.continue_numbering = 0;
    values_.show_page_number = 1;
    values_.field_id = 12;
    values_.section = 2;
  }
  // The script must be stored before the call, because the call does not return until the dialog
  // has closed. The header is filled anew for each run, while the other values stay as the last
  // run left them.
  LRESULT Run(const std::function<void(HWND)>& script) {
    Script() = script;
    qd::FillDialogHeader(editor_, Instance(), false, 0, &values_.header);
    return qd::OpenDialog(nullptr, qd::QDDLG_PAGENUMBER, 0, &values_);
  }
  // The third argument of FillDialogHeader selects the hosted form, for which the result is a
  // window handle. The test has to close that window itself.
  HWND Hosted() {
    qd::FillDialogHeader(editor_, Instance(), true, 0, &values_.header);
    return reinterpret_cast<HWND>(qd::OpenDialog(nullptr, qd::QDDLG_PAGENUMBER, 0, &values_));
  }
  // Stays null when WithInstance does not run the callback.
  qd::CEditorInstance* Instance() {
    qd::CEditorInstance* found = nullptr;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) { found = instance; });
    return found;
  }
  static void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }
  static bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }
  static bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
  static std::u16string Start(HWND dialog) { return TextOf(GetDlgItem(dialog, qd::kPageNumberStart)); }
  qd::PageNumberDialogValues values_{};
};

TEST_F(PageNumberDialog, ShowsTheRecordAndWritesTheChoicesBack) {
  EXPECT_EQ(Run([](HWND dialog) {
              HWND formats = GetDlgItem(dialog, qd::kPageNumberFormats);
              EXPECT_EQ(SendMessageW(formats, CB_GETCOUNT, 0, 0), 5);
              EXPECT_EQ(TextOf(formats), u"A,B,C, ...") << "format 5 is the third item";
              EXPECT_TRUE(Checked(dialog, qd::kPageNumberShowNumber));
              EXPECT_TRUE(Checked(dialog, qd::kPageNumberStartAt));
              EXPECT_EQ(Start(dialog), u"7");
              // In the cases tested a format is its list index plus 3: format 5 shows as index 2,
              // and index 4 comes back as 7.
              SendMessageW(formats, CB_SETCURSEL, 4, 0);
              // The highest start that is accepted; the next test shows 65536 refused.
              SetDlgItemTextW(dialog, qd::kPageNumberStart, u"65535");
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(values_.number_format), 7);
  EXPECT_EQ(Held(values_.start_number), 65535u);
  EXPECT_EQ(Held(values_.continue_numbering), 0);
}

TEST_F(PageNumberDialog, AStartOutsideTheRangeIsRefusedAndTheSpinStopsBelowIt) {
  // One above the top, one below the bottom, no number at all, and a number too large for 32 bits,
  // which must not wrap round into the range.
  for (const char16_t* text : {u"65536", u"0", u"abc", u"99999999999"}) {
    int boxes = 0;
    EXPECT_EQ(Run([&](HWND dialog) {
                HWND spin = GetDlgItem(dialog, qd::kPageNumberSpin);
                // UDM_GETRANGE packs the maximum into the low word and the minimum into the high
                // word. The arrows end at 32767 although a typed start may go up to 65535.
                const LRESULT range = SendMessageW(spin, UDM_GETRANGE, 0, 0);
                EXPECT_EQ(LOWORD(range), 32767);
                EXPECT_EQ(HIWORD(range), 1);
                SetDlgItemTextW(dialog, qd::kPageNumberStart, text);
                Click(dialog, IDOK);
                // Counted before Cancel is clicked, so that the number belongs to the OK click
                // alone.
                boxes = static_cast<int>(QdTestMessageBoxCount());
                EXPECT_TRUE(IsWindow(dialog)) << "the dialog stays";
                // The refused OK leaves the modal loop running, so without this click Run would
                // not return.
                Click(dialog, IDCANCEL);
              }),
              qd::kDialogCancelled);
    EXPECT_EQ(boxes, 1) << ToUtf8(text);
    EXPECT_EQ(std::u16string(QdTestLastMessageBoxText()), u"Invalid value.");
    // Each pass expects exactly one box, so the count has to start from zero again.
    QdTestResetMessageBoxes();
  }
  EXPECT_EQ(Held(values_.start_number), 7u);
}

TEST_F(PageNumberDialog, NumberOfPagesClearsTheNumberingAndContinueKeepsTheStart) {
  EXPECT_EQ(Run([](HWND dialog) {
              Click(dialog, qd::kPageNumberShowCount);
              EXPECT_FALSE(Enabled(dialog, qd::kPageNumberContinue));
              EXPECT_FALSE(Enabled(dialog, qd::kPageNumberStartAt));
              EXPECT_FALSE(Checked(dialog, qd::kPageNumberContinue));
              EXPECT_FALSE(Checked(dialog, qd::kPageNumberStartAt));
              Click(dialog, qd::kPageNumberShowNumber);
              EXPECT_TRUE(Checked(dialog, qd::kPageNumberStartAt));
              Click(dialog, qd::kPageNumberContinue);
              EXPECT_FALSE(Enabled(dialog, qd::kPageNumberStart));
              EXPECT_EQ(Start(dialog), u"");
              // The start field is empty at this point, so the 7 found in the record afterwards
              // can only be the value it came in with.
              Click(dialog, IDOK);
            }),
            qd::kDialogConfirmed);
  EXPECT_EQ(Held(values_.continue_numbering), 1);
  EXPECT_EQ(Held(values_.start_number), 7u) << "not read while continuing";
}

// The counters tell one message from several; the other members hold what the latest message
// carried.
struct Applied {
  int type_data = 0;
  uint8_t type = 0;
  uint32_t value = 0;
  WPARAM id = 0;
  int section_flags = 0;
  LPARAM flags = 0;
};

// The spy is installed with a null context, so its results live in this static. It outlasts a
// test, and each use therefore clears it first.
Applied& Seen1655() {
  static Applied applied;
  return applied;
}

// Copies the fields out while the message is being sent, as the structure belongs to the sender.
// The two checks inside show that the dialog passes a type and a value but no further data.
void WatchApply(HWND, UINT message, WPARAM wparam, LPARAM lparam, void*) {
  Applied& a = Seen1655();
  if (message == QDM_SETFIELDTYPEDATA) {
    ++a.type_data;
    a.id = wparam;
    const auto* data = reinterpret_cast<const qd::FieldTypeData*>(lparam);
    a.type = data->field_type;
    a.value = data->type_value;
    EXPECT_EQ(Held(data->request_flags), 0);
    EXPECT_EQ(Held(data->data_size), 0u);
  } else if (message == QDM_SETSECTIONFLAGS) {
    ++a.section_flags;
    a.flags = lparam;
  }
}

TEST_F(PageNumberDialog, HostedOkAppliesTheTypeAndAChangedContinueChoice) {
  // The value holds the format in its high word and the start number in its low word: format 5
  // with start 7 is 0x50007. The page count has no start, so its low word is 0. Continuing still
  // sends the 7, and as the record said 0 for continuing, this changed choice brings one section
  // message as well.
  const struct {
    int button;
    uint8_t type;
    uint32_t value;
    int section_flags;
  } cases[] = {{qd::kPageNumberShowNumber, 3, (5u << 16) | 7, 0},
               {qd::kPageNumberShowCount, 9, 5u << 16, 0},
               {qd::kPageNumberContinue, 3, (5u << 16) | 7, 1}};
  for (const auto& c : cases) {
    HWND dialog = Hosted();
    ASSERT_TRUE(IsWindow(dialog));
    Click(dialog, c.button);
    // Cleared and watched only after the button click, so that nothing but the OK click is
    // counted.
    Seen1655() = {};
    QdTestSetMessageSpy(WatchApply, nullptr);
    Click(dialog, IDOK);
    QdTestSetMessageSpy(nullptr, nullptr);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(Seen1655().type_data, 1);
    EXPECT_EQ(Seen1655().id, 12u);
    EXPECT_EQ(Seen1655().type, c.type);
    EXPECT_EQ(Seen1655().value, c.value);
    EXPECT_EQ(Seen1655().section_flags, c.section_flags);
    if (c.section_flags != 0) {
      EXPECT_EQ(Seen1655().flags, 2048);
    }
  }
  HWND dialog = Hosted();
  Seen1655() = {};
  QdTestSetMessageSpy(WatchApply, nullptr);
  Click(dialog, IDCANCEL);
  QdTestSetMessageSpy(nullptr, nullptr);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(Seen1655().type_data, 0) << "Cancel applies nothing";
}

TEST_F(PageNumberDialog, AHostedRefusalGoesToTheHost) {
  HWND dialog = Hosted();
  ASSERT_TRUE(IsWindow(dialog));
  SetDlgItemTextW(dialog, qd::kPageNumberStart, u"70000");
  StartSpy();
  Click(dialog, IDOK);
  StopSpy();
  EXPECT_TRUE(IsWindow(dialog));
  // 70000 is above 65535. The refusal is expected as a single message on the dialog's own window,
  // with nothing applied to the field.
  EXPECT_EQ(CountSeen(2073, dialog), 1);
  EXPECT_EQ(CountSeen(QDM_SETFIELDTYPEDATA), 0);
  // A refused dialog stays open, so the test has to remove it.
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace dialogtest

namespace dialogtest {
namespace {

// Opens the dialog by message on a header window, so the record is filled from a real field and
// not by the test.
class PageNumberRoad : public DialogTest {
 protected:
  // A header in page view with one page-number field; null when none could be made.
  HWND HeaderWithField(LRESULT* id) {
    if (Send(QDM_SETVIEWMODE, 0x0103) != 1) return nullptr;
    SendMessageW(editor_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"text"));
    if (Send(QDM_ADDHEADERFOOTER, 0, 0x1) != 2 || Send(QDM_ACTIVATEHEADERFOOTER, 1, 0x1) != 2) return nullptr;
    HWND header = nullptr;
    // The header's control id is not known beforehand; the first child window found among these
    // six ids is taken.
    for (int control = 32778; control <= 32783 && header == nullptr; ++control) header = GetDlgItem(editor_, control);
    if (header == nullptr) return nullptr;
    InsertFieldRequest request{};
    request.size = sizeof(request);
    request.type = 3;
    // Format 4 and start number 1, packed as in the dialog's own value; the dialog then shows the
    // list entry for format 4.
    request.value = (4u << 16) | 1;
    request.text = u"1";
    *id = SendMessageW(header, QDM_INSERTTYPEDFIELD, 0, reinterpret_cast<LPARAM>(&request));
    return header;
  }
  // Reads the field's value and passes its type out through the pointer. The answer may bring a
  // memory block that the caller has to free, and the zeroed structure keeps that pointer null
  // when there is none.
  static uint32_t TypeValue(HWND header, WPARAM id, uint8_t* type) {
    qd::FieldTypeData data{};
    SendMessageW(header, QDM_GETFIELDTYPEDATA, id, reinterpret_cast<LPARAM>(&data));
    *type = data.field_type;
    const HGLOBAL block = data.data;
    if (block != nullptr) GlobalFree(block);
    return data.type_value;
  }
};

TEST_F(PageNumberRoad, AModalOkSetsTheFieldAndTheSectionNumbering) {
  LRESULT id = 0;
  HWND header = HeaderWithField(&id);
  ASSERT_NE(header, nullptr);
  ASSERT_GT(id, 0);
  Script() = [](HWND dialog) {
    EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kPageNumberFormats)), u"a,b,c, ...");
    SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  };
  // The message answers 1 after Cancel and 2 after OK.
  EXPECT_EQ(SendMessageW(header, QDM_PAGENUMBERFIELDDIALOG, static_cast<WPARAM>(id), 0), 1);
  Script() = [](HWND dialog) {
    // Choosing a start number first makes the typed 5 count even if the dialog opened on continued
    // numbering.
    SendMessageW(GetDlgItem(dialog, qd::kPageNumberStartAt), BM_CLICK, 0, 0);
    SetDlgItemTextW(dialog, qd::kPageNumberStart, u"5");
    SendDlgItemMessageW(dialog, qd::kPageNumberFormats, CB_SETCURSEL, 0, 0);
    SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  };
  EXPECT_EQ(SendMessageW(header, QDM_PAGENUMBERFIELDDIALOG, static_cast<WPARAM>(id), 0), 2);
  uint8_t type = 0;
  EXPECT_EQ(TypeValue(header, static_cast<WPARAM>(id), &type), (3u << 16) | 5);
  EXPECT_EQ(type, 3);
  // The dialog's change is one undo step of the header window.
  ASSERT_NE(SendMessageW(header, QDM_UNDO, 0, 0), 0);
  EXPECT_EQ(TypeValue(header, static_cast<WPARAM>(id), &type), (4u << 16) | 1);
  ASSERT_NE(SendMessageW(header, QDM_REDO, 0, 0), 0);
  EXPECT_EQ(TypeValue(header, static_cast<WPARAM>(id), &type), (3u << 16) | 5);
  // A high word of 1 asks for the hosted dialog, so the answer is its window and not a result
  // code.
  auto dialog = reinterpret_cast<HWND>(SendMessageW(header, QDM_PAGENUMBERFIELDDIALOG, MAKEWPARAM(id, 1), 0));
  ASSERT_TRUE(IsWindow(dialog));
  SendMessageW(GetDlgItem(dialog, qd::kPageNumberShowCount), BM_CLICK, 0, 0);
  SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  EXPECT_FALSE(IsWindow(dialog));
  // Format 3 is kept, but the start number 5 has gone from the low word, since a page count has
  // none.
  EXPECT_EQ(TypeValue(header, static_cast<WPARAM>(id), &type), 3u << 16);
  EXPECT_EQ(type, 9) << "the hosted dialog applied the page count";
}

}  // namespace
}  // namespace dialogtest
