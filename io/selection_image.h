// GetSelectionAsNative: a complete native image (header, one piece per selection piece, the
// document trailer and the section part) of the selection, or of the whole document with the
// whole-document option 0x20.
//
// The image of a selection passes the native checker as a saved document does, so it can be
// loaded, inserted or handed to another window as it is.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/native_image_buffer.h"

namespace qd {

struct CEditorInstance;

// Format 10 (UTF-16 pieces) or 5 (8-bit pieces; a selection whose 8-bit text has more bytes
// than characters cannot be told in positions and fails with 4822). On an error the image
// is empty.
[[nodiscard]] ErrorCode GetSelectionAsNative(CEditorInstance* instance, uint16_t format, uint32_t options,
                                             NativeImage* image);

}  // namespace qd
