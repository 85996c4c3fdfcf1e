/*
 * Finds the instance behind an editor window and locks it for one scope: the class name is checked
 * first, then the handle is read from the window slot and locked.
 */
#include "core/instance_access.h"

#include "core/module_startup.h"
#include "core/wide_text.h"
#include "qdwin/windows.h"

namespace qd {

bool IsEditorWindow(HWND window) {
  if (!IsWindow(window)) return false;
  // Longer class names are cut to seven characters, which still differ from the four of "QD34".
  WCHAR name[8] = {};
  if (GetClassNameW(window, name, 8) == 0) return false;
  return CompareWideText(name, kControlClassName) == 0;
}

HGLOBAL GetInstanceHandle(HWND window) {
  if (!IsEditorWindow(window)) return nullptr;
  return reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(window, kInstanceSlot));
}

LockedInstance::LockedInstance(HWND window) : handle_(GetInstanceHandle(window)) {
  if (handle_) instance_ = static_cast<CEditorInstance*>(GlobalLock(handle_));
  // Clearing the handle after a failed lock keeps the destructor from unlocking what was never
  // locked.
  if (!instance_) handle_ = nullptr;
}

LockedInstance::~LockedInstance() {
  if (handle_) GlobalUnlock(handle_);
}

}  // namespace qd
