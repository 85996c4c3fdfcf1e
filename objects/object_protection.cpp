// Objects under document protection (see object_protection.h).
#include "objects/object_protection.h"

#include "core/editor_instance.h"
#include "fields/edit_permissions.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_list.h"
#include "objects/object_record.h"
#include "objects/object_watcher.h"
#include "qd34.h"
#include "qdwin/user.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"

namespace qd {

namespace {

// Takes mouse moving and sizing away from a document's objects and gives them back. Locking and
// unlocking share one walk over the owner's objects, which hands a step the id, a copy of the
// record and the current watcher word. The step changes rights in that word, writes it back and
// messages image, signature and text frame windows. The record's flags are read but not changed,
// so unlocking can rebuild the rights from them. The first error ends the walk, and objects
// already handled stay as they are.
constexpr UINT kImageSetOption = 1128;
constexpr WPARAM kImageReadOnly = 1024;
constexpr WPARAM kImageEditable = 512;
constexpr UINT kFrameSetProtection = 1993;
constexpr WPARAM kFrameProtect = 0x8;
constexpr WPARAM kFrameLift = 0x8000;

template <typename Step>
ErrorCode ForEachObject(HWND owner, CEditorInstance* instance, Step step) {
  // Id 0 both starts the search and marks its end.
  for (uint16_t id = FindNextObject(0, owner, 0, 0); id != 0; id = FindNextObject(id, owner, 0, 0)) {
    ObjectRecord r{};
    if (GetObjectEntry(id, &r) == 0 || !IsLive(r) || r.window == nullptr || GetObjectKind(r) == kKindOle) continue;
    ErrorCode rc = kOk;
    const uint32_t watch = ReadObjectWatcherData(r.window, 2, instance->host_mode, &rc);
    if (rc != kOk) return rc;
    if ((rc = step(id, r, watch)) != kOk) return rc;
  }
  return kOk;
}

}  // namespace

bool IsObjectPositionEditable(const CEditorInstance* instance, int32_t position) {
  return IsPositionEditable(instance, position) != 0;
}

ErrorCode LockObjectWindows(HWND owner, CEditorInstance* instance) {
  return ForEachObject(owner, instance, [&](uint16_t id, const ObjectRecord& r, uint32_t watch) {
    // A positioned object without a paragraph anchor skips the text test and is locked wherever it
    // stands.
    if (!IsPositioned(r) || IsParagraphAnchored(r)) {
      const int32_t position = GetObjectTextPosition(instance, id, nullptr);
      // The text position is one ahead of what the check takes: 1 is tested as 0. A position of 0
      // or less falls through to locking.
      if (position > 0 && IsObjectPositionEditable(instance, position - 1)) return kOk;
    }
    // Clearing two bits keeps the rest of the word, such as the selected bit and the resolution.
    const ErrorCode rc = WriteObjectWatcherData(r.window, 2, watch & ~(kWatchMovable | kWatchSizeable), instance->host_mode);
    const int kind = GetObjectKind(r);
    if (kind == kKindImage || kind == kKindSignature) SendMessageW(r.window, kImageSetOption, kImageReadOnly, 0);
    if (kind == kKindTextFrame) SendMessageW(r.window, kFrameSetProtection, kFrameProtect, 0);
    return rc;
  });
}

ErrorCode UnlockObjectWindows(HWND owner, CEditorInstance* instance) {
  return ForEachObject(owner, instance, [&](uint16_t, const ObjectRecord& r, uint32_t watch) {
    if ((r.flags & kObjectNotMovable) == 0) watch |= kWatchMovable;
    if ((r.flags & kObjectNotSizeable) == 0) watch |= kWatchSizeable;
    const ErrorCode rc = WriteObjectWatcherData(r.window, 2, watch, instance->host_mode);
    const int kind = GetObjectKind(r);
    if (kind == kKindImage || kind == kKindSignature) SendMessageW(r.window, kImageSetOption, kImageEditable, 0);
    if (kind == kKindTextFrame) SendMessageW(r.window, kFrameSetProtection, kFrameLift, 0);
    return rc;
  });
}

}  // namespace qd
