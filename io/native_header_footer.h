// Header and footer content through native images: the check of a host's image block and
// the copy of one header/footer document into another.
//
// Least form until the native format reader and writer exist: a copy carries the plain text
// only, and an image that passes the checks is refused as not readable yet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "io/native_records.h"
#include "qdwin/types.h"

namespace qd {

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
