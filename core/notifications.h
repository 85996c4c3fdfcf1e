// Host notifications: queued by handlers while they work and delivered after the outermost
// message, or sent at once when the host's answer is needed now.
//
// Roads, in order of preference: the window's NotifyCallback, QDM_SELFNOTIFY to the window
// itself (style bit 0x20000), or WM_NOTIFY then WM_COMMAND to the parent.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

// Instance bits the notification road reads.
constexpr uint32_t kStyleNotificationsOff = 0x80000000;
constexpr uint32_t kStyleSelfNotify = 0x20000;
constexpr uint16_t kStateFlushRunning = 0x40;
constexpr uint16_t kStateUpdatePending = 0x80;
constexpr uint32_t kBehaviour2NotificationsHeld = 0x2;
constexpr uint32_t kDeliveryPost = 0x2;

void QueueNotification(CEditorInstance* instance, uint16_t code, uint16_t value, uint32_t flags);
void QueueNotificationEx(CEditorInstance* instance, uint16_t code, uint16_t value, int32_t parameter,
                         uint32_t flags);
// Adds the entry or raises the count of an equal one; returns the entry's id (0 when memory ran out).
uint16_t AddNotificationEntry(NotificationQueue* queue, uint16_t code, uint16_t value, int32_t parameter,
                              uint32_t flags);
LRESULT SendNotification(HWND window, uint16_t code, uint16_t value, int32_t parameter);
void PostNotification(HWND window, uint16_t code, uint16_t value, int32_t parameter);
// Delivers and empties the queue; 1 when QDN_CONTENTCHANGED was among the delivered ones.
int FlushNotifications(HWND window, CEditorInstance* instance);
uint32_t HoldNotifications(CEditorInstance* instance, uint32_t hold, uint32_t previous);
// Drops every queued entry without delivering it.
void ClearNotificationQueue(NotificationQueue* queue);

}  // namespace qd
