// The internal watcher of object windows and of the OLE module's editor subclass.
#include "objects/object_watcher.h"
#include "objects/object_window_proc.h"

#include <vector>

#include "objects/object_list.h"
#include "objects/saved_procedure_table.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace qd {

namespace {

constexpr uintptr_t kInternalWatcher = 2;

ObjectListEntry* LiveEntryOf(HWND window) {
  ObjectList* list = Objects();
  if (list == nullptr) return nullptr;
  ObjectListEntry* found = list->FindWindow(window);
  if (found != nullptr && (found->state & kObjectDeleted) == 0) return found;
  // A deleted entry may still hold the window while a live one took it over.
  for (ObjectListEntry& e : list->entries()) {
    if (e.window == window && (e.state & kObjectDeleted) == 0) return &e;
  }
  return nullptr;
}

// The previous procedure of every watched window, kept beside the entries' own copy so that
// each message finds it without a walk over the list. Process-wide, windows' thread only.
SavedProcedureTable& Saved() {
  static SavedProcedureTable saved;
  return saved;
}

void SetSavedProcedure(HWND window, WNDPROC procedure) { Saved().Set(window, procedure); }

void ForgetSavedProcedure(HWND window) { Saved().Erase(window); }

WNDPROC SavedProcedureOf(HWND window) { return Saved().Find(window); }

// Editor windows with a foreign procedure in front: the window, the foreign procedure and
// the editor's own. Process-wide, used on the windows' thread only.
struct EditorSubclass {
  HWND editor;
  WNDPROC foreign;
  WNDPROC previous;
};
std::vector<EditorSubclass>& Subclasses() {
  static std::vector<EditorSubclass> table;
  return table;
}

const EditorSubclass* SubclassOf(HWND editor) {
  for (const EditorSubclass& s : Subclasses()) {
    if (s.editor == editor) return &s;
  }
  return nullptr;
}

// The messages the OLE module answers for the editor window.
bool ForeignOwns(UINT message, WPARAM wparam) {
  if (message == QDM_CREATEOBJECTBYID || message == 1240 || message == WM_PASTE) return true;
  return (message == QDM_INSERTOBJECT || message == QDM_INSERTOBJECTEX) && wparam >= 1 && wparam <= 4;
}

LRESULT CALLBACK EditorSubclassProc(HWND editor, UINT message, WPARAM wparam, LPARAM lparam) {
  const EditorSubclass* s = SubclassOf(editor);
  if (s == nullptr) return DefWindowProcW(editor, message, wparam, lparam);
  const WNDPROC previous = s->previous;
  if (ForeignOwns(message, wparam)) return CallWindowProcW(s->foreign, editor, message, wparam, lparam);
  return CallWindowProcW(previous, editor, message, wparam, lparam);
}

}  // namespace

uintptr_t CreateObjectWatcher(HWND window, uintptr_t /*procedure*/, uint32_t data, uint16_t /*host_mode*/,
                              ErrorCode* error) {
  *error = kOk;
  ObjectListEntry* entry = LiveEntryOf(window);
  if (entry == nullptr) {
    *error = QDERR_INSERT_FAILED;
    return 0;
  }
  entry->watcher_data = data;
  if (entry->saved_procedure == nullptr) {
    entry->saved_procedure = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    SetSavedProcedure(window, entry->saved_procedure);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ObjectWindowProc));
  }
  return kInternalWatcher;
}

uint32_t ReadObjectWatcherData(HWND window, int /*code*/, uint16_t /*host_mode*/, ErrorCode* error) {
  *error = kOk;
  const ObjectListEntry* entry = LiveEntryOf(window);
  return entry ? entry->watcher_data : 0;
}

ErrorCode WriteObjectWatcherData(HWND window, int /*code*/, uint32_t value, uint16_t /*host_mode*/) {
  if (ObjectListEntry* entry = LiveEntryOf(window)) entry->watcher_data = value;
  return kOk;
}

ErrorCode DestroyObjectWatcher(HWND window, uintptr_t /*watcher*/, uint16_t /*host_mode*/) {
  ObjectList* list = Objects();
  if (list == nullptr) return kOk;
  for (ObjectListEntry& e : list->entries()) {
    if (e.window != window || e.saved_procedure == nullptr) continue;
    if (IsWindow(window)) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(e.saved_procedure));
    e.saved_procedure = nullptr;
    e.watcher_data = 0;
    ForgetSavedProcedure(window);
  }
  return kOk;
}

namespace {

// The messages of a move, straight to the saved procedure: a scroll step moves hundreds of
// windows, and the object window behaviour answers none of them. qdwin's procedures are plain
// functions (no thunks for CallWindowProcW to resolve), and the send that brought the message
// holds the window.
LRESULT PassMoveMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC previous = SavedProcedureOf(window);
  // The placement of object windows keeps their places; a move by anyone else it must hear of.
  if (message == WM_WINDOWPOSCHANGED) NoteObjectWindowMoved(window);
  return previous != nullptr ? previous(window, message, wparam, lparam) : 0;
}

[[gnu::noinline]] LRESULT WatchedWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC previous = SavedProcedureOf(window);
  LRESULT consumed = 0;
  if (HandleObjectWindowMessage(window, message, wparam, lparam, previous, &consumed)) return consumed;
  if (previous == nullptr) return 0;
  const LRESULT answer = CallWindowProcW(previous, window, message, wparam, lparam);
  if (message == WM_NCDESTROY) ForgetSavedProcedure(window);
  return answer;
}

}  // namespace

void PrefetchSavedProcedure(HWND window) { Saved().Prefetch(window); }

LRESULT CALLBACK ObjectWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED || message == WM_MOVE) {
    return PassMoveMessage(window, message, wparam, lparam);
  }
  return WatchedWindowMessage(window, message, wparam, lparam);
}

uintptr_t SubclassEditorWindow(HWND editor, WNDPROC procedure) {
  if (procedure == nullptr || SubclassOf(editor) != nullptr) return 0;
  const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(editor, GWLP_WNDPROC));
  Subclasses().push_back({editor, procedure, previous});
  SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditorSubclassProc));
  return kInternalWatcher;
}

void RemoveEditorSubclass(HWND editor) {
  std::vector<EditorSubclass>& table = Subclasses();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].editor != editor) continue;
    if (IsWindow(editor)) SetWindowLongPtrW(editor, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(table[i].previous));
    table.erase(table.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

}  // namespace qd
