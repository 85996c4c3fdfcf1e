/*
 * Adds two allocator counters, since uordblks leaves out separately mapped blocks.
 */
#include "hostkit/heap_meter.h"

#include <malloc.h>

namespace host {

int64_t HeapBytesInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<int64_t>(info.uordblks) + static_cast<int64_t>(info.hblkhd);
}

}  // namespace host
