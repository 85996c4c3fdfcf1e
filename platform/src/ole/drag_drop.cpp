// RegisterDragDrop, RevokeDragDrop and the in-process DoDragDrop loop.
//
// The registration table maps a window to its drop target and holds one reference on each
// target; a guard mutex protects it, and no target is called while it is held. The drag
// loop reads the input of the calling thread's queue one event at a time: the event's
// point and key state are what the source and the target see, so a loop driven by
// injected input is exact. When the queue holds no input, the test's idle hook may add
// some; a loop that still has none cancels, so a drag never waits for input that cannot come.
#include <mutex>
#include <unordered_map>

#include "ole/ole_state.h"
#include "qdwin/ole.h"
#include "qdwin/test_ole.h"
#include "qdwin/user.h"

namespace qdwin::ole {
namespace {

struct Registrations {
  std::mutex mutex;
  std::unordered_map<HWND, IDropTarget*> targets;
};

Registrations& Table() {
  static auto* table = new Registrations();
  return *table;
}

thread_local QD_DRAG_IDLE_PROC idle_hook = nullptr;
thread_local void* idle_context = nullptr;

// The registered target of the window under the point or of its nearest registered
// ancestor, with a reference added; null when none.
IDropTarget* TargetAt(POINT point, HWND* window) {
  *window = nullptr;
  Registrations& table = Table();
  for (HWND w = WindowFromPoint(point); w != nullptr; w = GetParent(w)) {
    std::lock_guard<std::mutex> guard(table.mutex);
    auto it = table.targets.find(w);
    if (it == table.targets.end()) continue;
    it->second->AddRef();
    *window = w;
    return it->second;
  }
  return nullptr;
}

DWORD CurrentKeyState() {
  DWORD keys = 0;
  if (GetKeyState(VK_LBUTTON) < 0) keys |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) keys |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) < 0) keys |= MK_MBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  return keys;
}

struct LoopInput {
  DWORD keys;
  POINT point;
  BOOL escape;
};

// Takes one input event off the queue into *input (other messages are dispatched on the
// way); false when none is left.
bool TakeInput(LoopInput* input) {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL) {
      POINT p{static_cast<SHORT>(LOWORD(msg.lParam)), static_cast<SHORT>(HIWORD(msg.lParam))};
      ClientToScreen(msg.hwnd, &p);
      input->point = p;
      input->keys = (input->keys & ~static_cast<DWORD>(0x7F)) | (LOWORD(msg.wParam) & 0x7F);
      return true;
    }
    if (msg.message == WM_KEYDOWN || msg.message == WM_KEYUP || msg.message == WM_SYSKEYDOWN ||
        msg.message == WM_SYSKEYUP) {
      const bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      DWORD bit = 0;
      if (msg.wParam == VK_CONTROL) bit = MK_CONTROL;
      if (msg.wParam == VK_SHIFT) bit = MK_SHIFT;
      if (bit != 0) input->keys = down ? (input->keys | bit) : (input->keys & ~bit);
      if (msg.wParam == VK_ESCAPE && down) input->escape = TRUE;
      return true;
    }
    if (msg.message == WM_CHAR || msg.message == WM_SYSCHAR) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return false;
}

bool NextInput(LoopInput* input) {
  if (TakeInput(input)) return true;
  if (idle_hook == nullptr) return false;
  idle_hook(idle_context);
  return TakeInput(input);
}

}  // namespace
}  // namespace qdwin::ole

using namespace qdwin::ole;

QDWIN_API HRESULT RegisterDragDrop(HWND window, IDropTarget* target) {
  if (!IsOleInitialized()) return E_OUTOFMEMORY;  // as Windows answers without OleInitialize
  if (target == nullptr) return E_INVALIDARG;
  if (!IsWindow(window)) return DRAGDROP_E_INVALIDHWND;
  Registrations& table = Table();
  {
    std::lock_guard<std::mutex> guard(table.mutex);
    if (table.targets.count(window) != 0) return DRAGDROP_E_ALREADYREGISTERED;
    table.targets.emplace(window, target);
  }
  target->AddRef();
  return S_OK;
}

QDWIN_API HRESULT RevokeDragDrop(HWND window) {
  Registrations& table = Table();
  IDropTarget* target = nullptr;
  {
    std::lock_guard<std::mutex> guard(table.mutex);
    auto it = table.targets.find(window);
    if (it == table.targets.end()) return DRAGDROP_E_NOTREGISTERED;
    target = it->second;
    table.targets.erase(it);
  }
  target->Release();
  return S_OK;
}

QDWIN_API HRESULT DoDragDrop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect) {
  if (data == nullptr || source == nullptr || effect == nullptr) return E_INVALIDARG;
  *effect = DROPEFFECT_NONE;
  if (!IsOleInitialized()) return E_OUTOFMEMORY;
  LoopInput input{CurrentKeyState(), {}, FALSE};
  GetCursorPos(&input.point);
  IDropTarget* current = nullptr;
  HWND current_window = nullptr;
  DWORD chosen = DROPEFFECT_NONE;
  HRESULT result = DRAGDROP_S_CANCEL;
  const DWORD kept = allowed | DROPEFFECT_SCROLL;
  for (;;) {
    const HRESULT go = source->QueryContinueDrag(input.escape, input.keys);
    if (go != S_OK) {
      if (go == DRAGDROP_S_DROP && current != nullptr && (chosen & ~DROPEFFECT_SCROLL) != 0) {
        DWORD dropped = allowed;
        if (FAILED(current->Drop(data, input.keys, input.point, &dropped))) dropped = DROPEFFECT_NONE;
        chosen = dropped & allowed;
        result = chosen != DROPEFFECT_NONE ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
      } else {
        if (current != nullptr) current->DragLeave();
        chosen = DROPEFFECT_NONE;
        result = go == DRAGDROP_S_DROP ? DRAGDROP_S_CANCEL : go;
      }
      break;
    }
    HWND window = nullptr;
    IDropTarget* target = TargetAt(input.point, &window);
    if (window != current_window) {
      if (current != nullptr) {
        current->DragLeave();
        current->Release();
      }
      current = target;
      current_window = window;
      chosen = allowed;
      if (current != nullptr && FAILED(current->DragEnter(data, input.keys, input.point, &chosen))) {
        chosen = DROPEFFECT_NONE;
      }
      // As the loop's regular ticks would, the target learns the point at once.
      if (current != nullptr && chosen != DROPEFFECT_NONE) {
        chosen = allowed;
        if (FAILED(current->DragOver(input.keys, input.point, &chosen))) chosen = DROPEFFECT_NONE;
      }
      if (current == nullptr) chosen = DROPEFFECT_NONE;
    } else {
      if (target != nullptr) target->Release();
      chosen = allowed;
      if (current != nullptr && FAILED(current->DragOver(input.keys, input.point, &chosen))) chosen = DROPEFFECT_NONE;
      if (current == nullptr) chosen = DROPEFFECT_NONE;
    }
    chosen &= kept;
    (void)source->GiveFeedback(chosen);
    if (!NextInput(&input)) input.escape = TRUE;
  }
  if (current != nullptr) current->Release();
  *effect = chosen;
  return result;
}

QDWIN_API void QdTestSetDragIdleHook(QD_DRAG_IDLE_PROC hook, void* context) {
  idle_hook = hook;
  idle_context = context;
}
