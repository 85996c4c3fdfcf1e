// Header and footer content through native images: the check of a host's image block and
// the copy of one header/footer document into another.
//
// Least form until the native format reader and writer exist: a copy carries the plain text
// only, and an image that passes the checks is refused as not readable yet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

#pragma pack(push, 1)
struct NativeHeader {
  uint16_t version;
  uint16_t piece_count;
  uint32_t piece_offset;
  uint16_t object_count;
  uint32_t object_offset;
};
static_assert(sizeof(NativeHeader) == 14);
static_assert(offsetof(NativeHeader, piece_offset) == 4 && offsetof(NativeHeader, object_offset) == 10);
#pragma pack(pop)

constexpr uint16_t kNativeOldestVersion = 205;
constexpr uint16_t kNativeNewestVersion = 3400;
constexpr ErrorCode kErrorNativeImage = 0x330F;  // a block that is no readable image
constexpr ErrorCode kErrorLoadHeaderFooter = 0x330F;

// Checks a block of `size` bytes before anything reads it: room for the header, a readable
// version, and piece and object offsets inside the block.
[[nodiscard]] ErrorCode CheckNativeImage(const uint8_t* data, size_t size, NativeHeader* header);
// Reads a checked image into a header/footer window, replacing its document.
[[nodiscard]] ErrorCode ReadHeaderFooterContent(HWND window, const uint8_t* data, size_t size,
                                                const NativeHeader& header);
// The target's document becomes a copy of the source's.
[[nodiscard]] ErrorCode CopyDocumentContent(HWND source, HWND target);

}  // namespace qd
