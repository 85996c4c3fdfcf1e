// The document-level tail of a native image (version 610 and later): the SectionPart, read
// into the window's SectionList before the pieces that point into it, and the
// DocumentTrailer, read after the objects.
//
// Both are found by walking the pieces and objects from the first piece; every walk and
// every record is bounded by the image, and a part that does not fit is an error.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/native_byte_reader.h"
#include "qdwin/types.h"

namespace qd {

struct WalkedPieces;

struct CEditorInstance;

// Fills the SectionList from the SectionPart; the cursor (at the first piece) is not moved.
// *size receives the bytes of the SectionPart. On an error the list is empty again.
[[nodiscard]] ErrorCode ReadDocumentSettings(HWND window, const NativeCursor& pieces, uint32_t piece_count,
                                             uint32_t object_count, uint16_t version, CEditorInstance* instance,
                                             uint64_t* size, const WalkedPieces* walked = nullptr);

// Reads the DocumentTrailer at the cursor (where the objects end) and leaves the cursor
// behind it. settings: a DocumentSettings record or null.
[[nodiscard]] ErrorCode ReadDocumentTrailer(HWND window, CEditorInstance* instance, NativeCursor* source,
                                            uint8_t* settings);

}  // namespace qd
