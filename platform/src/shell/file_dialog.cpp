/*
 * Runs a file dialog as a sequence of actions on a shared DialogState, without creating a window
 * here. Show publishes the state through RecordShownDialog, then loops: it dispatches posted
 * messages, takes one DialogAction and hands it to Perform, which changes the state and fires the
 * advised handlers. Setters and control methods write to the same state, before Show or from
 * inside a handler, though SetFileTypes is refused while the dialog is open. The loop ends on a
 * cancel, a failure, a Close call, an accepted name or when no action is left; after an accepted
 * name GetResult gives out the chosen path.
 */
#include "shell/file_dialog.h"

#include <vector>

#include "qdwin/user.h"
#include "shell/shell_item.h"

namespace qdwin::shell {
namespace {

// Null becomes an empty string, as constructing a std::u16string from a null pointer is not
// allowed.
std::u16string TextOf(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

bool IsSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// Dispatches what was posted while the dialog is open, as its loop would.
void PumpPosted() {
  MSG message;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The quit message belongs to the loop outside the dialog, so it is posted again for that
      // loop. Returning at once matters: another PeekMessageW here would only fetch it back.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

}  // namespace

// The pointer leads into controls, so do not keep it across code that may add controls, such as an
// event handler.
DialogControl* DialogState::Find(DWORD id) {
  for (DialogControl& control : controls) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

// The state is held by shared_ptr because RecordShownDialog receives it too, and a holder of it
// can outlast the dialog.
FileDialog::FileDialog(UINT kind) : state_(std::make_shared<DialogState>()) {
  state_->kind = kind;
  // A save dialog may name a new file, so it asks about overwriting instead of demanding that the
  // file exists.
  const bool save = kind == QD_FILE_DIALOG_SAVE || kind == QD_FILE_DIALOG_OLD_SAVE;
  state_->options = save ? FOS_OVERWRITEPROMPT | FOS_NOREADONLYRETURN | FOS_PATHMUSTEXIST
                         : FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST;
}

FileDialog::~FileDialog() {
  // Gives back the references Advise took for handlers that were not unadvised.
  for (auto& [cookie, handler] : handlers_) handler->Release();
}

HRESULT FileDialog::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // IUnknown is answered with the IFileDialog pointer whichever interface is asked, since COM
  // compares objects by that pointer.
  if (IsEqualGUID(&iid, &IID_IUnknown) || IsEqualGUID(&iid, &IID_IModalWindow) ||
      IsEqualGUID(&iid, &IID_IFileDialog)) {
    *object = static_cast<IFileDialog*>(this);
  } else if (IsEqualGUID(&iid, &IID_IFileDialogCustomize)) {
    *object = static_cast<IFileDialogCustomize*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG FileDialog::AddRef() { return ++references_; }

ULONG FileDialog::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

// ---- the modal loop ----

template <typename Call>
void FileDialog::FireDialogEvents(Call call) {
  // A copy: a handler may unadvise itself (or another) while it runs.
  std::vector<IFileDialogEvents*> handlers;
  // Each copied pointer gets its own reference, so a handler that is unadvised during the round
  // stays alive until its call is done. It is still called in this round.
  for (auto& [cookie, handler] : handlers_) {
    handler->AddRef();
    handlers.push_back(handler);
  }
  for (IFileDialogEvents* handler : handlers) {
    call(handler);
    handler->Release();
  }
}

template <typename Call>
void FileDialog::FireControlEvents(Call call) {
  std::vector<IFileDialogControlEvents*> handlers;
  for (auto& [cookie, handler] : handlers_) {
    void* events = nullptr;
    // Handlers without the control interface are skipped. A successful QueryInterface already adds
    // the reference that the Release below gives back.
    if (SUCCEEDED(handler->QueryInterface(IID_IFileDialogControlEvents, &events)) && events != nullptr) {
      handlers.push_back(static_cast<IFileDialogControlEvents*>(events));
    }
  }
  for (IFileDialogControlEvents* handler : handlers) {
    call(handler);
    handler->Release();
  }
}

HRESULT FileDialog::Show(HWND owner) {
  // A handler or a dispatched message could call Show again while the loop runs; the state has
  // room for one run only.
  if (showing_) return E_UNEXPECTED;
  DialogState& state = *state_;
  showing_ = true;
  close_requested_ = false;
  has_result_ = false;
  state.owner = owner;
  // The shown_ fields keep what the dialog opened with, apart from the live fields that actions
  // and handlers go on to change. An explicit folder wins over the default one, and the type index
  // is 0 when there are no types.
  state.shown_options = state.options;
  state.shown_type_index = state.types.empty() ? 0 : state.type_index;
  state.shown_name = state.file_name;
  state.shown_folder = state.folder.empty() ? state.default_folder : state.folder;
  state.advised = !handlers_.empty();
  state.open = true;
  state.chosen.clear();
  RecordShownDialog(state_);
  AddRef();  // a handler's last Release must not take the dialog away mid-loop
  // Modal: the owner's top-level window takes no input meanwhile.
  HWND root = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
  // EnableWindow returns zero when the window was enabled before, so disabled is true only if this
  // call did the disabling. An owner that was already disabled is thus not enabled at the end.
  const bool disabled = root != nullptr && IsWindowEnabled(root) && !EnableWindow(root, FALSE);
  FireDialogEvents([this](IFileDialogEvents* h) { h->OnFolderChange(this); });
  if (!state.types.empty()) FireDialogEvents([this](IFileDialogEvents* h) { h->OnTypeChange(this); });
  // The result when the loop ends for lack of actions; Perform replaces it when an action fails or
  // a name is accepted.
  result_ = HRESULT_CANCELLED;
  for (;;) {
    // Tested before any action is taken, so a Close from one of the opening events ends the dialog
    // without one.
    if (close_requested_) {
      result_ = close_result_;
      break;
    }
    PumpPosted();
    DialogAction action;
    if (!TakeDialogAction(&action)) break;  // nobody left to answer: cancelled
    if (!Perform(action)) break;
  }
  if (disabled) EnableWindow(root, TRUE);
  // Only S_OK makes GetResult valid after the dialog has closed.
  has_result_ = result_ == S_OK;
  state.result = result_;
  state.open = false;
  showing_ = false;
  // Copied to a local because the Release below may delete this object, and its members with it.
  const HRESULT result = result_;
  Release();
  return result;
}

// Returns true while the dialog stays open and false when the loop should end. Control actions
// write the state first and fire afterwards, so handlers read the new value and the control
// pointer is not used once they have run.
bool FileDialog::Perform(const DialogAction& action) {
  DialogState& state = *state_;
  switch (action.kind) {
    case DialogAction::kCancel:
      result_ = HRESULT_CANCELLED;
      return false;
    case DialogAction::kFail:
      result_ = action.result;
      return false;
    case DialogAction::kSelectType:
      // Type indexes start at 1: with three types, 1 to 3 are taken and 0 and 4 are ignored.
      // Choosing the current type again fires nothing.
      if (action.value >= 1 && action.value <= state.types.size() && action.value != state.type_index) {
        state.type_index = action.value;
        FireDialogEvents([this](IFileDialogEvents* h) { h->OnTypeChange(this); });
      }
      return true;
    case DialogAction::kTypeName:
      // Stored before the event, so GetCurrentSelection called by the handler resolves the new
      // name.
      state.file_name = action.text;
      FireDialogEvents([this](IFileDialogEvents* h) { h->OnSelectionChange(this); });
      return true;
    case DialogAction::kSelectItem: {
      DialogControl* control = state.Find(action.control);
      const bool list = control != nullptr && (control->kind == QD_CONTROL_RADIO_LIST || control->kind == QD_CONTROL_COMBO_BOX);
      // An action on a missing, disabled or hidden control, or on an unknown item, is ignored
      // without ending the dialog.
      if (!list || control->state != CDCS_ENABLEDVISIBLE || FindItem(action.control, action.value) == nullptr) return true;
      control->selected_item = action.value;
      FireControlEvents([&](IFileDialogControlEvents* h) { h->OnItemSelected(this, action.control, action.value); });
      return true;
    }
    case DialogAction::kClick: {
      DialogControl* control = state.Find(action.control);
      if (control == nullptr || control->kind != QD_CONTROL_PUSH_BUTTON || control->state != CDCS_ENABLEDVISIBLE) {
        return true;
      }
      FireControlEvents([&](IFileDialogControlEvents* h) { h->OnButtonClicked(this, action.control); });
      return true;
    }
    case DialogAction::kToggle: {
      DialogControl* control = state.Find(action.control);
      if (control == nullptr || control->kind != QD_CONTROL_CHECK_BUTTON || control->state != CDCS_ENABLEDVISIBLE) {
        return true;
      }
      const BOOL checked = action.value != 0 ? TRUE : FALSE;
      // Asking for the state the button already has is no toggle and fires no event.
      if (control->checked == checked) return true;
      control->checked = checked;
      FireControlEvents([&](IFileDialogControlEvents* h) { h->OnCheckButtonToggled(this, action.control, checked); });
      return true;
    }
    case DialogAction::kProbe:
      // Runs the given function inside the modal loop, while the dialog counts as open.
      if (action.probe != nullptr) action.probe(action.context);
      return true;
    case DialogAction::kChoose:
      // Choose returns true to close, while Perform returns true to stay open, hence the negation.
      return !Choose(action.text);
  }
  return true;
}

std::u16string FileDialog::ResolvePath(const std::u16string& name) const {
  std::u16string path = name;
  // A name with a separator or a colon carries its own location and is not joined to the folder.
  // With folder C:/docs and extension txt, "a" becomes C:/docs/a.txt, "a.b" becomes C:/docs/a.b,
  // and "d/a" becomes d/a.txt.
  const bool has_folder = name.find_first_of(u"/\\:") != std::u16string::npos;
  const std::u16string& folder = state_->folder.empty() ? state_->default_folder : state_->folder;
  if (!has_folder && !folder.empty()) path = IsSeparator(folder.back()) ? folder + name : folder + u'/' + name;
  const std::u16string file = path.substr(FileNameStart(path));
  if (file.find(u'.') == std::u16string::npos && !state_->default_extension.empty()) {
    path += u'.';
    path += state_->default_extension;
  }
  return path;
}

// OK pressed with the name; true when the dialog closes with it.
bool FileDialog::Choose(const std::u16string& name) {
  DialogState& state = *state_;
  state.file_name = name;
  // An empty name is stored, but the dialog stays open.
  if (name.empty()) return false;
  const std::u16string path = ResolvePath(name);
  const bool exists = PathExists(path);
  if ((state.options & FOS_FILEMUSTEXIST) && !exists) return false;
  const bool save = state.kind == QD_FILE_DIALOG_SAVE || state.kind == QD_FILE_DIALOG_OLD_SAVE;
  if (save && exists && (state.options & FOS_OVERWRITEPROMPT)) {
    ShellItem* item = new ShellItem(path);
    // A handler that leaves the default counts as agreeing: only FDEOR_REFUSE keeps the dialog
    // open.
    FDE_OVERWRITE_RESPONSE response = FDEOR_DEFAULT;
    FireDialogEvents([&](IFileDialogEvents* h) { h->OnOverwrite(this, item, &response); });
    // Ends this function's own reference; a handler that wants to keep the item needs one of its
    // own.
    item->Release();
    if (response == FDEOR_REFUSE) return false;
  }
  // Set before OnFileOk, because GetResult may be called from that handler and needs the path
  // while the dialog is still showing.
  state.chosen = path;
  bool refused = false;
  FireDialogEvents([&](IFileDialogEvents* h) {
    // One S_FALSE is enough to refuse, but the remaining handlers are still called.
    if (h->OnFileOk(this) == S_FALSE) refused = true;
  });
  if (close_requested_) return true;
  if (refused) {
    // Without the path GetResult fails again, as it did before the name was tried.
    state.chosen.clear();
    return false;
  }
  result_ = S_OK;
  return true;
}

// ---- IFileDialog ----

HRESULT FileDialog::SetFileTypes(UINT count, const COMDLG_FILTERSPEC* types) {
  // The list can be set once, and only before the dialog is shown.
  if (showing_ || !state_->types.empty()) return E_UNEXPECTED;
  if (count == 0 || types == nullptr) return E_INVALIDARG;
  for (UINT i = 0; i < count; ++i) {
    if (types[i].pszName == nullptr || types[i].pszSpec == nullptr) {
      // Drops the entries already added, or the check for an empty list above would refuse a
      // corrected second call.
      state_->types.clear();
      return E_INVALIDARG;
    }
    state_->types.push_back(FileType{types[i].pszName, types[i].pszSpec});
  }
  return S_OK;
}

HRESULT FileDialog::SetFileTypeIndex(UINT index) {
  // Indexes start at 1, so without file types each index is refused: SetFileTypes has to come
  // first.
  if (index < 1 || index > state_->types.size()) return E_INVALIDARG;
  state_->type_index = index;
  return S_OK;
}

HRESULT FileDialog::GetFileTypeIndex(UINT* index) {
  if (index == nullptr) return E_POINTER;
  *index = state_->types.empty() ? 0 : state_->type_index;
  return S_OK;
}

HRESULT FileDialog::Advise(IFileDialogEvents* events, DWORD* cookie) {
  if (events == nullptr || cookie == nullptr) return E_INVALIDARG;
  // The dialog keeps this reference until Unadvise or its destructor.
  events->AddRef();
  *cookie = next_cookie_++;
  handlers_[*cookie] = events;
  return S_OK;
}

HRESULT FileDialog::Unadvise(DWORD cookie) {
  auto it = handlers_.find(cookie);
  if (it == handlers_.end()) return E_INVALIDARG;
  IFileDialogEvents* handler = it->second;
  // Erased before the Release, which may run the handler's destructor: a call back into the dialog
  // from there no longer finds the handler.
  handlers_.erase(it);
  handler->Release();
  return S_OK;
}

HRESULT FileDialog::SetOptions(FILEOPENDIALOGOPTIONS options) {
  // Choose reads these options when a name is accepted, so a handler can still change them while
  // the dialog is open. shown_options keeps the earlier value.
  state_->options = options;
  return S_OK;
}

HRESULT FileDialog::GetOptions(FILEOPENDIALOGOPTIONS* options) {
  if (options == nullptr) return E_POINTER;
  *options = state_->options;
  return S_OK;
}

HRESULT FileDialog::SetDefaultFolder(IShellItem* folder) {
  if (folder == nullptr) return E_INVALIDARG;
  state_->default_folder = PathOfItem(folder);
  return S_OK;
}

HRESULT FileDialog::SetFolder(IShellItem* folder) {
  if (folder == nullptr) return E_INVALIDARG;
  state_->folder = PathOfItem(folder);
  return S_OK;
}

HRESULT FileDialog::GetFolder(IShellItem** folder) {
  if (folder == nullptr) return E_POINTER;
  // Same precedence as in Show and ResolvePath: the explicit folder, then the default one. With
  // neither, the result is E_FAIL and null.
  const std::u16string& path = state_->folder.empty() ? state_->default_folder : state_->folder;
  *folder = path.empty() ? nullptr : new ShellItem(path);
  return *folder != nullptr ? S_OK : E_FAIL;
}

HRESULT FileDialog::GetCurrentSelection(IShellItem** item) {
  // Resolved anew on each call, so the item follows later changes of folder, name and default
  // extension.
  if (item == nullptr) return E_POINTER;
  *item = state_->file_name.empty() ? nullptr : new ShellItem(ResolvePath(state_->file_name));
  return *item != nullptr ? S_OK : E_FAIL;
}

HRESULT FileDialog::SetFileName(LPCWSTR name) {
  state_->file_name = TextOf(name);
  return S_OK;
}

HRESULT FileDialog::GetFileName(LPWSTR* name) {
  if (name == nullptr) return E_POINTER;
  *name = CopyToTaskMemory(state_->file_name);
  return *name != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT FileDialog::SetTitle(LPCWSTR) { return S_OK; }
HRESULT FileDialog::SetOkButtonLabel(LPCWSTR) { return S_OK; }
HRESULT FileDialog::SetFileNameLabel(LPCWSTR) { return S_OK; }

HRESULT FileDialog::GetResult(IShellItem** item) {
  if (item == nullptr) return E_POINTER;
  *item = nullptr;
  // There is a result after a Show that returned S_OK and also during OnFileOk, when the path is
  // set but the dialog has not closed.
  if (!has_result_ && !(showing_ && !state_->chosen.empty())) return E_UNEXPECTED;
  *item = new ShellItem(state_->chosen);
  return S_OK;
}

HRESULT FileDialog::AddPlace(IShellItem* item, FDAP) { return item != nullptr ? S_OK : E_INVALIDARG; }

HRESULT FileDialog::SetDefaultExtension(LPCWSTR extension) {
  state_->default_extension = TextOf(extension);
  return S_OK;
}

HRESULT FileDialog::Close(HRESULT result) {
  if (!showing_) return E_UNEXPECTED;
  // Only sets a flag, because the caller is running inside Show's own loop and cannot end it from
  // there.
  close_requested_ = true;
  close_result_ = result;
  return S_OK;
}

HRESULT FileDialog::SetClientGuid(REFGUID) { return S_OK; }
HRESULT FileDialog::ClearClientData() { return S_OK; }
HRESULT FileDialog::SetFilter(IUnknown*) { return E_NOTIMPL; }

// ---- IFileDialogCustomize ----

HRESULT FileDialog::AddControl(DWORD id, UINT kind, LPCWSTR label) {
  // Ids are unique across all kinds of control, groups included, since each is looked up by id
  // alone.
  if (state_->Find(id) != nullptr) return E_INVALIDARG;
  DialogControl control;
  control.id = id;
  control.kind = kind;
  // The group open at this moment, or 0 outside any group.
  control.group = state_->open_group;
  control.label = TextOf(label);
  state_->controls.push_back(std::move(control));
  return S_OK;
}

// Item ids need to be unique only within their control. A missing control and a missing item both
// give null.
DialogItem* FileDialog::FindItem(DWORD id, DWORD item) {
  DialogControl* control = state_->Find(id);
  if (control == nullptr) return nullptr;
  for (DialogItem& entry : control->items) {
    if (entry.id == item) return &entry;
  }
  return nullptr;
}

HRESULT FileDialog::EnableOpenDropDown(DWORD id) { return AddControl(id, QD_CONTROL_MENU, nullptr); }
HRESULT FileDialog::AddMenu(DWORD id, LPCWSTR label) { return AddControl(id, QD_CONTROL_MENU, label); }
HRESULT FileDialog::AddPushButton(DWORD id, LPCWSTR label) { return AddControl(id, QD_CONTROL_PUSH_BUTTON, label); }
HRESULT FileDialog::AddComboBox(DWORD id) { return AddControl(id, QD_CONTROL_COMBO_BOX, nullptr); }
HRESULT FileDialog::AddRadioButtonList(DWORD id) { return AddControl(id, QD_CONTROL_RADIO_LIST, nullptr); }

HRESULT FileDialog::AddCheckButton(DWORD id, LPCWSTR label, BOOL checked) {
  const HRESULT hr = AddControl(id, QD_CONTROL_CHECK_BUTTON, label);
  // back() is the new control only if AddControl succeeded; after a refused duplicate it would be
  // another one.
  if (SUCCEEDED(hr)) state_->controls.back().checked = checked ? TRUE : FALSE;
  return hr;
}

// An edit box keeps its text in label, so SetControlLabel and SetEditBoxText write the same field.
HRESULT FileDialog::AddEditBox(DWORD id, LPCWSTR text) { return AddControl(id, QD_CONTROL_EDIT_BOX, text); }
HRESULT FileDialog::AddSeparator(DWORD id) { return AddControl(id, QD_CONTROL_SEPARATOR, nullptr); }
HRESULT FileDialog::AddText(DWORD id, LPCWSTR text) { return AddControl(id, QD_CONTROL_TEXT, text); }

HRESULT FileDialog::SetControlLabel(DWORD id, LPCWSTR label) {
  DialogControl* control = state_->Find(id);
  if (control == nullptr) return E_INVALIDARG;
  control->label = TextOf(label);
  return S_OK;
}

HRESULT FileDialog::GetControlState(DWORD id, CDCONTROLSTATEF* state) {
  if (state == nullptr) return E_POINTER;
  DialogControl* control = state_->Find(id);
  if (control == nullptr) return E_INVALIDARG;
  *state = control->state;
  return S_OK;
}

HRESULT FileDialog::SetControlState(DWORD id, CDCONTROLSTATEF state) {
  DialogControl* control = state_->Find(id);
  // CDCS_ENABLEDVISIBLE combines both flags and is the highest valid value, so anything above it
  // is refused.
  if (control == nullptr || state > CDCS_ENABLEDVISIBLE) return E_INVALIDARG;
  control->state = state;
  return S_OK;
}

HRESULT FileDialog::GetEditBoxText(DWORD id, WCHAR** text) {
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  DialogControl* control = state_->Find(id);
  if (control == nullptr || control->kind != QD_CONTROL_EDIT_BOX) return E_INVALIDARG;
  *text = CopyToTaskMemory(control->label);
  return *text != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT FileDialog::SetEditBoxText(DWORD id, LPCWSTR text) {
  DialogControl* control = state_->Find(id);
  if (control == nullptr || control->kind != QD_CONTROL_EDIT_BOX) return E_INVALIDARG;
  control->label = TextOf(text);
  return S_OK;
}

HRESULT FileDialog::GetCheckButtonState(DWORD id, BOOL* checked) {
  if (checked == nullptr) return E_POINTER;
  DialogControl* control = state_->Find(id);
  if (control == nullptr || control->kind != QD_CONTROL_CHECK_BUTTON) return E_INVALIDARG;
  *checked = control->checked;
  return S_OK;
}

HRESULT FileDialog::SetCheckButtonState(DWORD id, BOOL checked) {
  DialogControl* control = state_->Find(id);
  if (control == nullptr || control->kind != QD_CONTROL_CHECK_BUTTON) return E_INVALIDARG;
  control->checked = checked ? TRUE : FALSE;
  return S_OK;
}

HRESULT FileDialog::AddControlItem(DWORD id, DWORD item, LPCWSTR label) {
  DialogControl* control = state_->Find(id);
  const bool holds_items = control != nullptr && (control->kind == QD_CONTROL_RADIO_LIST ||
                                                  control->kind == QD_CONTROL_COMBO_BOX ||
                                                  control->kind == QD_CONTROL_MENU);
  // holds_items also proves that control is not null, which the push_back below relies on.
  if (!holds_items || FindItem(id, item) != nullptr) return E_INVALIDARG;
  control->items.push_back(DialogItem{item, TextOf(label), CDCS_ENABLEDVISIBLE});
  return S_OK;
}

HRESULT FileDialog::RemoveControlItem(DWORD id, DWORD item) {
  DialogControl* control = state_->Find(id);
  if (control == nullptr) return E_INVALIDARG;
  for (auto it = control->items.begin(); it != control->items.end(); ++it) {
    if (it->id != item) continue;
    control->items.erase(it);
    // The removed item must not stay selected; GetSelectedControlItem looks the stored id up among
    // the remaining items.
    if (control->selected_item == item) control->selected_item = 0;
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT FileDialog::RemoveAllControlItems(DWORD id) {
  DialogControl* control = state_->Find(id);
  if (control == nullptr) return E_INVALIDARG;
  control->items.clear();
  control->selected_item = 0;
  return S_OK;
}

HRESULT FileDialog::GetControlItemState(DWORD id, DWORD item, CDCONTROLSTATEF* state) {
  if (state == nullptr) return E_POINTER;
  DialogItem* entry = FindItem(id, item);
  if (entry == nullptr) return E_INVALIDARG;
  *state = entry->state;
  return S_OK;
}

HRESULT FileDialog::SetControlItemState(DWORD id, DWORD item, CDCONTROLSTATEF state) {
  DialogItem* entry = FindItem(id, item);
  if (entry == nullptr || state > CDCS_ENABLEDVISIBLE) return E_INVALIDARG;
  entry->state = state;
  return S_OK;
}

HRESULT FileDialog::GetSelectedControlItem(DWORD id, DWORD* item) {
  if (item == nullptr) return E_POINTER;
  DialogControl* control = state_->Find(id);
  if (control == nullptr) return E_INVALIDARG;
  if (FindItem(id, control->selected_item) == nullptr) return E_FAIL;  // nothing selected
  *item = control->selected_item;
  return S_OK;
}

HRESULT FileDialog::SetSelectedControlItem(DWORD id, DWORD item) {
  if (FindItem(id, item) == nullptr) return E_INVALIDARG;
  // The item was found, so its control exists and Find cannot return null here. No event is fired:
  // OnItemSelected comes only from an action in Perform.
  state_->Find(id)->selected_item = item;
  return S_OK;
}

HRESULT FileDialog::StartVisualGroup(DWORD id, LPCWSTR label) {
  if (state_->open_group != 0) return E_UNEXPECTED;  // groups do not nest
  // Added while no group is open, so the group control itself belongs to no group. Controls added
  // from now until EndVisualGroup carry its id.
  const HRESULT hr = AddControl(id, QD_CONTROL_GROUP, label);
  if (SUCCEEDED(hr)) state_->open_group = id;
  return hr;
}

HRESULT FileDialog::EndVisualGroup() {
  if (state_->open_group == 0) return E_UNEXPECTED;
  state_->open_group = 0;
  return S_OK;
}

HRESULT FileDialog::MakeProminent(DWORD id) {
  // Looked up before the flags are cleared, so an unknown id leaves the prominent control as it
  // is.
  DialogControl* control = state_->Find(id);
  if (control == nullptr) return E_INVALIDARG;
  for (DialogControl& other : state_->controls) other.prominent = false;  // one prominent control
  control->prominent = true;
  return S_OK;
}

HRESULT FileDialog::SetControlItemText(DWORD id, DWORD item, LPCWSTR label) {
  DialogItem* entry = FindItem(id, item);
  if (entry == nullptr) return E_INVALIDARG;
  entry->label = TextOf(label);
  return S_OK;
}

HRESULT CreateFileDialog(bool save, REFIID iid, void** object) {
  auto* dialog = new FileDialog(save ? QD_FILE_DIALOG_SAVE : QD_FILE_DIALOG_OPEN);
  // On success the caller gets a reference of its own. The Release then drops the creating one,
  // which deletes the dialog if the interface was refused.
  const HRESULT hr = dialog->QueryInterface(iid, object);
  dialog->Release();
  return hr;
}

}  // namespace qdwin::shell
