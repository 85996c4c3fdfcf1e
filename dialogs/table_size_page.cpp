// Page 2 of the table properties dialog: the cell height ("Auto" or at least a height), the
// vertical alignment and the two row options, each left as it is where the cells differ.
#include <string>

#include "core/localized_strings.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/dialog_units.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/single_dialog.h"
#include "dialogs/table_attributes_dialog.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

// Shows the row settings of the selected cells on a dialog page and writes the edited ones back to
// the cell block. TblAttrTab2Dlg looks up the page's data for each message, lets the common
// handler answer first, then fills the controls through Start on WM_INITDIALOG and saves through
// Store on IDOK. Start and Store share the values in the page data: Store edits a copy and puts it
// back only after the cells are written. "Mixed" travels through each control as its own state: an
// empty height, no list selection or an indeterminate check box.
constexpr UINT kHostTextBase = 2600;
const int kHostTextIds[] = {240, kTableAutoHeight, kTableAtLeast, 241, 81, 242, kTableMayBreak, kTableHeaderRow};
constexpr int kFirstTitle = 240, kLastTitle = 242;
constexpr int kUnitLabel = 71;
constexpr UINT kFirstAlignmentName = 65;
constexpr UINT kHeightInvalid = 81;
constexpr int kEmptyHeightPosition = 240;
// Limits the spin control only; Store has its own bound of 32767 for the height it reads.
constexpr int kHeightMaximum = 10000;

struct Page {
  TableAttributesPageData* data;
  int unit;
  const DialogHeader* header;
  bool hosted;
};

// Fills the view used for one message. On false, out is left untouched, so callers must test the
// result before they use its pointers.
bool PageOf(HWND page, Page* out) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  TableAttributesPageData* data = TablePageData(page);
  if (d == nullptr || data == nullptr) return false;
  out->data = data;
  out->unit = d->unit;
  out->header = &d->header;
  out->hosted = d->header.hosted != 0;
  return true;
}

// Anything that is neither on nor off shows as indeterminate. OptionOf is the inverse, so a mixed
// option the user does not touch comes back from Store as kOptionMixed.
UINT CheckState(uint32_t option) {
  return option == kOptionOn ? BST_CHECKED : option == kOptionOff ? BST_UNCHECKED : BST_INDETERMINATE;
}

uint32_t OptionOf(UINT state) {
  return state == BST_CHECKED ? kOptionOn : state == BST_UNCHECKED ? kOptionOff : kOptionMixed;
}

void Start(HWND page, const Page& p) {
  const CellGridValues& v = p.data->values;
  // With this language value the string_module field holds a callback rather than a module, hence
  // the cast.
  if (p.header->language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(p.header->string_module), page, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, false);
  }
  WCHAR text[64] = {};
  const UINT unit_name = p.unit == kUnitMillimetres ? 8 : p.unit == kUnitInches ? 25 : 219;
  (void)LoadLocalizedString(unit_name, text, 64, static_cast<uint16_t>(p.header->language), p.header->string_module);
  SetDlgItemTextW(page, kUnitLabel, text);
  // The height has three cases: 0 is automatic, above 0 is a minimum height, and below 0 is mixed.
  // Mixed selects "at least" with an empty, enabled field, because it is neither automatic nor
  // shown.
  const bool automatic = v.height == 0;
  CheckRadioButton(page, kTableAutoHeight, kTableAtLeast, automatic ? kTableAutoHeight : kTableAtLeast);
  const bool shown = v.height > 0;
  InitMeasureSpin(page, kTableHeightUpDown, kTableHeight, shown ? v.height : kEmptyHeightPosition, 0, kHeightMaximum,
                  p.unit, shown ? 0 : kShowEmpty);
  EnableDialogItem(page, kTableHeight, !automatic);
  HWND box = GetDlgItem(page, kTableAlignment);
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  for (UINT i = 0; i < 3; ++i) {
    (void)LoadLocalizedString(kFirstAlignmentName + i, text, 64, static_cast<uint16_t>(p.header->language),
                              p.header->string_module);
    SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
  }
  // An alignment above 2 selects nothing (-1), which Store recognises as "leave it alone".
  SendMessageW(box, CB_SETCURSEL, v.alignment <= 2 ? static_cast<WPARAM>(v.alignment) : static_cast<WPARAM>(-1), 0);
  CheckDlgButton(page, kTableMayBreak, CheckState(v.may_break));
  CheckDlgButton(page, kTableHeaderRow, CheckState(v.header_row));
}

bool Store(HWND page, const Page& p) {
  // Working on a copy means that a refused height or a failed lock leaves the page's values as
  // they were.
  CellGridValues edited = p.data->values;
  if (IsChecked(page, kTableAutoHeight)) {
    edited.height = 0;
  } else {
    int height = 0;
    // Above 32767 the 16-bit cell height would wrap: refused like a text that is no number.
    if (ReadMeasureField(page, kTableHeight, &height, p.unit, kAllowEmpty) == 0 || height > 0x7FFF) {
      ShowDialogMessageById(page, kHeightInvalid, kTableHeight, p.header, p.hosted);
      return false;
    }
    // A negative reading stands for differing heights. The bound above also protects this meaning:
    // 40000 cast to 16 bits would give -25536, which Start would then show as mixed.
    edited.height = height < 0 ? kMixedMeasure : static_cast<int16_t>(height);
  }
  const auto alignment = SendDlgItemMessageW(page, kTableAlignment, CB_GETCURSEL, 0, 0);
  // CB_GETCURSEL gives -1 with no selection, so the alignment copied from the page's values
  // survives.
  if (alignment >= 0 && alignment <= 2) edited.alignment = static_cast<uint8_t>(alignment);
  edited.may_break = OptionOf(IsDlgButtonChecked(page, kTableMayBreak));
  edited.header_row = OptionOf(IsDlgButtonChecked(page, kTableHeaderRow));
  CellFormat* cells = LockBlockCells(p.data->record.block);
  // The lock failed: returning false makes the IDOK branch report a refusal, without a message
  // box.
  if (cells == nullptr) return false;
  WriteCellGridSizes(edited, cells);
  GlobalUnlock(p.data->record.block);
  // Updated only after the write, so the page's values match what went into the cells and a later
  // Store starts from them.
  p.data->values = edited;
  return true;
}

}  // namespace

INT_PTR CALLBACK TblAttrTab2Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  Page p{};
  const bool has = PageOf(page, &p);
  INT_PTR answer = FALSE;
  // Runs even without page data; the resolution is then passed as 0 and p must not be read.
  if (AnswerCommonPageMessage(page, message, wparam, lparam, has, has ? static_cast<UINT>(p.header->resolution) : 0,
                              &answer)) {
    return answer;
  }
  switch (message) {
    case WM_INITDIALOG:
      if (has) Start(page, p);
      return TRUE;
    case WM_DRAWITEM:
      return has && DrawDialogTitle(page, lparam, kFirstTitle, kLastTitle, static_cast<UINT>(p.header->resolution))
                 ? TRUE
                 : FALSE;
    case WM_NOTIFY: {
      auto* change = reinterpret_cast<NMUPDOWN*>(lparam);
      if (!has || change == nullptr || change->hdr.code != UDN_DELTAPOS || change->hdr.idFrom != kTableHeightUpDown) {
        return FALSE;
      }
      StepMeasureSpin(page, kTableHeightUpDown, change, p.unit, 0);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!has) return FALSE;
      // A hosted page reports the command to its parent before acting on it, so the parent hears
      // of it even when Store then refuses.
      if (p.hosted && GetParent(page) != nullptr) SendMessageW(GetParent(page), kPageCommandReport, wparam, lparam);
      const int id = LOWORD(wparam);
      if (id == IDOK) {
        // The sender of IDOK reads the answer from DWLP_MSGRESULT: 0 accepts, 1 refuses. TRUE must
        // be returned, or the dialog manager would not pass that value on.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, Store(page, p) ? 0 : 1);
        return TRUE;
      }
      if ((id == kTableAutoHeight || id == kTableAtLeast) && HIWORD(wparam) == BN_CLICKED) {
        // Keeps the height field in step with the radios after a click; Start sets the same state
        // itself for the first display.
        EnableDialogItem(page, kTableHeight, id == kTableAtLeast);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace qd
