// The tables of the message road (sorted, non-overlapping ranges) and their lookups.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/message_families.h"

namespace qd {

struct MessageRange {
  uint16_t first;
  uint16_t last;
};

struct FamilyRange {
  uint16_t first;
  uint16_t last;
  MessageHandler handler;
};

extern const FamilyRange kFamilyRanges[];
extern const size_t kFamilyRangeCount;
extern const uint16_t kRetiredMessages[];
extern const size_t kRetiredMessageCount;
extern const MessageRange kRoutedRanges[];
extern const size_t kRoutedRangeCount;

// The family that owns the message, null for none.
MessageHandler FindMessageFamily(UINT message);
bool IsRetiredMessage(UINT message);
// Whether an active sub-window takes the message (the routed list).
bool IsRoutedMessage(UINT message);

}  // namespace qd
