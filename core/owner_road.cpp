/*
 * Delivers a message to the host and returns its answer. NotifyOwner works on an instance the
 * caller already has, while NotifyOwnerOfWindow looks it up from the window.
 */
#include "core/owner_road.h"

#include "core/instance_access.h"
#include "qdwin/user.h"

namespace qd {

LRESULT NotifyOwner(const CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam) {
  if (instance->owner_callback) return instance->owner_callback(message, wparam, lparam);
  if (!instance->top_control_window) return 0;
  return SendMessageW(instance->top_control_window, message, wparam, lparam);
}

LRESULT NotifyOwnerOfWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  // Both targets are copied out so that they can be used after the block that holds the lock has
  // ended.
  OwnerCallback callback = nullptr;
  HWND top = nullptr;
  {
    // The host is called without the instance locked.
    LockedInstance instance(window);
    if (!instance) return 0;
    callback = instance->owner_callback;
    top = instance->top_control_window;
  }
  if (callback) return callback(message, wparam, lparam);
  return top ? SendMessageW(top, message, wparam, lparam) : 0;
}

}  // namespace qd
