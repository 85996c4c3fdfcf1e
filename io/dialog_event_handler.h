// CDialogEventHandler: the COM object that follows the user's choices in the save and open
// dialogs while they are open. It keeps the custom controls' states in step with the file
// type, records the style sheet mode, the CSS file, the export password and the check box in
// the FileDialogResult, and opens the password dialog and the CSS file chooser.
//
// The object is 48 bytes: the two interface pointers, the reference count (starting at 1,
// counted atomically; the last Release deletes it), the request, the result and the
// instance, which all outlive it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "io/file_dialog_result.h"
#include "qd34.h"
#include "qdwin/shell.h"

namespace qd {

struct CEditorInstance;

// The custom control ids.
inline constexpr DWORD kStylesheetGroup = 2000;
inline constexpr DWORD kCssFileGroup = 2001;
inline constexpr DWORD kPasswordButton = 2002;
inline constexpr DWORD kStyleList = 2003;
inline constexpr DWORD kCssFileText = 2004;
inline constexpr DWORD kBrowseButton = 2005;
inline constexpr DWORD kSelectedTextCheck = 2006;
// The items of the style sheet list.
inline constexpr DWORD kStyleItemNone = 1;
inline constexpr DWORD kStyleItemInline = 2;
inline constexpr DWORD kStyleItemFile = 3;
// The dialog options of a request (offset 62).
inline constexpr uint16_t kDialogOptionPassword = 0x1;
inline constexpr uint16_t kDialogOptionStylesheets = 0x2;
inline constexpr uint16_t kDialogOptionSelectedText = 0x4;

class CDialogEventHandler final : public IFileDialogEvents, public IFileDialogControlEvents {
 public:
  CDialogEventHandler(CEditorInstance* instance, LoadSaveRequest* request, FileDialogResult* result)
      : request_(request), result_(result), instance_(instance) {}
  CDialogEventHandler(const CDialogEventHandler&) = delete;
  CDialogEventHandler& operator=(const CDialogEventHandler&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  HRESULT OnFileOk(IFileDialog* dialog) override;
  HRESULT OnFolderChanging(IFileDialog* dialog, IShellItem* folder) override;
  HRESULT OnFolderChange(IFileDialog* dialog) override;
  HRESULT OnSelectionChange(IFileDialog* dialog) override;
  HRESULT OnShareViolation(IFileDialog* dialog, IShellItem* item, FDE_SHAREVIOLATION_RESPONSE* response) override;
  HRESULT OnTypeChange(IFileDialog* dialog) override;
  HRESULT OnOverwrite(IFileDialog* dialog, IShellItem* item, FDE_OVERWRITE_RESPONSE* response) override;

  HRESULT OnItemSelected(IFileDialogCustomize* customize, DWORD id, DWORD item) override;
  HRESULT OnButtonClicked(IFileDialogCustomize* customize, DWORD id) override;
  HRESULT OnCheckButtonToggled(IFileDialogCustomize* customize, DWORD id, BOOL checked) override;
  HRESULT OnControlActivating(IFileDialogCustomize* customize, DWORD id) override;

 private:
  ~CDialogEventHandler() = default;
  void AskExportPassword();
  void ChooseCssFile(IFileDialogCustomize* customize);

  std::atomic<uint32_t> references_{1};
  LoadSaveRequest* request_;
  FileDialogResult* result_;
  CEditorInstance* instance_;
};

// A new handler answering the interface (IFileDialogEvents or IFileDialogControlEvents).
HRESULT CreateDialogEventHandler(REFIID iid, void** object, CEditorInstance* instance, LoadSaveRequest* request,
                                 FileDialogResult* result);

// The dialog's current file name with its extension replaced by ".css" (at most 259 units)
// becomes the text of 2004; an empty name changes nothing.
void UpdateCssFileLabel(IFileDialog* dialog, IFileDialogCustomize* customize);
// The current file name with its extension replaced by ".css"; empty when there is none.
std::u16string CssNameFor(IFileDialog* dialog);

}  // namespace qd
