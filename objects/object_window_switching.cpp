// Switching all object windows of an editor (see object_window_switching.h).
#include "objects/object_window_switching.h"

#include <vector>

#include "core/editor_instance.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/object_watcher.h"
#include "qdwin/user.h"

namespace qd {

namespace {

// The owner's live object windows, in list order; `pick` may narrow them.
template <typename Pick>
std::vector<HWND> WindowsOf(HWND owner, Pick pick) {
  // The handles are copied out before any caller acts on them, so a list change set off by
  // EnableWindow or a watcher message cannot upset the walk. Without an object list the result is
  // empty and callers do nothing.
  std::vector<HWND> windows;
  ObjectList* list = Objects();
  if (list == nullptr) return windows;
  for (const ObjectListEntry& e : list->entries()) {
    if (e.owner == owner && IsLive(e) && e.window != nullptr && pick(e)) windows.push_back(e.window);
  }
  return windows;
}

void EnableAll(HWND owner, BOOL enable) {
  for (HWND window : WindowsOf(owner, [](const ObjectListEntry&) { return true; })) EnableWindow(window, enable);
}

// Stops at the first window whose watcher data cannot be read or written; windows handled before
// it keep their new setting, as nothing is rolled back.
ErrorCode SwitchBehindText(HWND owner, const CEditorInstance* instance, bool on) {
  const auto behind = [](const ObjectListEntry& e) { return e.mode == kObjectPositioned && e.z_order < 0; };
  for (HWND window : WindowsOf(owner, behind)) {
    ErrorCode rc = kOk;
    const uint32_t watch = ReadObjectWatcherData(window, 2, instance->host_mode, &rc);
    if (rc != kOk) return rc;
    // Only the kWatchBehindText bit changes: the other bits of the word go back as they were read,
    // so what they hold survives the switch.
    rc = WriteObjectWatcherData(window, 2, on ? watch | kWatchBehindText : watch & ~kWatchBehindText,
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
