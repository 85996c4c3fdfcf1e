/*
 * Runs the insert table dialog on a record whose address travels as the creation parameter. The
 * start step fills the controls from the record, the command step keeps the width field and the
 * header box in line with the counts, and OK checks every field before it writes any result back.
 * A modal run ends with EndDialog and leaves the results in the caller's record. A hosted run
 * works on a heap copy, sends the insertion to the owner while that copy still exists, and frees
 * the copy and its text in WM_DESTROY.
 */
#include "dialogs/insert_table_dialog.h"

#include <cstring>
#include <string>

#include "core/localized_strings.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/single_dialog.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "tables/cell_format.h"
#include "tables/cell_attribute_block.h"

namespace qd {
namespace {

constexpr UINT kTemplate = 24;
constexpr UINT kHostTextBase = 3600;
const int kHostTextIds[] = {240, 81, 82, 241, kInsertAutoFit, kInsertFixed, 242, kInsertHeaderRow, kInsertMayBreak,
                            IDOK, IDCANCEL, 83};
constexpr UINT kInvalidValue = 19, kBelowMinimum = 192, kAboveMaximum = 193;
// Limits the arrows only: a typed count is accepted up to 65535, the range of the record's 16-bit
// fields.
constexpr int kCountMaximum = 32767;
constexpr int kTextLimit = 255;
constexpr int16_t kCellMargin = 36;
constexpr uint32_t kBeneathText = kColorShowThrough;
constexpr WPARAM kInsertWithDescription = 3;

InsertTableDialogRecord* RecordOf(HWND dialog) { return DialogRecord<InsertTableDialogRecord>(dialog); }

// The number in the field, or -1 when it holds none.
long FieldNumber(HWND dialog, int field) {
  BOOL read = FALSE;
  const UINT value = GetDlgItemInt(dialog, field, &read, FALSE);
  const std::u16string text = DialogItemText(dialog, field, 16);
  // Ten characters hold the largest 32-bit number, 4294967295. A longer text such as 00000000012
  // counts as no number even though it converts.
  if (read == FALSE || text.size() > 10) return -1;
  return static_cast<long>(value);
}

// The width field for c columns: the available width shared out, within the smallest
// column width and the largest total width shared out.
void PlaceWidth(HWND dialog, const InsertTableDialogRecord* r, long columns, bool show) {
  if (columns <= 0) return;
  const auto c = static_cast<int32_t>(columns);
  // The divisions drop the remainder: 10000 twips available for 3 columns start the field at 3333,
  // so the columns together never exceed the available width.
  InitMeasureSpin(dialog, kInsertWidthUpDown, kInsertWidth, r->available_width / c, r->smallest_width,
                  r->largest_width / c, r->unit, show ? 0 : kShowEmpty);
  if (!show) SetDlgItemTextW(dialog, kInsertWidth, u"");
}

void Start(HWND dialog, InsertTableDialogRecord* r) {
  StartSingleDialog(dialog, &r->header, kHostTextIds, static_cast<int>(std::size(kHostTextIds)), kHostTextBase);
  WCHAR text[64] = {};
  const UINT unit_name = r->unit == kUnitMillimetres ? 8 : r->unit == kUnitInches ? 25 : 219;
  (void)LoadLocalizedString(unit_name, text, 64, static_cast<uint16_t>(r->header.language), r->header.string_module);
  SetDlgItemTextW(dialog, kInsertUnitLabel, text);
  for (int updown : {kInsertColumnsUpDown, kInsertRowsUpDown}) {
    SendDlgItemMessageW(dialog, updown, UDM_SETRANGE32, 1, kCountMaximum);
  }
  SetDlgItemInt(dialog, kInsertColumns, r->columns, FALSE);
  SetDlgItemInt(dialog, kInsertRows, r->rows, FALSE);
  // The dialog opens in the fitted mode whatever fixed_width holds; the width field stays empty
  // and disabled until the fixed option is clicked.
  CheckRadioButton(dialog, kInsertAutoFit, kInsertFixed, kInsertAutoFit);
  PlaceWidth(dialog, r, r->columns, false);
  EnableDialogItem(dialog, kInsertWidth, false);
  // Only the positive bits are read here: flags of 0x9 check both boxes, flags of 0x6 check
  // neither.
  CheckDlgButton(dialog, kInsertHeaderRow, (r->row_flags & 0x8) != 0 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kInsertMayBreak, (r->row_flags & 0x1) != 0 ? BST_CHECKED : BST_UNCHECKED);
  SendDlgItemMessageW(dialog, kInsertDescription, EM_LIMITTEXT, kTextLimit, 0);
}

// A header row needs a second row below it. With 0 or 1 rows the box is unchecked and disabled;
// going back to 2 enables it again but does not restore the check. An unreadable number leaves the
// box as it was.
void RowsLeft(HWND dialog) {
  const long rows = FieldNumber(dialog, kInsertRows);
  if (rows < 0) return;
  if (rows < 2) CheckDlgButton(dialog, kInsertHeaderRow, BST_UNCHECKED);
  EnableDialogItem(dialog, kInsertHeaderRow, rows >= 2);
}

// Copies the terminator too, so "abc" takes 8 bytes. The block is GMEM_FIXED, which makes the
// pointer its own handle and lets GlobalFree take it directly. A failed allocation gives null, and
// the dialog then goes on without the text.
WCHAR* CopyText(const std::u16string& text) {
  auto* copy = static_cast<WCHAR*>(GlobalAlloc(GMEM_FIXED, sizeof(WCHAR) * (text.size() + 1)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text.c_str(), sizeof(WCHAR) * (text.size() + 1));
  return copy;
}

// The hosted insertion: the table at the caret with the dialog's values.
void SendInsertion(const InsertTableDialogRecord* r) {
  QDINSERTTABLEPARAMS params{};
  params.tag = kCellAttrBlockVersion;
  params.position = -1;
  params.rows = r->rows;
  params.columns = r->columns;
  CellDescription description{};
  // In the fitted mode fixed_width is 0 and each column gets an equal share: 9000 twips over 4
  // columns give 2250.
  const int32_t shared = r->columns != 0 ? r->available_width / static_cast<int32_t>(r->columns) : 0;
  description.width = r->fixed_width != 0 ? r->fixed_width : shared;
  description.format.margins[kLeft] = kCellMargin;
  description.format.margins[kRight] = kCellMargin;
  description.format.background = kBeneathText;
  description.format.row_options = r->row_flags;
  // The parameters carry the description as raw bytes, so the two sizes must agree for the copy
  // below.
  static_assert(sizeof(description) == sizeof(params.cell_description));
  std::memcpy(params.cell_description, &description, sizeof(description));
  // Only lent to the owner: the record keeps the text and frees it in WM_DESTROY, after this
  // synchronous send has returned.
  params.name = r->text;
  SendMessageW(r->header.owner, QDM_INSERTTABLE, kInsertWithDescription, reinterpret_cast<LPARAM>(&params));
}

void End(HWND dialog, InsertTableDialogRecord* r, bool ok) {
  if (r->header.hosted == 0) {
    // The record is the caller's, so it is detached before the dialog goes down.
    SetWindowLongPtrW(dialog, DWLP_USER, 0);
    EndDialog(dialog, ok ? 1 : 0);
    return;
  }
  // The insertion must come before DestroyWindow, whose WM_DESTROY frees the record it reads.
  if (ok && IsWindow(r->header.owner)) SendInsertion(r);
  // The owner may have destroyed the dialog while handling the insertion. The record is gone then,
  // and nothing may touch it after this point.
  if (IsWindow(dialog)) DestroyWindow(dialog);
}

// Nothing is stored until every check has passed, so a refused value leaves the record as it was
// and the dialog open.
void Confirm(HWND dialog, InsertTableDialogRecord* r) {
  const long columns = FieldNumber(dialog, kInsertColumns);
  // An unreadable field arrives as -1 and fails the lower bound; the upper bound keeps the cast to
  // uint16_t from losing bits.
  if (columns < 1 || columns > 65535) {
    ShowDialogMessageById(dialog, kInvalidValue, kInsertColumns, r, false);
    return;
  }
  const long rows = FieldNumber(dialog, kInsertRows);
  if (rows < 1 || rows > 65535) {
    ShowDialogMessageById(dialog, kInvalidValue, kInsertRows, r, false);
    return;
  }
  // Stays 0 unless the fixed option is on, and 0 is how the record says that the columns are
  // fitted.
  int32_t width = 0;
  if (IsChecked(dialog, kInsertFixed)) {
    int value = 0;
    if (ReadMeasureField(dialog, kInsertWidth, &value, r->unit, 0) != 1) {
      ShowDialogMessageById(dialog, kInvalidValue, kInsertWidth, r, false);
      return;
    }
    // The column count is at least 1 here. A largest total of 20000 twips over 7 columns allows
    // 2857 for each.
    const int32_t largest = r->largest_width / static_cast<int32_t>(columns);
    if (value < r->smallest_width) {
      ShowDialogMessageWithMeasure(dialog, kBelowMinimum, kInsertWidth, r, r->smallest_width, r->unit, false);
      return;
    }
    if (value > largest) {
      ShowDialogMessageWithMeasure(dialog, kAboveMaximum, kInsertWidth, r, largest, r->unit, false);
      return;
    }
    width = value;
  }
  r->columns = static_cast<uint16_t>(columns);
  r->rows = static_cast<uint16_t>(rows);
  r->fixed_width = width;
  // Each option sets one bit of a pair, never both: both boxes checked give 0x9, both unchecked
  // give 0x6.
  r->row_flags = static_cast<uint8_t>((IsChecked(dialog, kInsertMayBreak) ? 0x1 : 0x2) |
                                      (IsChecked(dialog, kInsertHeaderRow) ? 0x8 : 0x4));
  const std::u16string text = DialogItemText(dialog, kInsertDescription, kTextLimit);
  // An empty field leaves the pointer alone, which in a hosted copy is still null.
  if (!text.empty()) r->text = CopyText(text);
  End(dialog, r, true);
}

bool Command(HWND dialog, InsertTableDialogRecord* r, int id, UINT code) {
  switch (id) {
    case kInsertColumns:
      // Leaving the column count while the width is fixed shares the available width out again,
      // which replaces a width typed earlier.
      if (code == EN_KILLFOCUS && IsChecked(dialog, kInsertFixed)) {
        const long columns = FieldNumber(dialog, kInsertColumns);
        if (columns > 0) PlaceWidth(dialog, r, columns, true);
      }
      return true;
    case kInsertRows:
      if (code == EN_KILLFOCUS) RowsLeft(dialog);
      return true;
    case kInsertAutoFit:
      if (code != BN_CLICKED) return false;
      EnableDialogItem(dialog, kInsertWidth, false);
      SetDlgItemTextW(dialog, kInsertWidth, u"");
      return true;
    case kInsertFixed: {
      if (code != BN_CLICKED) return false;
      const long columns = FieldNumber(dialog, kInsertColumns);
      if (columns > 0) {
        EnableDialogItem(dialog, kInsertWidth, true);
        PlaceWidth(dialog, r, columns, true);
      }
      return true;
    }
    case IDOK:
      Confirm(dialog, r);
      return true;
    case IDCANCEL:
      End(dialog, r, false);
      return true;
    default:
      return false;
  }
}

}  // namespace

INT_PTR CALLBACK TableInsertDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  // Read once before the switch, because WM_DESTROY still needs the record after it has cleared
  // the user slot.
  InsertTableDialogRecord* record = RecordOf(dialog);
  INT_PTR answer = FALSE;
  if (AnswerCommonDialogMessage(dialog, message, wparam, lparam, record != nullptr ? &record->header : nullptr,
                                &answer)) {
    return answer;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (lparam != 0) Start(dialog, reinterpret_cast<InsertTableDialogRecord*>(lparam));
      return TRUE;
    case WM_DRAWITEM:  // the third title; the common answer draws 240 and 241
      return record != nullptr &&
                     DrawDialogTitle(dialog, lparam, 242, 242, static_cast<UINT>(record->header.resolution))
                 ? TRUE
                 : FALSE;
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      // Only the width arrows are stepped by hand, in the record's unit; the arrows of the two
      // counts keep the control's own stepping.
      if (record == nullptr || change == nullptr || change->hdr.code != UDN_DELTAPOS ||
          change->hdr.idFrom != kInsertWidthUpDown) {
        return FALSE;
      }
      StepMeasureSpin(dialog, kInsertWidthUpDown, change, record->unit, 0);
      return TRUE;
    }
    case WM_COMMAND:
      if (record == nullptr) return FALSE;
      return Command(dialog, record, LOWORD(wparam), HIWORD(wparam)) ? TRUE : FALSE;
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(dialog, WM_DESTROY, 0, 0, 0);
      SetWindowLongPtrW(dialog, DWLP_USER, 0);
      // A modal record and its text stay with the caller; only the hosted copy is freed, its text
      // first because the pointer lies inside it.
      if (record != nullptr && record->header.hosted != 0) {
        if (record->text != nullptr) GlobalFree(record->text);
        GlobalFree(GlobalHandle(record));
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// The result has two meanings: a modal run returns a confirmed or cancelled code, a hosted one the
// new window's handle, or 0 when the allocation or the creation failed.
LRESULT OpenInsertTableDialog(InsertTableDialogRecord* values) {
  const DialogHeader& header = values->header;
  if (header.hosted == 0) {
    const INT_PTR ended = RunModalDialog(TableInsertDlg, kTemplate, header.language, header.string_module,
                                         header.owner, values);
    return ended == 1 ? kDialogConfirmed : kDialogCancelled;
  }
  HGLOBAL block = GlobalAlloc(GMEM_FIXED, sizeof(InsertTableDialogRecord));
  if (block == nullptr) return 0;
  std::memcpy(block, values, sizeof(InsertTableDialogRecord));
  static_cast<InsertTableDialogRecord*>(block)->text = nullptr;  // the dialog frees only what it made
  HWND dialog = CreateHostedDialog(TableInsertDlg, kTemplate, header.language, header.string_module, header.owner,
                                   static_cast<UINT>(header.resolution), block);
  if (dialog == nullptr) GlobalFree(block);
  return reinterpret_cast<LRESULT>(dialog);
}

}  // namespace qd
