// Switching all object windows of an editor (see object_window_switching.h).
#include "objects/object_window_switching.h"

#include "core/editor_instance.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/object_watcher.h"
#include "qdwin/user.h"

namespace qd {

namespace {

void EnableAll(HWND owner, BOOL enable) {
  for (uint16_t id = FindNextObject(0, owner, 0, 0); id != 0; id = FindNextObject(id, owner, 0, 0)) {
    ObjectRecord r{};
    if (GetObjectEntry(id, &r) && r.window != nullptr) EnableWindow(r.window, enable);
  }
}

ErrorCode SwitchBehindText(HWND owner, const CEditorInstance* instance, bool on) {
  for (uint16_t id = FindNextObject(0, owner, 0, 0); id != 0; id = FindNextObject(id, owner, 0, 0)) {
    ObjectRecord r{};
    if (GetObjectEntry(id, &r) == 0 || r.window == nullptr || r.mode != kObjectPositioned || r.z_order >= 0) continue;
    ErrorCode rc = kOk;
    const uint32_t watch = ReadObjectWatcherData(r.window, 2, instance->host_mode, &rc);
    if (rc != kOk) return rc;
    rc = WriteObjectWatcherData(r.window, 2, on ? watch | kWatchBehindText : watch & ~kWatchBehindText,
                                instance->host_mode);
    if (rc != kOk) return rc;
  }
  return kOk;
}

}  // namespace

void DisableObjectWindows(HWND owner) { EnableAll(owner, FALSE); }
void EnableObjectWindows(HWND owner) { EnableAll(owner, TRUE); }

ErrorCode SetBehindTextWatcherFlag(HWND owner, CEditorInstance* instance) { return SwitchBehindText(owner, instance, true); }
ErrorCode ClearBehindTextWatcherFlag(HWND owner, CEditorInstance* instance) {
  return SwitchBehindText(owner, instance, false);
}

}  // namespace qd
