/*
 * Carries the steps that single-page dialog procedures share, leaving each procedure only its own
 * controls to handle. StartSingleDialog puts the record in DWLP_USER, where later messages find
 * it; AnswerCommonDialogMessage then looks at a message first and tells by its return value
 * whether the procedure should go on. Title drawing and hosted messages take their resolution from
 * the record's header, with 0 passed on while there is no record. The remaining functions switch
 * and read controls by id or entry index.
 */
#include "dialogs/single_dialog.h"

#include <vector>

#include "core/window_helpers.h"
#include "dialogs/border_preview.h"
#include "dialogs/dialog_templates.h"
#include "dialogs/hosted_dialog.h"

namespace qd {

void StartSingleDialog(HWND dialog, const DialogHeader* header, const int* ids, int count, UINT base) {
  SetWindowLongPtrW(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(header));
  // For this language string_module holds the host's text callback instead of a module, hence the
  // cast.
  if (header->language == kHostTextLanguage) {
    SetDialogTextsFromHost(reinterpret_cast<DialogTextCallback>(header->string_module), dialog, ids, count, base, true);
  }
}

bool DrawDialogTitle(HWND dialog, LPARAM lparam, int first, int last, UINT record_resolution) {
  const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
  if (item == nullptr || static_cast<int>(item->CtlID) < first || static_cast<int>(item->CtlID) > last) return false;
  if ((item->itemAction & ODA_DRAWENTIRE) == 0) return false;
  const UINT creating = CreationResolution();
  const UINT resolution = creating != 0 ? creating : PictureResolution(dialog, record_resolution);
  DrawTitleRule(dialog, static_cast<int>(item->CtlID), *item, resolution);
  return true;
}

bool AnswerCommonDialogMessage(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, const DialogHeader* header,
                               INT_PTR* answer) {
  const UINT resolution = header != nullptr ? static_cast<UINT>(header->resolution) : 0;
  // WM_DESTROY comes back false from here, so the calling procedure has to clean up itself.
  if (message != WM_DESTROY && header != nullptr &&
      PassHostedDialogMessage(dialog, message, wparam, lparam, resolution, answer)) {
    return true;
  }
  switch (message) {
    case WM_SETFONT:
      if (CreationOwner() != nullptr) MirrorWindowLikeOwner(dialog, CreationOwner());
      *answer = FALSE;
      return true;
    case WM_DRAWITEM:
      *answer = DrawDialogTitle(dialog, lparam, 240, 241, resolution) ? TRUE : FALSE;
      return true;
    default:
      return false;
  }
}

void EnableDialogItem(HWND dialog, int id, bool on) {
  HWND control = GetDlgItem(dialog, id);
  // An id without a control is passed over, so callers may name controls that a template lacks.
  if (control != nullptr) EnableWindow(control, on ? TRUE : FALSE);
}

bool IsDialogItemEnabled(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr && IsWindowEnabled(control) != FALSE;
}

bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::u16string DialogItemText(HWND dialog, int id, int limit) {
  std::vector<WCHAR> buffer(static_cast<size_t>(limit) + 1, 0);
  // The size counts the terminator, so limit + 1 lets exactly `limit` characters through; n leaves
  // it out.
  const UINT n = GetDlgItemTextW(dialog, id, buffer.data(), limit + 1);
  return std::u16string(buffer.data(), n);
}

bool ComboEntryText(HWND combo, int index, std::u16string* text) {
  const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  text->clear();
  // CB_ERR is negative; the text was cleared above, so no old value survives a failure.
  if (length < 0) return false;
  std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
  SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer.data()));
  *text = std::u16string(buffer.data());
  return true;
}

}  // namespace qd
