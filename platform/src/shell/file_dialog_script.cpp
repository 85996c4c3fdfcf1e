// The queue of the user's actions and the record of the dialogs shown.
#include "shell/file_dialog_script.h"

#include <deque>
#include <mutex>

namespace qdwin::shell {
namespace {

// One mutex covers all three members. Actions leave from the front in the order they were queued,
// and a dialog's position in the shown list is the index that the QdTest functions take.
struct Script {
  std::mutex mutex;
  std::deque<DialogAction> actions;
  // Shared ownership keeps a state readable after its dialog object has been released.
  std::vector<std::shared_ptr<DialogState>> shown;
  // Dialogs are recorded only once a test has used the interface: a host's process never
  // collects them.
  bool recording = false;
};

// The object is allocated once and never deleted, so it stays usable during process exit, whatever
// the order in which other statics are destroyed. C++ makes the first initialisation thread-safe.
Script& TheScript() {
  static auto* script = new Script();
  return *script;
}

// Every QdTest function that scripts an action ends here. Nothing is checked against a dialog at
// this point, since the action may be queued before any dialog exists.
void Queue(DialogAction action) {
  Script& script = TheScript();
  std::lock_guard<std::mutex> guard(script.mutex);
  // Set under the same lock as the push, so a dialog that can take this action is also one that
  // gets recorded.
  script.recording = true;
  script.actions.push_back(std::move(action));
}

// A null text becomes an empty one, because building a string from a null pointer is undefined.
std::u16string TextOf(LPCWSTR text) { return text != nullptr ? std::u16string(text) : std::u16string(); }

// The dialog's state; null for an index never shown. The state outlives the guard: entries
// are only dropped by a reset, which a test does not run while it reads.
DialogState* Shown(UINT dialog) {
  Script& script = TheScript();
  std::lock_guard<std::mutex> guard(script.mutex);
  return dialog < script.shown.size() ? script.shown[dialog].get() : nullptr;
}

// The pointer leads into the recorded string itself. It holds only until that string changes or
// the state is freed, so a caller that needs the text longer must copy it.
LPCWSTR Text(const std::u16string& text) { return text.c_str(); }

}  // namespace

// Moves the front action out and returns with the mutex released, so the caller can run handlers
// or a probe that queue more actions without deadlock. On an empty queue it returns false and
// leaves the output as it was.
bool TakeDialogAction(DialogAction* action) {
  Script& script = TheScript();
  std::lock_guard<std::mutex> guard(script.mutex);
  if (script.actions.empty()) return false;
  *action = std::move(script.actions.front());
  script.actions.pop_front();
  return true;
}

// Stores a share of the live state, not a snapshot, so what the dialog writes later is visible
// through the record. Each recorded call appends an entry, with no search for an earlier one of
// the same state.
void RecordShownDialog(std::shared_ptr<DialogState> state) {
  Script& script = TheScript();
  std::lock_guard<std::mutex> guard(script.mutex);
  if (script.recording) script.shown.push_back(std::move(state));
}

}  // namespace qdwin::shell

using qdwin::shell::DialogAction;
using qdwin::shell::DialogControl;
using qdwin::shell::DialogState;

QDWIN_API void QdTestFileDialogChoose(LPCWSTR name) {
  DialogAction action;
  action.kind = DialogAction::kChoose;
  action.text = qdwin::shell::TextOf(name);
  qdwin::shell::Queue(std::move(action));
}

QDWIN_API void QdTestFileDialogCancel(void) {
  DialogAction action;
  action.kind = DialogAction::kCancel;
  qdwin::shell::Queue(std::move(action));
}

QDWIN_API void QdTestFileDialogFail(HRESULT result) {
  DialogAction action;
  action.kind = DialogAction::kFail;
  action.result = result;
  qdwin::shell::Queue(std::move(action));
}

QDWIN_API void QdTestFileDialogSelectType(UINT index) {
  DialogAction action;
  action.kind = DialogAction::kSelectType;
  // The index is queued as given; file types count from 1.
  action.value = index;
  qdwin::shell::Queue(std::move(action));
}

QDWIN_API void QdTestFileDialogTypeName(LPCWSTR name) {
  DialogAction action;
  action.kind = DialogAction::kTypeName;
  action.text = qdwin::shell::TextOf(name);
  qdwin::shell::Queue(std::move(action));
}

QDWIN_API void QdTestFileDialogSelectItem(DWORD control, DWORD item) {
  DialogAction action;
  action.kind = DialogAction::kSelectItem;
  action.control = control;
  // The value field carries the item's id here, while other kinds use it for a type index or a
  // check state.
  action.value = item;
  qdwin::shell::Queue(std::move(action));
}

QDWIN_API void QdTestFileDialogClick(DWORD control) {
  DialogAction action;
  action.kind = DialogAction::kClick;
  action.control = control;
  qdwin::shell::Queue(std::move(action));
}

QDWIN_API void QdTestFileDialogToggle(DWORD control, BOOL checked) {
  DialogAction action;
  action.kind = DialogAction::kToggle;
  action.control = control;
  // Any nonzero BOOL is stored as 1, so -1 and 1 queue the same action.
  action.value = checked ? 1 : 0;
  qdwin::shell::Queue(std::move(action));
}

// The context pointer is kept as it is and not owned; it must stay valid until the queued action
// has been run or dropped.
QDWIN_API void QdTestFileDialogProbe(QD_FILE_DIALOG_PROBE probe, void* context) {
  DialogAction action;
  action.kind = DialogAction::kProbe;
  action.probe = probe;
  action.context = context;
  qdwin::shell::Queue(std::move(action));
}

// Empties the queue and the record but leaves recording on, so the next dialog shown gets index 0.
// Text pointers obtained earlier may dangle afterwards, as the record gives up its share of each
// state.
QDWIN_API void QdTestResetFileDialogs(void) {
  auto& script = qdwin::shell::TheScript();
  std::lock_guard<std::mutex> guard(script.mutex);
  script.recording = true;
  script.actions.clear();
  script.shown.clear();
}

QDWIN_API UINT QdTestFileDialogCount(void) {
  auto& script = qdwin::shell::TheScript();
  std::lock_guard<std::mutex> guard(script.mutex);
  return static_cast<UINT>(script.shown.size());
}

// Mixes two moments: options and type_index come from the values kept for the showing, while
// final_type_index, the counts, the open flag and the result are read from the state as it is now.
QDWIN_API BOOL QdTestGetFileDialog(UINT dialog, QD_FILE_DIALOG_STATE* state) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  if (shown == nullptr || state == nullptr) return FALSE;
  state->kind = shown->kind;
  state->owner = shown->owner;
  state->options = shown->shown_options;
  state->type_count = static_cast<UINT>(shown->types.size());
  state->type_index = shown->shown_type_index;
  // The state's type index starts at 1 even without any types, so an empty type list is reported
  // as 0 instead.
  state->final_type_index = shown->types.empty() ? 0 : shown->type_index;
  state->advised = shown->advised ? TRUE : FALSE;
  state->open = shown->open ? TRUE : FALSE;
  state->result = shown->result;
  state->control_count = static_cast<UINT>(shown->controls.size());
  return TRUE;
}

QDWIN_API LPCWSTR QdTestFileDialogShownTypeName(UINT dialog, UINT index) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  // Index 1 is types[0]; 0 and anything above the count give null. Testing for 0 first also keeps
  // the subtraction below from wrapping.
  if (shown == nullptr || index < 1 || index > shown->types.size()) return nullptr;
  return qdwin::shell::Text(shown->types[index - 1].name);
}

QDWIN_API LPCWSTR QdTestFileDialogShownTypePattern(UINT dialog, UINT index) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  if (shown == nullptr || index < 1 || index > shown->types.size()) return nullptr;
  return qdwin::shell::Text(shown->types[index - 1].pattern);
}

QDWIN_API LPCWSTR QdTestFileDialogDefaultExtension(UINT dialog) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  return shown != nullptr ? qdwin::shell::Text(shown->default_extension) : nullptr;
}

// Reads the name kept for the showing, not the edit field, which later actions can change.
QDWIN_API LPCWSTR QdTestFileDialogInitialName(UINT dialog) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  return shown != nullptr ? qdwin::shell::Text(shown->shown_name) : nullptr;
}

QDWIN_API LPCWSTR QdTestFileDialogFolder(UINT dialog) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  return shown != nullptr ? qdwin::shell::Text(shown->shown_folder) : nullptr;
}

QDWIN_API LPCWSTR QdTestFileDialogChosenPath(UINT dialog) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  return shown != nullptr ? qdwin::shell::Text(shown->chosen) : nullptr;
}

// Takes the first control with the id, and its position in the list becomes the order. Without a
// match the output struct is left untouched.
QDWIN_API BOOL QdTestGetFileDialogControl(UINT dialog, DWORD id, QD_FILE_DIALOG_CONTROL* control) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  if (shown == nullptr || control == nullptr) return FALSE;
  for (size_t i = 0; i < shown->controls.size(); ++i) {
    const DialogControl& found = shown->controls[i];
    if (found.id != id) continue;
    control->id = found.id;
    control->kind = found.kind;
    control->group = found.group;
    control->state = found.state;
    control->checked = found.checked;
    control->selected_item = found.selected_item;
    control->prominent = found.prominent ? TRUE : FALSE;
    control->item_count = static_cast<UINT>(found.items.size());
    control->order = static_cast<UINT>(i);
    return TRUE;
  }
  return FALSE;
}

// Null means there is no such dialog or control; a control without a label gives an empty string.
QDWIN_API LPCWSTR QdTestFileDialogControlLabel(UINT dialog, DWORD id) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  DialogControl* control = shown != nullptr ? shown->Find(id) : nullptr;
  return control != nullptr ? qdwin::shell::Text(control->label) : nullptr;
}

// Item ids are looked up within one control, so two controls may use the same item id.
QDWIN_API LPCWSTR QdTestFileDialogItemLabel(UINT dialog, DWORD id, DWORD item) {
  DialogState* shown = qdwin::shell::Shown(dialog);
  DialogControl* control = shown != nullptr ? shown->Find(id) : nullptr;
  if (control == nullptr) return nullptr;
  for (const auto& entry : control->items) {
    if (entry.id == item) return qdwin::shell::Text(entry.label);
  }
  return nullptr;
}
