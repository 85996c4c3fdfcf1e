// The process heap in use, from the allocator's own count (mallinfo2): bytes handed out by
// malloc, both from the arena and as separate mappings. The component and its platform
// allocate everything through malloc, so the growth around an operation is what it keeps.
#pragma once

#include <cstdint>

namespace host {

int64_t HeapBytesInUse();

}  // namespace host
