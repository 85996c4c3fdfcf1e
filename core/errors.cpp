#include "core/errors.h"

#include <vector>

#include "core/instance_access.h"
#include "core/notifications.h"
#include "qd34.h"

namespace qd {
namespace {

constexpr ErrorCode kFirstError = 64;

// The one pending error of the process, in its public form; 0 when none. Unguarded: all
// editor windows run on one thread.
uint32_t g_pending_error = 0;

bool RecordError(ErrorCode code, uint8_t extra) {
  if (code < kFirstError || g_pending_error != 0) return false;
  g_pending_error = PackErrorCode(code, extra);
  return true;
}

}  // namespace

void ThrowError(ErrorCode code) { throw ErrorException{code}; }

uint32_t PackErrorCode(ErrorCode code, uint8_t extra) {
  uint32_t number = code & 0x3F;
  uint32_t area = (code >> 6) & 0x3F;
  uint32_t error_class = (code >> 12) & 0xF;
  uint32_t extra_byte = extra != 0 ? extra : 1;
  return number | (area << 8) | ((extra_byte << 16) & 0xFFFFFF) | (error_class << 24);
}

// An object marked deleted is destroyed after the message whatever happens; its notice must
// reach the host first, or a host that keeps ids acts on the object that reuses the id.
static void ClearQueueKeepingDeletionNotices(NotificationQueue* queue) {
  std::vector<NotificationEntry> kept;
  for (uint16_t i = 0; i < queue->count; ++i) {
    if (queue->entries[i].code == QDN_OBJECTDELETED) kept.push_back(queue->entries[i]);
  }
  ClearNotificationQueue(queue);
  for (const NotificationEntry& e : kept) (void)AddNotificationEntry(queue, e.code, e.value, e.parameter, e.delivery_flags);
}

void ReportError(HWND window, ErrorCode code, uint8_t extra) {
  if (code < kFirstError || g_pending_error != 0) return;
  {
    LockedInstance instance(window);
    if (instance) ClearQueueKeepingDeletionNotices(&instance->notifications);
  }
  RecordError(code, extra);
  SendNotification(window, QDN_ERROR, 0, 0);
}

void ReportErrorDeferred(HWND window, ErrorCode code, uint8_t extra) {
  if (!RecordError(code, extra)) return;
  LockedInstance instance(window);
  if (instance) QueueNotification(instance.get(), QDN_ERROR, 0, 1);
}

uint32_t TakePendingError() {
  uint32_t value = g_pending_error;
  g_pending_error = 0;
  return value;
}

uint32_t PeekPendingError() { return g_pending_error; }

void RestorePendingError(uint32_t value) { g_pending_error = value; }

}  // namespace qd

QD_EXPORT DWORD QDGetErrorCode(void) { return qd::TakePendingError(); }

QD_EXPORT DWORD GetErrorCode(void) { return qd::TakePendingError() & 0xFFFFFF; }
