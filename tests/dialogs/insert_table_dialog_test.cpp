// The insert table dialog: the counts it refuses, the header box that follows the rows, the
// fixed width it proposes and checks, what a modal OK leaves in the record, and the table a
// hosted OK inserts itself.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dialog_test_support.h"
#include "dialogs/dialog_units.h"
#include "dialogs/insert_table_dialog.h"
#include "dialogs/open_dialog.h"
#include "dialogs/single_dialog.h"
#include "qd34.h"

namespace dialogtest {
namespace {

// Drives the insert table dialog through scripts and checks the refusals, the record after a modal
// OK and the message a hosted OK sends. Run fills the record's header, opens the dialog and plays
// the script in it; Type, Leave, Choose and Ok are the user's steps inside a script. For hosted
// dialogs InsertionSpy saves the bytes of the sent record in Inserted() and its text in
// InsertedText(), and At reads single fields from them. Both stores are static, so SetUp empties
// them before each test.
std::vector<uint8_t>& Inserted() {
  static std::vector<uint8_t> bytes;
  return bytes;
}
std::u16string& InsertedText() {
  static std::u16string text;
  return text;
}

// Copies the insertion record while the message runs: it lives on the dialog's stack.
void InsertionSpy(HWND, UINT message, WPARAM wparam, LPARAM lparam, void*) {
  // Only the insertion that carries a full record counts; the spy sees other messages too.
  if (message != QDM_INSERTTABLE || wparam != 3 || lparam == 0) return;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lparam);
  Inserted().assign(bytes, bytes + sizeof(QDINSERTTABLEPARAMS));
  const WCHAR* text = nullptr;
  // The text pointer sits at byte 61, an odd offset in a packed record, so it is copied out with
  // memcpy. The string behind it has to be copied now as well.
  std::memcpy(&text, bytes + 61, sizeof(text));
  // "(none)" keeps a record without text apart from one with an empty text, and from no insertion
  // at all, which leaves the string empty.
  InsertedText() = text != nullptr ? text : u"(none)";
}

// Reads a field by its byte offset, aligned or not. It does not check the length, so a test must
// first assert the size of Inserted().
template <typename T>
T At(size_t offset) {
  T value{};
  std::memcpy(&value, Inserted().data() + offset, sizeof(T));
  return value;
}

class InsertTableDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    QdTestResetMessageBoxes();
    Inserted().clear();
    InsertedText().clear();
    record_.unit = qd::kUnitCentimetres;
    // Four columns over 9000 twips make 2250 each, between the smallest width of 500 and the
    // largest of 10000, so the defaults pass the width checks.
    record_.rows = 4;
    record_.columns = 4;
    record_.smallest_width = 500;
    record_.row_flags = 0x5;
    record_.available_width = 9000;
    record_.largest_width = 10000;
  }
  void TearDown() override {
    // The description comes back in global memory that the caller owns.
    if (record_.text != nullptr) GlobalFree(record_.text);
    DialogTest::TearDown();
  }
  LRESULT Run(const std::function<void(HWND)>& script, bool hosted = false) {
    // Captures the script by value, because Script() keeps the function after Run has returned.
    Script() = [script](HWND dialog) {
      script(dialog);
      // Ends a dialog that the script left open, for example after a refused OK; otherwise the
      // modal OpenDialog would not return. After an accepted OK this cancel no longer changes the
      // result.
      if (IsWindow(dialog)) SendMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    LRESULT result = 0;
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::FillDialogHeader(editor_, instance, hosted, 0, &record_.header);
      result = qd::OpenDialog(instance, qd::QDDLG_INSERTTABLE, 0, &record_);
    });
    return result;
  }
  // Setting the text does not make the dialog react as leaving the field does, so a test follows
  // with Leave where it needs that.
  static void Type(HWND dialog, int id, const char16_t* text) {
    SetFocus(GetDlgItem(dialog, id));
    SetDlgItemTextW(dialog, id, text);
  }
  // Sends only the notification; the focus itself stays where it is.
  static void Leave(HWND dialog, int id) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, EN_KILLFOCUS), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static void Choose(HWND dialog, int radio) {
    CheckRadioButton(dialog, qd::kInsertAutoFit, qd::kInsertFixed, radio);
    // CheckRadioButton changes the marks without notifying the dialog, so the click has to be
    // reported by hand.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(radio, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, radio)));
  }
  static bool Ok(HWND dialog) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    // True once the dialog has accepted. A modal dialog that has ended may still be a window but
    // no longer has its record, while a hosted one is destroyed; either sign is enough.
    return qd::DialogRecord<qd::InsertTableDialogRecord>(dialog) == nullptr || !IsWindow(dialog);
  }
  static std::u16string LastMessage() {
    const WCHAR* text = QdTestLastMessageBoxText();
    return text != nullptr ? std::u16string(text) : std::u16string();
  }
  // Reads the width back in twips with the dialog's own field reader; -1 means the field holds no
  // readable measure.
  static int WidthShown(HWND dialog) {
    int width = 0;
    return qd::ReadMeasureField(dialog, qd::kInsertWidth, &width, qd::kUnitCentimetres, 0) == 1 ? width : -1;
  }
  qd::InsertTableDialogRecord record_{};
};

TEST_F(InsertTableDialog, CountsOutsideOneTo65535AreRefusedOnTheirField) {
  struct Case {
    int field;
    // Covers one below the range, one above the largest 16-bit count and text that is no number;
    // the rows get the lower bound.
    const char16_t* text;
  } cases[] = {{qd::kInsertColumns, u"0"}, {qd::kInsertColumns, u"65536"}, {qd::kInsertColumns, u"x"},
               {qd::kInsertRows, u"0"}};
  for (const Case& c : cases) {
    // Without the reset, a case that shows no message would still find the text of the one before.
    QdTestResetMessageBoxes();
    Run([&](HWND dialog) {
      Type(dialog, c.field, c.text);
      EXPECT_FALSE(Ok(dialog)) << c.field;
      EXPECT_EQ(LastMessage(), u"Invalid value.");
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, c.field));
    });
  }
}

TEST_F(InsertTableDialog, TheHeaderBoxFollowsTheRowsWhenTheFieldIsLeft) {
  // 0x8 stands for the header row and 0x1 for rows that may break across pages, as the two checked
  // boxes show.
  record_.row_flags = 0x8 | 0x1;
  Run([&](HWND dialog) {
    EXPECT_EQ(IsDlgButtonChecked(dialog, qd::kInsertHeaderRow), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(dialog, qd::kInsertMayBreak), static_cast<UINT>(BST_CHECKED));
    Type(dialog, qd::kInsertRows, u"1");
    Leave(dialog, qd::kInsertRows);
    EXPECT_EQ(IsDlgButtonChecked(dialog, qd::kInsertHeaderRow), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, qd::kInsertHeaderRow)));
    Type(dialog, qd::kInsertRows, u"3");
    Leave(dialog, qd::kInsertRows);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, qd::kInsertHeaderRow)));
    // Going back to several rows enables the box but does not bring its mark back.
    EXPECT_EQ(IsDlgButtonChecked(dialog, qd::kInsertHeaderRow), static_cast<UINT>(BST_UNCHECKED));
  });
}

TEST_F(InsertTableDialog, AFixedWidthIsProposedFromTheAvailableWidthAndChecked) {
  Run([&](HWND dialog) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, qd::kInsertWidth)));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kInsertWidth)), u"") << "empty while fitted";
    Choose(dialog, qd::kInsertFixed);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, qd::kInsertWidth)));
    // The field shows hundredths of a centimetre, so reading it back is not exact. One hundredth
    // is about 5.7 twips and rounding is off by at most half of that, hence the tolerance of 3.
    EXPECT_NEAR(WidthShown(dialog), 2250, 3) << "9000 twips over 4 columns";
    Type(dialog, qd::kInsertColumns, u"6");
    Leave(dialog, qd::kInsertColumns);
    // 9000 / 6 = 1500: leaving the columns field renews the proposal.
    EXPECT_NEAR(WidthShown(dialog), 1500, 3);
    Type(dialog, qd::kInsertWidth, u"0.5");
    EXPECT_FALSE(Ok(dialog));
    // rfind with position 0 tests whether the text starts with these words.
    EXPECT_EQ(LastMessage().rfind(u"The minimum column width is", 0), 0u);
    EXPECT_NE(LastMessage().find(u"0.88 cm"), std::u16string::npos) << "500 twips in the unit";
    // 5 cm are about 2835 twips. One such column stays below 10000, but six come to about 17010.
    Type(dialog, qd::kInsertWidth, u"5");
    EXPECT_FALSE(Ok(dialog));
    EXPECT_EQ(LastMessage().rfind(u"The maximum column width is", 0), 0u);
    Choose(dialog, qd::kInsertAutoFit);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, qd::kInsertWidth)));
    EXPECT_EQ(TextOf(GetDlgItem(dialog, qd::kInsertWidth)), u"");
  });
}

TEST_F(InsertTableDialog, ModalOkEndsWithOneAndLeavesTheChoiceInTheRecord) {
  const LRESULT result = Run([&](HWND dialog) {
    Type(dialog, qd::kInsertColumns, u"3");
    Type(dialog, qd::kInsertRows, u"2");
    // Chosen after the columns were typed, so the proposal is 9000 / 3 = 3000 twips.
    Choose(dialog, qd::kInsertFixed);
    CheckDlgButton(dialog, qd::kInsertHeaderRow, BST_CHECKED);
    CheckDlgButton(dialog, qd::kInsertMayBreak, BST_UNCHECKED);
    SetDlgItemTextW(dialog, qd::kInsertDescription, u"Sales");
    EXPECT_TRUE(Ok(dialog));
  });
  EXPECT_EQ(result, qd::kDialogConfirmed);
  EXPECT_EQ(Held(record_.columns), 3);
  EXPECT_EQ(Held(record_.rows), 2);
  EXPECT_NEAR(Held(record_.fixed_width), 3000, 3);
  // 0x8 comes from the checked header box; the unchecked break box gives 0x2 in place of 0x1.
  EXPECT_EQ(Held(record_.row_flags), 0x8 | 0x2);
  ASSERT_NE(Held(record_.text), nullptr);
  EXPECT_EQ(std::u16string(Held(record_.text)), u"Sales");
}

TEST_F(InsertTableDialog, HostedAutoFitInsertsTheTableWithTheSharedOutWidth) {
  record_.row_flags = 0x1 | 0x8;
  HWND dialog = nullptr;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    qd::FillDialogHeader(editor_, instance, true, 0, &record_.header);
    dialog = reinterpret_cast<HWND>(qd::OpenDialog(instance, qd::QDDLG_INSERTTABLE, 0, &record_));
  });
  ASSERT_TRUE(IsWindow(dialog));
  SetDlgItemTextW(dialog, qd::kInsertDescription, u"Sales");
  // The spy is set only around OK, so what it records comes from that click.
  QdTestSetMessageSpy(InsertionSpy, nullptr);
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  QdTestSetMessageSpy(nullptr, nullptr);
  EXPECT_FALSE(IsWindow(dialog));
  ASSERT_EQ(Inserted().size(), sizeof(QDINSERTTABLEPARAMS));
  EXPECT_EQ(At<uint16_t>(0), 3405);
  EXPECT_EQ(At<int32_t>(2), -1);
  EXPECT_EQ(At<uint16_t>(6), 4);
  EXPECT_EQ(At<uint16_t>(8), 4);
  // The insertion carries 2250 twips per column although the dialog fits automatically and the
  // record holds no fixed width.
  EXPECT_EQ(At<int32_t>(14), 9000 / 4);
  EXPECT_EQ(At<int16_t>(29), 36);
  EXPECT_EQ(At<int16_t>(33), 36);
  EXPECT_EQ(At<uint32_t>(37), 0x50000000u);
  EXPECT_EQ(At<uint8_t>(42), 0x1 | 0x8);
  EXPECT_EQ(InsertedText(), u"Sales");
  uint32_t size = 0;
  EXPECT_NE(Send(QDM_GETTABLESIZE, 0x8000, reinterpret_cast<LPARAM>(&size)), 0) << "the editor inserted it";
}

TEST_F(InsertTableDialog, HostedCancelSendsNothing) {
  HWND dialog = nullptr;
  WithInstance(editor_, [&](qd::CEditorInstance* instance) {
    qd::FillDialogHeader(editor_, instance, true, 0, &record_.header);
    dialog = reinterpret_cast<HWND>(qd::OpenDialog(instance, qd::QDDLG_INSERTTABLE, 0, &record_));
  });
  ASSERT_TRUE(IsWindow(dialog));
  StartSpy();
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  StopSpy();
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_EQ(CountSeen(QDM_INSERTTABLE), 0);
}

TEST_F(InsertTableDialog, TheEditorAsksForTheSizeWhenTheInsertionGivesNone) {
  int rows = 0, columns = 0;
  Script() = [&](HWND dialog) {
    BOOL read = FALSE;
    // Reads the proposed counts before changing them; they are checked after the call has
    // returned.
    columns = static_cast<int>(GetDlgItemInt(dialog, qd::kInsertColumns, &read, FALSE));
    rows = static_cast<int>(GetDlgItemInt(dialog, qd::kInsertRows, &read, FALSE));
    Type(dialog, qd::kInsertColumns, u"2");
    Ok(dialog);
  };
  const LRESULT answer = Send(QDM_INSERTTABLEDIALOG, 0, 0);
  EXPECT_EQ(columns, 5);
  EXPECT_EQ(rows, 4);
  EXPECT_GE(answer, 0x8000) << "the new table's handle";
  uint32_t size = 0;
  ASSERT_NE(Send(QDM_GETTABLESIZE, static_cast<WPARAM>(answer), reinterpret_cast<LPARAM>(&size)), 0);
  // The size packs the rows in the low word and the columns in the high word: 4 rows and 2 columns
  // make 0x00020004.
  EXPECT_EQ(size & 0xFFFF, 4u);
  EXPECT_EQ(size >> 16, 2u);
  // The script refers to local variables and has done its work. Without one the next dialog ends
  // as cancelled, which a later check relies on.
  Script() = nullptr;
  const LRESULT length = Send(QDM_GETDOCUMENTLENGTH, 0, 0);
  EXPECT_EQ(Send(QDM_UNDO, 0, 0), 1);
  EXPECT_LT(Send(QDM_GETDOCUMENTLENGTH, 0, 0), length) << "undo takes the table out";
  EXPECT_EQ(Send(QDM_REDO, 0, 0), 1);
  EXPECT_EQ(Send(QDM_GETDOCUMENTLENGTH, 0, 0), length) << "redo inserts the same table";
  EXPECT_EQ(Send(QDM_INSERTTABLEDIALOG, 0, 0), 0) << "cancelled: nothing inserted";
  EXPECT_EQ(Send(QDM_INSERTTABLE, 0, 0), 0) << "without a record no dialog opens";
}

}  // namespace
}  // namespace dialogtest
