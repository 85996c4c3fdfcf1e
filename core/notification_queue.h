// The per-window queue of pending notifications. Entries are kept in the order they were first
// queued (ids 1..count); an identical notification queued again only raises the count of its
// entry, so each is delivered at most once per flush.
#pragma once

#include <cstdint>

namespace qd {

struct NotificationEntry {
  uint16_t id;
  int32_t reference_count;
  uint16_t code;
  uint16_t value;
  int32_t parameter;
  uint32_t delivery_flags;  // 0x2: post the WM_COMMAND instead of sending it
};

struct NotificationQueue {
  NotificationEntry* entries;  // malloc'd; null when empty
  uint16_t count;
  uint16_t capacity;
};

}  // namespace qd
