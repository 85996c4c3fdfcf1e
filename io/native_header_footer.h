// Header and footer content through native images: the bare pieces that a SectionRecord
// carries for a header or footer window, the image a host hands QDM_LOADHEADERFOOTER, and
// the copy of one header/footer document into another.
//
// A header or footer document of several text blocks is several pieces; they are written
// and read back all, in block order (see section_pieces in native_records.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/errors.h"
#include "io/native_byte_reader.h"
#include "io/native_records.h"
#include "qdwin/types.h"

namespace qd {

struct HeaderFooterSlot;

constexpr ErrorCode kErrorNativeImage = 0x330F;  // a block that is no readable image
constexpr ErrorCode kErrorLoadHeaderFooter = 0x330F;
constexpr ErrorCode kErrorTooManyPieces = 4381;  // more blocks than a SectionRecord can count
constexpr ErrorCode kErrorHeaderFooterObjectsLink = 12572;  // objects for a link without a window

// Checks a block of `size` bytes before anything reads it: room for the header, a readable
// version, and piece and object offsets inside the block.
[[nodiscard]] ErrorCode CheckNativeImage(const uint8_t* data, size_t size, NativeHeader* header);
// Reads a checked image's pieces into a header/footer window, replacing its document.
[[nodiscard]] ErrorCode ReadHeaderFooterContent(HWND window, const uint8_t* data, size_t size,
                                                const NativeHeader& header);
// The target's document becomes a copy of the source's.
[[nodiscard]] ErrorCode CopyDocumentContent(HWND source, HWND target);

// The content of a link's window for a SectionRecord: an image of its whole document (format
// 10 or 5, `options` as the document's save gives them) kept in the slot with its piece count.
// A link without a window leaves the slot without content.
[[nodiscard]] ErrorCode TakeHeaderFooterContent(uint16_t link, uint16_t format, uint32_t options,
                                                HeaderFooterSlot* slot);
// The records of the window's positioned objects for its SectionRecord, kept in the slot
// with their count (none when it has no such objects).
[[nodiscard]] ErrorCode TakeHeaderFooterObjects(HWND window, uint32_t options, HeaderFooterSlot* slot);
// Reads a u16 count and that many object records at the cursor into a link's window.
[[nodiscard]] ErrorCode ReadHeaderFooterObjects(uint16_t link, NativeCursor* source, uint16_t version);
// Reads `pieces` bare pieces at the cursor into the empty document of a link's window and
// lays it out; the cursor ends behind the last piece.
[[nodiscard]] ErrorCode ReadHeaderFooterPieces(uint16_t link, NativeCursor* source, uint16_t version,
                                               uint32_t pieces);

}  // namespace qd
