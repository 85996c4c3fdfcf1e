// The test interface's hold on the file dialogs: the queue of the user's actions and the
// record of every dialog shown. Process-wide, guarded by one mutex; no dialog code runs
// while it is held.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "qdwin/shell.h"
#include "qdwin/test_shell.h"

namespace qdwin::shell {

struct DialogItem {
  DWORD id = 0;
  std::u16string label;
  CDCONTROLSTATEF state = CDCS_ENABLEDVISIBLE;
};

struct DialogControl {
  DWORD id = 0;
  UINT kind = 0;
  DWORD group = 0;
  CDCONTROLSTATEF state = CDCS_ENABLEDVISIBLE;
  BOOL checked = FALSE;
  DWORD selected_item = 0;
  bool prominent = false;
  std::u16string label;
  std::vector<DialogItem> items;
};

struct FileType {
  std::u16string name;
  std::u16string pattern;
};

// A dialog's whole state: the dialog object works on it, the record keeps it after the
// object is gone.
struct DialogState {
  UINT kind = QD_FILE_DIALOG_OPEN;
  HWND owner = nullptr;
  FILEOPENDIALOGOPTIONS options = 0;
  std::vector<FileType> types;
  UINT type_index = 1;  // current, 1-based
  std::u16string default_extension;
  std::u16string file_name;  // the edit field
  std::u16string folder;
  std::u16string default_folder;
  std::u16string chosen;
  std::vector<DialogControl> controls;
  DWORD open_group = 0;
  // What Show found and ended with.
  FILEOPENDIALOGOPTIONS shown_options = 0;
  UINT shown_type_index = 0;
  std::u16string shown_name;
  std::u16string shown_folder;
  bool advised = false;
  bool open = false;
  HRESULT result = S_OK;

  DialogControl* Find(DWORD id);
};

struct DialogAction {
  enum Kind { kChoose, kCancel, kFail, kSelectType, kTypeName, kSelectItem, kClick, kToggle, kProbe };
  Kind kind = kCancel;
  std::u16string text;
  DWORD control = 0;
  DWORD value = 0;
  HRESULT result = S_OK;
  QD_FILE_DIALOG_PROBE probe = nullptr;
  void* context = nullptr;
};

// The next action, taken off the queue; false when none is left.
bool TakeDialogAction(DialogAction* action);
// Adds a dialog being shown to the record.
void RecordShownDialog(std::shared_ptr<DialogState> state);

}  // namespace qdwin::shell
