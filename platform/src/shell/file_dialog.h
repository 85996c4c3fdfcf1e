// The common item dialog: one object for the open and the save dialog, with its
// customisation interface.
//
// States: set up (types, options, names, controls and handlers are set), shown (Show runs
// the modal loop: it fires OnFolderChange and OnTypeChange, then takes the user's actions one
// by one, firing their events, until one ends it), closed (the result item is there after a
// choice). A closed dialog may be shown again. Handlers may call back into the dialog from
// any event, Close included; the dialog holds a reference on every advised handler.
#pragma once

#include <atomic>
#include <map>
#include <memory>

#include "shell/file_dialog_script.h"

namespace qdwin::shell {

class FileDialog final : public IFileDialog, public IFileDialogCustomize {
 public:
  explicit FileDialog(UINT kind);
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  // IUnknown (the customisation interface shares it)
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override;
  ULONG Release() override;

  // IModalWindow, IFileDialog
  HRESULT Show(HWND owner) override;
  HRESULT SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) override;
  HRESULT SetFileTypeIndex(UINT index) override;
  HRESULT GetFileTypeIndex(UINT* index) override;
  HRESULT Advise(IFileDialogEvents* events, DWORD* cookie) override;
  HRESULT Unadvise(DWORD cookie) override;
  HRESULT SetOptions(FILEOPENDIALOGOPTIONS options) override;
  HRESULT GetOptions(FILEOPENDIALOGOPTIONS* options) override;
  HRESULT SetDefaultFolder(IShellItem* folder) override;
  HRESULT SetFolder(IShellItem* folder) override;
  HRESULT GetFolder(IShellItem** folder) override;
  HRESULT GetCurrentSelection(IShellItem** item) override;
  HRESULT SetFileName(LPCWSTR name) override;
  HRESULT GetFileName(LPWSTR* name) override;
  HRESULT SetTitle(LPCWSTR title) override;
  HRESULT SetOkButtonLabel(LPCWSTR text) override;
  HRESULT SetFileNameLabel(LPCWSTR text) override;
  HRESULT GetResult(IShellItem** item) override;
  HRESULT AddPlace(IShellItem* item, FDAP place) override;
  HRESULT SetDefaultExtension(LPCWSTR extension) override;
  HRESULT Close(HRESULT result) override;
  HRESULT SetClientGuid(REFGUID guid) override;
  HRESULT ClearClientData() override;
  HRESULT SetFilter(IUnknown* filter) override;

  // IFileDialogCustomize
  HRESULT EnableOpenDropDown(DWORD id) override;
  HRESULT AddMenu(DWORD id, LPCWSTR label) override;
  HRESULT AddPushButton(DWORD id, LPCWSTR label) override;
  HRESULT AddComboBox(DWORD id) override;
  HRESULT AddRadioButtonList(DWORD id) override;
  HRESULT AddCheckButton(DWORD id, LPCWSTR label, BOOL checked) override;
  HRESULT AddEditBox(DWORD id, LPCWSTR text) override;
  HRESULT AddSeparator(DWORD id) override;
  HRESULT AddText(DWORD id, LPCWSTR text) override;
  HRESULT SetControlLabel(DWORD id, LPCWSTR label) override;
  HRESULT GetControlState(DWORD id, CDCONTROLSTATEF* state) override;
  HRESULT SetControlState(DWORD id, CDCONTROLSTATEF state) override;
  HRESULT GetEditBoxText(DWORD id, WCHAR** text) override;
  HRESULT SetEditBoxText(DWORD id, LPCWSTR text) override;
  HRESULT GetCheckButtonState(DWORD id, BOOL* checked) override;
  HRESULT SetCheckButtonState(DWORD id, BOOL checked) override;
  HRESULT AddControlItem(DWORD id, DWORD item, LPCWSTR label) override;
  HRESULT RemoveControlItem(DWORD id, DWORD item) override;
  HRESULT RemoveAllControlItems(DWORD id) override;
  HRESULT GetControlItemState(DWORD id, DWORD item, CDCONTROLSTATEF* state) override;
  HRESULT SetControlItemState(DWORD id, DWORD item, CDCONTROLSTATEF state) override;
  HRESULT GetSelectedControlItem(DWORD id, DWORD* item) override;
  HRESULT SetSelectedControlItem(DWORD id, DWORD item) override;
  HRESULT StartVisualGroup(DWORD id, LPCWSTR label) override;
  HRESULT EndVisualGroup() override;
  HRESULT MakeProminent(DWORD id) override;
  HRESULT SetControlItemText(DWORD id, DWORD item, LPCWSTR label) override;

  DialogState& state() { return *state_; }

 private:
  ~FileDialog();
  HRESULT AddControl(DWORD id, UINT kind, LPCWSTR label);
  DialogItem* FindItem(DWORD id, DWORD item);
  // The loop's steps; false ends the loop with result_.
  bool Perform(const DialogAction& action);
  bool Choose(const std::u16string& name);
  std::u16string ResolvePath(const std::u16string& name) const;
  template <typename Call>
  void FireDialogEvents(Call call);
  template <typename Call>
  void FireControlEvents(Call call);

  std::atomic<ULONG> references_{1};
  std::shared_ptr<DialogState> state_;
  std::map<DWORD, IFileDialogEvents*> handlers_;
  DWORD next_cookie_ = 1;
  bool showing_ = false;
  bool close_requested_ = false;
  HRESULT close_result_ = S_OK;
  HRESULT result_ = S_OK;
  bool has_result_ = false;
};

// A new dialog (save or open) answering the interface; the CoCreateInstance road.
HRESULT CreateFileDialog(bool save, REFIID iid, void** object);

}  // namespace qdwin::shell
