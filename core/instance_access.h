// Reaching the CEditorInstance of an editor window.
//
// The instance handle sits in slot 0 of a window of the class "QD34"; any other window is
// never read, so a foreign or stale handle can never make us lock someone else's data. A
// LockedInstance holds the lock for its scope only: no pointer into the instance survives it.
#pragma once

#include "core/editor_instance.h"
#include "qdwin/types.h"

namespace qd {

// True for a live window of the class "QD34".
bool IsEditorWindow(HWND window);
// The instance handle of an editor window; null for any other window or before creation.
HGLOBAL GetInstanceHandle(HWND window);

class LockedInstance {
 public:
  explicit LockedInstance(HWND window);
  ~LockedInstance();
  LockedInstance(const LockedInstance&) = delete;
  LockedInstance& operator=(const LockedInstance&) = delete;

  CEditorInstance* get() const { return instance_; }
  CEditorInstance* operator->() const { return instance_; }
  explicit operator bool() const { return instance_ != nullptr; }

 private:
  HGLOBAL handle_ = nullptr;
  CEditorInstance* instance_ = nullptr;
};

}  // namespace qd
