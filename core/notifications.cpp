/*
 * Collects notifications per window and later carries them to the host. Handlers add entries
 * through QueueNotification or QueueNotificationEx; FlushNotifications walks them in order and
 * picks SendNotification or PostNotification by the delivery flags. Both senders read the window's
 * settings afresh before calling out. The kStateFlushRunning bit joins the two halves: while it is
 * set, new entries are dropped and a nested flush returns 0.
 */
#include "core/notifications.h"

#include <cstdlib>

#include "core/instance_access.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

// The defaults count: a window without an instance keeps style 0 and no callback, so its
// notifications go to the parent.
struct Delivery {
  HWND parent = nullptr;
  UINT_PTR id = 0;
  uint32_t style_options = 0;
  NotifyCallback callback = nullptr;
};

// What a delivery needs from the window, read under one short lock.
Delivery ReadDelivery(HWND window) {
  Delivery delivery;
  delivery.parent = GetParent(window);
  delivery.id = static_cast<UINT_PTR>(static_cast<uint16_t>(GetDlgCtrlID(window)));
  LockedInstance instance(window);
  if (instance) {
    delivery.style_options = instance->style_options;
    delivery.callback = instance->notify_callback;
  }
  return delivery;
}

NotificationRecord MakeRecord(HWND window, UINT_PTR id, uint16_t code, uint16_t value, int32_t parameter) {
  NotificationRecord record = {};
  record.hwndFrom = window;
  record.idFrom = id;
  record.code = code;
  record.value = value;
  record.handled = 0;
  record.parameter = parameter;
  return record;
}

// The code fills the high word; the low word is the value, or the control id when the value is 0.
// Code 0x300 with id 5 gives 0x03000005, and with value 7 it gives 0x03000007.
WPARAM CommandWord(uint16_t code, uint16_t value, UINT_PTR id) {
  return (static_cast<WPARAM>(code) << 16) | (value != 0 ? value : static_cast<uint16_t>(id));
}

bool Grow(NotificationQueue* queue) {
  if (queue->count < queue->capacity) return true;
  // Capacity runs 4, 8, 16 up to 32768; doubling that wraps to 0 in 16 bits, which the next test
  // catches.
  uint16_t capacity = queue->capacity == 0 ? 4 : static_cast<uint16_t>(queue->capacity * 2);
  if (capacity <= queue->capacity) return false;  // 65535 entries: the queue is full
  // The result goes to a separate pointer because a failed realloc leaves the old block valid, and
  // the queue must go on owning it.
  void* grown = std::realloc(queue->entries, sizeof(NotificationEntry) * capacity);
  if (!grown) return false;
  queue->entries = static_cast<NotificationEntry*>(grown);
  queue->capacity = capacity;
  return true;
}

}  // namespace

uint16_t AddNotificationEntry(NotificationQueue* queue, uint16_t code, uint16_t value, int32_t parameter,
                              uint32_t flags) {
  for (uint16_t i = 0; i < queue->count; ++i) {
    NotificationEntry& entry = queue->entries[i];
    // The delivery flags are part of the comparison, so the same code queued once for sending and
    // once for posting makes two entries.
    if (entry.code == code && entry.value == value && entry.parameter == parameter && entry.delivery_flags == flags) {
      ++entry.reference_count;
      return entry.id;
    }
  }
  if (!Grow(queue)) return 0;
  // Entries leave only all together, so ids are always 1..count and a new one goes last.
  NotificationEntry& entry = queue->entries[queue->count];
  entry.id = static_cast<uint16_t>(queue->count + 1);
  entry.reference_count = 1;
  entry.code = code;
  entry.value = value;
  entry.parameter = parameter;
  entry.delivery_flags = flags;
  ++queue->count;
  return entry.id;
}

void QueueNotificationEx(CEditorInstance* instance, uint16_t code, uint16_t value, int32_t parameter,
                         uint32_t flags) {
  // Dropping entries during a flush keeps the array from growing under the loop in
  // FlushNotifications.
  if ((instance->state_bits & kStateFlushRunning) || (instance->style_options & kStyleNotificationsOff)) return;
  AddNotificationEntry(&instance->notifications, code, value, parameter, flags);
}

void QueueNotification(CEditorInstance* instance, uint16_t code, uint16_t value, uint32_t flags) {
  QueueNotificationEx(instance, code, value, 0, flags);
}

LRESULT SendNotification(HWND window, uint16_t code, uint16_t value, int32_t parameter) {
  Delivery delivery = ReadDelivery(window);
  if (delivery.style_options & kStyleNotificationsOff) return 0;
  NotificationRecord record = MakeRecord(window, delivery.id, code, value, parameter);
  if (delivery.callback) return static_cast<LRESULT>(delivery.callback(&record));
  if (delivery.style_options & kStyleSelfNotify) {
    return SendMessageW(window, QDM_SELFNOTIFY, delivery.id, reinterpret_cast<LPARAM>(&record));
  }
  // Both messages go out one after the other, and the parent picks the answer that counts by
  // setting handled in the record during WM_NOTIFY.
  LRESULT notify_answer = SendMessageW(delivery.parent, WM_NOTIFY, delivery.id, reinterpret_cast<LPARAM>(&record));
  LRESULT command_answer = SendMessageW(delivery.parent, WM_COMMAND, CommandWord(code, value, delivery.id),
                                        reinterpret_cast<LPARAM>(window));
  return record.handled ? notify_answer : command_answer;
}

void PostNotification(HWND window, uint16_t code, uint16_t value, int32_t parameter) {
  Delivery delivery = ReadDelivery(window);
  NotificationRecord record = MakeRecord(window, delivery.id, code, value, parameter);
  if (delivery.callback) {
    delivery.callback(&record);
    return;
  }
  if (delivery.style_options & kStyleSelfNotify) {
    SendMessageW(window, QDM_SELFNOTIFY, delivery.id, reinterpret_cast<LPARAM>(&record));
    return;
  }
  // WM_NOTIFY has to be sent even here, because its record lives on this stack frame; WM_COMMAND
  // carries plain values and can wait in the message queue.
  SendMessageW(delivery.parent, WM_NOTIFY, delivery.id, reinterpret_cast<LPARAM>(&record));
  PostMessageW(delivery.parent, WM_COMMAND, CommandWord(code, value, delivery.id), reinterpret_cast<LPARAM>(window));
}

int FlushNotifications(HWND window, CEditorInstance* instance) {
  if ((instance->state_bits & kStateFlushRunning) || (instance->style_options & kStyleNotificationsOff) ||
      (instance->behaviour_options2 & kBehaviour2NotificationsHeld)) {
    return 0;
  }
  // Set before the first call to the host, so that a message handled inside a notification cannot
  // start a second delivery of the same entries.
  instance->state_bits |= kStateFlushRunning;
  int content_changed = 0;
  // The host may send messages from inside a notification; re-read the count every time.
  for (uint16_t i = 0; i < instance->notifications.count; ++i) {
    // A copy, since the call below runs host code and the array may be freed before the code is
    // compared.
    NotificationEntry entry = instance->notifications.entries[i];
    if (entry.delivery_flags & kDeliveryPost) {
      PostNotification(window, entry.code, entry.value, entry.parameter);
    } else {
      SendNotification(window, entry.code, entry.value, entry.parameter);
    }
    if (entry.code == QDN_CONTENTCHANGED) content_changed = 1;
  }
  const RECT& update = instance->update_rect;
  // The update notification comes after the queued ones and needs a rectangle with an area; with
  // an empty one the pending bit stays set for a later flush.
  if ((instance->state_bits & kStateUpdatePending) && update.right > update.left && update.bottom > update.top) {
    SendNotification(window, QDN_UPDATEAREA, 0, 0);
    instance->state_bits &= static_cast<uint16_t>(~kStateUpdatePending);
  }
  ClearNotificationQueue(&instance->notifications);
  instance->state_bits &= static_cast<uint16_t>(~kStateFlushRunning);
  return content_changed;
}

// A non-zero hold sets the bit; a zero hold puts back the state given in previous. The return
// value is the state before the call, so holds can nest: an inner hold returns 1, and releasing it
// with previous 1 leaves the outer hold in force.
uint32_t HoldNotifications(CEditorInstance* instance, uint32_t hold, uint32_t previous) {
  uint32_t before = instance->behaviour_options2 & kBehaviour2NotificationsHeld ? 1 : 0;
  bool held = hold != 0 ? true : previous != 0;
  if (held) {
    instance->behaviour_options2 |= kBehaviour2NotificationsHeld;
  } else {
    instance->behaviour_options2 &= ~kBehaviour2NotificationsHeld;
  }
  return before;
}

void ClearNotificationQueue(NotificationQueue* queue) {
  std::free(queue->entries);
  queue->entries = nullptr;
  queue->count = 0;
  queue->capacity = 0;
}

}  // namespace qd
