/*
 * Reacts to what the user does in an open file dialog. The dialog calls the event methods, which
 * show, grey or hide the custom controls according to the request's dialog options and write the
 * choices into the shared FileDialogResult. A new file type decides which controls are usable, a
 * new item in the style list decides the CSS label and the browse button, and the two push buttons
 * open further dialogs of their own. The event methods answer S_OK even when a control cannot be
 * updated, so the dialog carries on. The result is read after the dialog has closed.
 */
#include "io/dialog_event_handler.h"

#include <cstring>
#include <new>

#include "core/document_protection.h"
#include "core/editor_instance.h"
#include "dialogs/open_dialog.h"
#include "edit/selection_ends.h"
#include "io/document_file_dialog.h"
#include "io/file_dialog_types.h"

namespace qd {
namespace {

// The dialog_formats value ChooseCssFile puts into its own request, in place of the outer dialog's
// mask.
constexpr uint16_t kCssMask = 0x100;

// Copies at most 259 units and terminates.
void CopyPath(WCHAR* target, const std::u16string& text) {
  // A text of 300 units is cut to 259, so the terminator lands at index 259, the last place of a
  // 260-unit target.
  const size_t units = text.size() < kDialogPathLength - 1 ? text.size() : kDialogPathLength - 1;
  std::memcpy(target, text.data(), units * sizeof(WCHAR));
  target[units] = 0;
}

// A failed query reads as CDCS_INACTIVE, so callers handle a control whose state cannot be read
// like a hidden one.
CDCONTROLSTATEF StateOf(IFileDialogCustomize* customize, DWORD id) {
  CDCONTROLSTATEF state = CDCS_INACTIVE;
  return SUCCEEDED(customize->GetControlState(id, &state)) ? state : CDCS_INACTIVE;
}

// The list's items start at 1, so the 0 returned after a failure matches none of them.
DWORD SelectedStyleItem(IFileDialogCustomize* customize) {
  DWORD item = 0;
  return SUCCEEDED(customize->GetSelectedControlItem(kStyleList, &item)) ? item : 0;
}

// The types whose targets cannot hold a part of the document.
bool TakesWholeDocumentOnly(uint16_t format) { return format == 12 || format == 13 || format == 14 || format == 17; }

}  // namespace

std::u16string CssNameFor(IFileDialog* dialog) {
  LPWSTR name = nullptr;
  if (dialog == nullptr || FAILED(dialog->GetFileName(&name)) || name == nullptr) return std::u16string();
  std::u16string text(name);
  // GetFileName hands over memory the caller must free; the text has been copied by now.
  CoTaskMemFree(name);
  if (text.empty()) return text;
  const size_t file = text.find_last_of(u"/\\:");
  const size_t dot = text.rfind(u'.');
  // Only a dot behind the last separator starts an extension: "page.htm" becomes "page", while
  // "a.b\page" keeps its full text because that dot belongs to the folder.
  if (dot != std::u16string::npos && (file == std::u16string::npos || dot > file)) text.resize(dot);
  text += u".css";
  if (text.size() > kDialogPathLength - 1) text.resize(kDialogPathLength - 1);
  return text;
}

void UpdateCssFileLabel(IFileDialog* dialog, IFileDialogCustomize* customize) {
  const std::u16string name = CssNameFor(dialog);
  if (!name.empty()) (void)customize->SetControlLabel(kCssFileText, name.c_str());
}

// QISearch finds the iid in the table, adds the offset to this and takes a reference for the
// caller. IFileDialogEvents is the first base and so has offset 0.
HRESULT CDialogEventHandler::QueryInterface(REFIID iid, void** object) {
  const auto* base = reinterpret_cast<const char*>(this);
  // The cast moves the pointer to the second base; the distance is what QISearch needs to return
  // that base's own method table.
  const int control_offset =
      static_cast<int>(reinterpret_cast<const char*>(static_cast<const IFileDialogControlEvents*>(this)) - base);
  const QITAB table[] = {
      {&IID_IFileDialogEvents, 0},
      {&IID_IFileDialogControlEvents, control_offset},
      {nullptr, 0},
  };
  return QISearch(this, table, iid, object);
}

ULONG CDialogEventHandler::AddRef() { return ++references_; }

ULONG CDialogEventHandler::Release() {
  // The new count is kept in a local because the object may be gone by the time it is returned.
  const uint32_t left = --references_;
  if (left == 0) delete this;
  return left;
}

// S_OK lets the dialog go on: from OnFileOk it accepts the choice, from OnFolderChanging it allows
// the move.
HRESULT CDialogEventHandler::OnFileOk(IFileDialog*) { return S_OK; }
HRESULT CDialogEventHandler::OnFolderChanging(IFileDialog*, IShellItem*) { return S_OK; }
HRESULT CDialogEventHandler::OnFolderChange(IFileDialog*) { return S_OK; }
HRESULT CDialogEventHandler::OnShareViolation(IFileDialog*, IShellItem*, FDE_SHAREVIOLATION_RESPONSE*) { return S_OK; }
HRESULT CDialogEventHandler::OnOverwrite(IFileDialog*, IShellItem*, FDE_OVERWRITE_RESPONSE*) { return S_OK; }
HRESULT CDialogEventHandler::OnControlActivating(IFileDialogCustomize*, DWORD) { return S_OK; }

HRESULT CDialogEventHandler::OnSelectionChange(IFileDialog* dialog) {
  if ((request_->dialog_options & kDialogOptionStylesheets) == 0) return S_OK;
  IFileDialogCustomize* customize = nullptr;
  if (FAILED(dialog->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize)))) return S_OK;
  // The browse button is enabled just while the separate CSS file is chosen, so its state tells
  // whether the label should follow the selected file name.
  if (StateOf(customize, kBrowseButton) == CDCS_ENABLEDVISIBLE) UpdateCssFileLabel(dialog, customize);
  customize->Release();
  return S_OK;
}

HRESULT CDialogEventHandler::OnTypeChange(IFileDialog* dialog) {
  const uint16_t options = request_->dialog_options;
  if (options == 0) return S_OK;
  UINT index = 0;
  if (FAILED(dialog->GetFileTypeIndex(&index))) return S_OK;
  bool pdf_a = false;
  // The index counts the entries of the type list, which depends on the formats offered, so the
  // same mask is needed to turn it back into a format.
  const uint16_t format = FormatFromFilterIndex(request_->dialog_formats, static_cast<int>(index), &pdf_a);
  IFileDialogCustomize* customize = nullptr;
  if (FAILED(dialog->QueryInterface(IID_IFileDialogCustomize, reinterpret_cast<void**>(&customize)))) return S_OK;
  if (options & kDialogOptionPassword) {
    (void)customize->SetControlState(kPasswordButton, format == 14 && !pdf_a ? CDCS_ENABLEDVISIBLE : CDCS_INACTIVE);
  }
  // CustomizeFileDialog adds the check box under the same condition, so a box that was not added
  // is left alone here.
  if ((options & kDialogOptionSelectedText) && !IsSelectionEmpty(instance_)) {
    const CDCONTROLSTATEF wanted = TakesWholeDocumentOnly(format) ? CDCS_INACTIVE : CDCS_ENABLEDVISIBLE;
    if (StateOf(customize, kSelectedTextCheck) != wanted) (void)customize->SetControlState(kSelectedTextCheck, wanted);
  }
  if (options & kDialogOptionStylesheets) {
    // The group's state stands for its companions too, so they are switched only when the type
    // enters or leaves format 6: 6 to 14 hides them, 14 to 17 changes nothing.
    const bool shown = StateOf(customize, kStylesheetGroup) != CDCS_INACTIVE;
    // On the way back to format 6 the list still holds its item, which decides whether the browse
    // button is enabled or merely visible.
    if (format == 6 && !shown) {
      (void)customize->SetControlState(kStylesheetGroup, CDCS_ENABLEDVISIBLE);
      (void)customize->SetControlState(kCssFileGroup, CDCS_ENABLEDVISIBLE);
      (void)customize->SetControlState(kStyleList, CDCS_ENABLEDVISIBLE);
      (void)customize->SetControlState(kBrowseButton, SelectedStyleItem(customize) == kStyleItemFile
                                                          ? CDCS_ENABLEDVISIBLE
                                                          : CDCS_VISIBLE);
    } else if (format != 6 && shown) {
      (void)customize->SetControlState(kStyleList, CDCS_INACTIVE);
      (void)customize->SetControlState(kStylesheetGroup, CDCS_INACTIVE);
      (void)customize->SetControlState(kBrowseButton, CDCS_INACTIVE);
      (void)customize->SetControlState(kCssFileGroup, CDCS_INACTIVE);
    }
  }
  customize->Release();
  return S_OK;
}

HRESULT CDialogEventHandler::OnItemSelected(IFileDialogCustomize* customize, DWORD id, DWORD item) {
  if (id != kStyleList) return S_OK;
  if (item == kStyleItemNone || item == kStyleItemInline) {
    (void)customize->SetControlLabel(kCssFileText, u"");
    (void)customize->SetControlState(kBrowseButton, CDCS_VISIBLE);
    result_->style_mode = item == kStyleItemNone ? kStyleModeNone : kStyleModeInline;
  } else if (item == kStyleItemFile) {
    (void)customize->SetControlState(kBrowseButton, CDCS_ENABLEDVISIBLE);
    // The mode is recorded before the label is tried, so it holds even when the dialog interface
    // cannot be had.
    result_->style_mode = kStyleModeFile;
    IFileDialog* dialog = nullptr;
    if (SUCCEEDED(customize->QueryInterface(IID_IFileDialog, reinterpret_cast<void**>(&dialog)))) {
      UpdateCssFileLabel(dialog, customize);
      dialog->Release();
    }
  }
  return S_OK;
}

HRESULT CDialogEventHandler::OnButtonClicked(IFileDialogCustomize* customize, DWORD id) {
  if (id == kPasswordButton) AskExportPassword();
  if (id == kBrowseButton) ChooseCssFile(customize);
  return S_OK;
}

HRESULT CDialogEventHandler::OnCheckButtonToggled(IFileDialogCustomize*, DWORD id, BOOL checked) {
  if (id == kSelectedTextCheck) result_->selected_text = checked != FALSE;
  return S_OK;
}

void CDialogEventHandler::AskExportPassword() {
  // Without memory the click simply has no effect.
  auto* values = new (std::nothrow) NewPasswordDialogValues{};
  if (values == nullptr) return;
  FillDialogHeader(instance_->top_control_window, instance_, false, 0, &values->header);
  const LRESULT answer = OpenDialog(instance_, QDDLG_NEWPASSWORD, 0, values);
  // Ends the text inside the buffer before it is read as a string.
  values->password[kPasswordLength - 1] = 0;
  // A cancel, a request without settings or an empty entry leaves an earlier password in the
  // result as it was.
  if (answer == kDialogConfirmed && request_->settings != 0 && values->password[0] != 0) {
    CopyPath(result_->export_password, values->password);
  }
  // The typed password lives on only in the result.
  std::memset(values->password, 0, sizeof(values->password));
  delete values;
}

// Runs ShowFileDialog nested inside the open dialog, on a request of its own. Its dialog_options
// stay 0 and no result is passed, so the inner dialog gets neither an event handler nor custom
// controls.
void CDialogEventHandler::ChooseCssFile(IFileDialogCustomize* customize) {
  LoadSaveRequest css{};
  css.caller_version = 3405;
  css.file = UINT64_MAX;
  css.dialog_formats = kCssMask;
  WCHAR path[kDialogPathLength] = {};
  // A CSS path chosen earlier is the start name; otherwise the document's current name with ".css"
  // is suggested.
  if (result_->css_path[0] != 0) {
    CopyPath(path, result_->css_path);
  } else {
    IFileDialog* dialog = nullptr;
    if (SUCCEEDED(customize->QueryInterface(IID_IFileDialog, reinterpret_cast<void**>(&dialog)))) {
      CopyPath(path, CssNameFor(dialog));
      dialog->Release();
    }
  }
  UINT type = 0;
  // It is an open dialog that also accepts a file that does not exist yet.
  const HRESULT hr = ShowFileDialog(instance_->top_control_window, instance_, &css, nullptr, true, false, path, &type);
  // An empty path can also come with S_OK, when there are no file types to offer.
  if (hr != S_OK || path[0] == 0) return;  // cancelled: nothing changes
  (void)customize->SetControlLabel(kCssFileText, path);
  CopyPath(result_->css_path, path);
}

HRESULT CreateDialogEventHandler(REFIID iid, void** object, CEditorInstance* instance, LoadSaveRequest* request,
                                 FileDialogResult* result) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  auto* handler = new (std::nothrow) CDialogEventHandler(instance, request, result);
  if (handler == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = handler->QueryInterface(iid, object);
  // Drops the creation reference. After a successful QueryInterface the caller's reference
  // remains; after a failed one this deletes the handler.
  handler->Release();
  return hr;
}

// With 8-byte pointers: 16 for the two interfaces, 4 for the count, 4 of padding and 24 for the
// links make 48.
static_assert(sizeof(CDialogEventHandler) == 48, "the handler is two interface pointers, a count and three links");

}  // namespace qd
