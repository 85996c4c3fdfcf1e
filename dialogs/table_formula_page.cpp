// Page 3 of the table properties dialog: a single cell's formula, with the formula module's
// functions and the A1 / R1C1 switch, and the value type and number format of any
// selection. The module checks what OK stores; without it a formula or number format is
// refused and the lists stay empty.
#include <string>

#include "core/localized_strings.h"
#include "dialogs/dialog_helpers.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"
#include "dialogs/single_dialog.h"
#include "dialogs/table_attributes_dialog.h"
#include "qdwin/kernel.h"
#include "qdwin/oleauto.h"
#include "tables/formula_module_calls.h"

namespace qd {
namespace {

// Start fills the controls from the dialog's copy of the settings, the Add and reference buttons
// rewrite the formula text in place, and Store checks the text and puts it back into the copy when
// the host sends IDOK. A Page is rebuilt for each message and points at the shared data. Calls
// into the formula module share one handle and one loaded flag there, so a module loaded by one
// call serves the next.
constexpr UINT kHostTextBase = 4400;
const int kHostTextIds[] = {240, 81, 82, kFormulaAdd, 83, kFormulaReferenceA1, kFormulaReferenceR1C1, 241, 84, 85};
constexpr int kFirstTitle = 240, kLastTitle = 241;
constexpr UINT kTextTypeName = 211;  // 212 "Number" follows
constexpr UINT kDifferentText = 213;
constexpr UINT kSyntaxMessage = 215, kReferenceMessage = 216, kParameterMessage = 217, kNumberFormatMessage = 218;
constexpr int kDroppedEntries = 10;

struct Page {
  TableAttributesPageData* data;
  const DialogHeader* header;
  bool hosted;
};

bool PageOf(HWND page, Page* out) {
  TabbedDialogDescriptor* d = DescriptorOfPage(page);
  TableAttributesPageData* data = TablePageData(page);
  if (d == nullptr || data == nullptr) return false;
  out->data = data;
  out->header = &d->header;
  out->hosted = d->header.hosted != 0;
  return true;
}

std::u16string Text(const Page& p, UINT id) {
  WCHAR text[128] = {};
  (void)LoadLocalizedString(id, text, 128, static_cast<uint16_t>(p.header->language), p.header->string_module);
  return text;
}

bool SingleCell(const Page& p) { return p.data->values.rows <= 1 && p.data->values.columns <= 1; }

// Folds ASCII letters by hand, so the match does not depend on the locale: sumif passes, while SU
// is too short.
bool StartsWithSum(const std::u16string& name) {
  if (name.size() < 3) return false;
  const char16_t* sum = u"SUM";
  for (int i = 0; i < 3; ++i) {
    char16_t c = name[static_cast<size_t>(i)];
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    if (c != sum[i]) return false;
  }
  return true;
}

// Replaces the formula or the number format of the packed record by a copy of the text
// (null text: none), freeing the old string only when the dialog owns it.
void ReplaceString(CellAttrRecord* s, bool formula, bool* owned, const WCHAR* text) {
  // The old string is freed before the new text is copied, so text must not point into it. If the
  // allocation fails, the field is null and still counts as owned.
  WCHAR* old = formula ? s->formula : s->number_format;
  if (*owned && old != nullptr) SysFreeString(old);
  WCHAR* made = text != nullptr ? SysAllocString(text) : nullptr;
  if (formula) s->formula = made;
  else s->number_format = made;
  *owned = true;
}

// Takes over the list: it is freed once the combo has been filled from it.
void FillFromModule(HWND page, int combo, HGLOBAL list) {
  FillComboFromList(page, combo, list);
  if (list != nullptr) GlobalFree(list);
}

void Start(HWND page, const Page& p) {
  TableAttributesPageData& data = *p.data;
  const CellAttrRecord& s = data.record.settings;
  // With kHostTextLanguage the string_module field carries a text callback instead of a module,
  // which is why it is cast here.
  if (p.header->language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(p.header->string_module), page, kHostTextIds,
                           static_cast<int>(std::size(kHostTextIds)), kHostTextBase, false);
  }
  HMODULE* slot = &data.record.formula_module;
  FillFromModule(page, kFormulaFunctions, FormulaFunctionsIn(slot, &data.module_loaded));
  const auto count = static_cast<int>(SendDlgItemMessageW(page, kFormulaFunctions, CB_GETCOUNT, 0, 0));
  // Preselects the first function whose name begins with SUM: with AVERAGE, COUNT, SUM and SUMIF
  // in the list, that is index 2.
  for (int i = 0; i < count; ++i) {
    std::u16string name;
    if (ComboEntryText(GetDlgItem(page, kFormulaFunctions), i, &name) && StartsWithSum(name)) {
      SendDlgItemMessageW(page, kFormulaFunctions, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
      break;
    }
  }
  SendDlgItemMessageW(page, kFormulaFunctions, CB_SETMINVISIBLE, kDroppedEntries, 0);
  SendDlgItemMessageW(page, kFormulaText, EM_LIMITTEXT, kFormulaLimit, 0);
  if (s.formula != nullptr) SetDlgItemTextW(page, kFormulaText, s.formula);
  // For several cells the formula is still shown but cannot be edited, and Store skips it by the
  // same test.
  if (!SingleCell(p)) {
    for (int id : {kFormulaFunctions, kFormulaText, kFormulaAdd, kFormulaReferenceA1, kFormulaReferenceR1C1}) {
      EnableDialogItem(page, id, false);
    }
  }
  // Any value but 1 counts as R1C1. The flag must agree with the checked button, because
  // ReferenceClicked decides by it whether to convert.
  data.r1c1_shown = s.a1_notation != 1;
  CheckRadioButton(page, kFormulaReferenceA1, kFormulaReferenceR1C1,
                   data.r1c1_shown ? kFormulaReferenceR1C1 : kFormulaReferenceA1);
  HWND types = GetDlgItem(page, kFormulaValueType);
  SendMessageW(types, CB_RESETCONTENT, 0, 0);
  // The list positions are the stored value types, 0 for text and 1 for number, so these entries
  // must keep their order.
  for (UINT i = 0; i < 2; ++i) {
    const std::u16string name = Text(p, kTextTypeName + i);
    SendMessageW(types, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
  }
  if (s.value_type != 255) SendMessageW(types, CB_SETCURSEL, s.value_type, 0);
  FillFromModule(page, kFormulaNumberFormat, NumberFormatsIn(slot, &data.module_loaded));
  SendDlgItemMessageW(page, kFormulaNumberFormat, CB_SETMINVISIBLE, kDroppedEntries, 0);
  SendDlgItemMessageW(page, kFormulaNumberFormat, CB_LIMITTEXT, kFormulaLimit, 0);
  // An empty string stands for differing formats and is shown as the text 213, which Store
  // recognises again by comparing.
  if (s.number_format != nullptr) {
    const std::u16string shown = *s.number_format == 0 ? Text(p, kDifferentText) : std::u16string(s.number_format);
    SetDlgItemTextW(page, kFormulaNumberFormat, shown.c_str());
  }
}

// Appends at the end of the text wherever the caret is, then puts the caret at the new end. The
// limit is enforced here because EM_LIMITTEXT does not restrict text set by the program: 197
// characters plus SUM() make 202 and are cut to 199.
void AddFunction(HWND page) {
  HWND box = GetDlgItem(page, kFormulaFunctions);
  const auto chosen = static_cast<int>(SendMessageW(box, CB_GETCURSEL, 0, 0));
  std::u16string name;
  if (chosen < 0 || !ComboEntryText(box, chosen, &name)) return;
  std::u16string text = DialogItemText(page, kFormulaText, kFormulaLimit) + name + u"()";
  if (text.size() > static_cast<size_t>(kFormulaLimit)) text.resize(static_cast<size_t>(kFormulaLimit));
  SetDlgItemTextW(page, kFormulaText, text.c_str());
  const auto end = static_cast<LPARAM>(text.size());
  SendDlgItemMessageW(page, kFormulaText, EM_SETSEL, static_cast<WPARAM>(end), end);
  SetFocus(GetDlgItem(page, kFormulaText));
}

void ReferenceClicked(HWND page, const Page& p, bool r1c1) {
  TableAttributesPageData& data = *p.data;
  // A click on the style already shown must not convert the text a second time.
  if (r1c1 == data.r1c1_shown) return;
  const std::u16string text = DialogItemText(page, kFormulaText, kFormulaLimit);
  if (text.empty()) {
    data.r1c1_shown = r1c1;
    return;
  }
  const CellAttrRecord& s = data.record.settings;
  WCHAR* converted = nullptr;
  // Relative references read differently from cell to cell, so the conversion needs the cell's
  // number and the column count.
  const uint32_t status =
      ConvertFormulaIn(&data.record.formula_module, &data.module_loaded, text.c_str(),
                       static_cast<uint32_t>(s.cell_number), static_cast<uint16_t>(s.columns),
                       r1c1 ? kConvertToR1C1 : kConvertToA1, &converted);
  if (status == 0 && converted != nullptr) {
    std::u16string shown(converted);
    SysFreeString(converted);
    if (shown.size() > static_cast<size_t>(kFormulaLimit)) shown.resize(static_cast<size_t>(kFormulaLimit));
    SetDlgItemTextW(page, kFormulaText, shown.c_str());
    data.r1c1_shown = r1c1;
    return;
  }
  // After a failure the text is still in the old style, so the mark is put back to match. A status
  // other than the two below does this without a message.
  CheckRadioButton(page, kFormulaReferenceA1, kFormulaReferenceR1C1,
                   data.r1c1_shown ? kFormulaReferenceR1C1 : kFormulaReferenceA1);
  const UINT message = status == kFormulaSyntaxError      ? kSyntaxMessage
                       : status == kFormulaReferenceError ? kReferenceMessage
                                                          : 0;
  if (message != 0) ShowDialogMessageById(page, message, kFormulaText, p.header, p.hosted);
}

// Marks the one character at the fault: position 4 selects 4 to 5, and a negative position selects
// the first character. The combo takes both ends packed in lParam, the edit control in separate
// parameters.
void SelectFault(HWND page, int field, int32_t position, bool combo) {
  const auto at = static_cast<WPARAM>(position < 0 ? 0 : position);
  HWND control = GetDlgItem(page, field);
  if (control == nullptr) return;
  if (combo) SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(at, at + 1));
  else SendMessageW(control, EM_SETSEL, at, static_cast<LPARAM>(at + 1));
  SetFocus(control);
}

// The formula is stored before the number format is checked. If the format is then refused, the
// new formula stays in the dialog's copy, where the next OK replaces it.
bool Store(HWND page, const Page& p) {
  TableAttributesPageData& data = *p.data;
  CellAttrRecord& s = data.record.settings;
  HMODULE* slot = &data.record.formula_module;
  if (SingleCell(p)) {
    const bool r1c1 = IsChecked(page, kFormulaReferenceR1C1);
    const std::u16string formula = DialogItemText(page, kFormulaText, kFormulaLimit);
    if (!formula.empty()) {
      int32_t position = 0;
      // The style argument is 1 for R1C1, the opposite sense of the a1_notation stored below.
      const uint32_t status = ValidateFormulaIn(slot, &data.module_loaded, formula.c_str(), r1c1 ? 1 : 0, &position);
      if (status != 0) {
        const UINT message = status == kFormulaSyntaxError      ? kSyntaxMessage
                             : status == kFormulaParameterError ? kParameterMessage
                                                                : 0;
        if (message != 0) ShowDialogMessageById(page, message, kFormulaText, p.header, p.hosted);
        SelectFault(page, kFormulaText, position, false);
        return false;
      }
      ReplaceString(&s, true, &data.owns_formula, formula.c_str());
      s.a1_notation = r1c1 ? 0 : 1;
    } else if (s.formula != nullptr) {
      ReplaceString(&s, true, &data.owns_formula, u"");
    }
  }
  const auto type = SendDlgItemMessageW(page, kFormulaValueType, CB_GETCURSEL, 0, 0);
  // Without a selection CB_GETCURSEL gives CB_ERR, and the old type, such as 255, stays in place.
  if (type == 0 || type == 1) s.value_type = static_cast<uint8_t>(type);
  // Dropped before the field is read, so a field still showing the text for differing formats ends
  // with null, whereas a cleared field ends with an empty string.
  ReplaceString(&s, false, &data.owns_format, nullptr);
  const std::u16string format = DialogItemText(page, kFormulaNumberFormat, kFormulaLimit);
  if (format != Text(p, kDifferentText)) {
    if (!format.empty()) {
      int32_t position = 0;
      if (ValidateNumberFormatIn(slot, &data.module_loaded, format.c_str(), &position) != 0) {
        ShowDialogMessageById(page, kNumberFormatMessage, 0, p.header, p.hosted);
        SelectFault(page, kFormulaNumberFormat, position, true);
        return false;
      }
    }
    ReplaceString(&s, false, &data.owns_format, format.c_str());
  }
  return true;
}

}  // namespace

// The shared data is looked up for every message, and common page messages are answered first.
// Without that data p stays null, so each use of it below depends on has.
INT_PTR CALLBACK TblAttrTab3Dlg(HWND page, UINT message, WPARAM wparam, LPARAM lparam) {
  Page p{};
  const bool has = PageOf(page, &p);
  INT_PTR answer = FALSE;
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
    case WM_COMMAND: {
      if (!has) return FALSE;
      if (p.hosted && GetParent(page) != nullptr) SendMessageW(GetParent(page), kPageCommandReport, wparam, lparam);
      const int id = LOWORD(wparam);
      if (id == IDOK) {
        // A dialog's caller receives DWLP_MSGRESULT when the procedure answers TRUE. It is set
        // after Store has finished, since a message box shown there can let other messages reach
        // this page.
        SetWindowLongPtrW(page, DWLP_MSGRESULT, Store(page, p) ? 0 : 1);
        return TRUE;
      }
      if (HIWORD(wparam) != BN_CLICKED) return FALSE;
      if (id == kFormulaAdd) {
        AddFunction(page);
        return TRUE;
      }
      if (id == kFormulaReferenceA1 || id == kFormulaReferenceR1C1) {
        ReferenceClicked(page, p, id == kFormulaReferenceR1C1);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

}  // namespace qd
