// The native image of a whole document: the header and one piece per text block, and the
// measured size of the complete image.
//
// Least form of the selection images: every call covers the whole document; images of a
// selection come with the selection walk.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/native_image_buffer.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct PieceTextScan;

constexpr uint16_t kFormatOlderNative = 5;
constexpr uint16_t kFormatNative = 10;
constexpr ErrorCode kErrorImageNoMemory = 6786;  // QDERR_IMAGENOMEMORY

// A new image of the header and every piece (format 10 UTF-16, 5 8-bit), with room for
// `room_after` more bytes (the trailer a caller appends) already reserved. On an error the
// image is empty.
// With text, each piece's text is counted for the check as it is written.
[[nodiscard]] ErrorCode BuildNativeImage(CEditorInstance* instance, uint16_t format, uint32_t options,
                                         NativeImage* image, size_t room_after = 0, PieceTextScan* text = nullptr);
// Writes the header of an image without pieces into an empty image. On an error the image
// is empty.
[[nodiscard]] ErrorCode StartNativeImage(NativeImage* image);
// Ends a piece whose text is written: stores its record's length at `record_length_at` and
// counts the piece in the header.
[[nodiscard]] ErrorCode FinishNativePiece(NativeImage* image, size_t record_length_at, uint32_t record_length);
// Appends one piece per text block and raises the header's piece count for each. The pieces
// are planned in document order, then written. On an error the caller frees the image.
[[nodiscard]] ErrorCode AppendNativePieces(CEditorInstance* instance, uint16_t format, uint32_t options,
                                           NativeImage* image, PieceTextScan* text = nullptr);
// The byte size of the document's complete native image, trailer included, as a format-10
// save writes it; with the owner window, its positioned objects' records included.
[[nodiscard]] ErrorCode GetNativeDocumentSize(CEditorInstance* instance, uint64_t* size, HWND owner = nullptr);

}  // namespace qd
