/*
 * Picks the object that a clear command applies to, deletes it through DeleteEmbeddedObject and
 * turns the outcome into the command's answer, queuing the content notice only on success.
 */
#include "objects/selected_object_deletion.h"

#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/notifications.h"
#include "objects/object_insertion.h"
#include "objects/object_list.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr uint32_t kTrackableDeletion = 0x8000000;

}  // namespace

uint16_t ObjectToClear(const CEditorInstance* instance) {
  // The active object goes first. A window that yields id 0 is skipped, so the selected object
  // still gets its turn.
  for (HWND window : {instance->active_object_window, instance->selected_object_window}) {
    if (window == nullptr) continue;
    const uint16_t id = GetObjectIdFromWindow(window);
    if (id != 0) return id;
  }
  return 0;
}

uint32_t ClearSelectedObject(HWND window, CEditorInstance* instance) {
  const uint16_t id = ObjectToClear(instance);
  if (id == 0) return 0;
  ErrorCode error = kOk;
  (void)DeleteEmbeddedObject(window, instance, nullptr, id, kTrackableDeletion, 1, &error);
  if (error != kOk) {
    // A missing object ends quietly with 0; other errors are reported first.
    if (error != QDERR_NO_OBJECT) ReportError(window, error, 1);
    return 0;
  }
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  return 2;
}

}  // namespace qd
