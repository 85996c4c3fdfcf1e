// LoadNativePieceIntoWindow: one bare native piece read into another editor window at a
// document position (footnote texts travel this way), the window's styles applied and the
// window laid out again afterwards.
//
// The piece is read without the styles of the image it came from (their nodes belong to the
// source window's style sheet, as with header and footer content), unless the reading of
// that image passes its styles on for a window that shares its sheet: footnote texts keep
// their styles so.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/native_byte_reader.h"
#include "qdwin/types.h"

namespace qd {

struct NativeReadContext;

// Reads the piece at the cursor (version 1800, no page-fit test) into the window's document
// at the 0-based position; 0 or the piece's error (41235 without a window or a cursor).
// styles: the context of the image being read that holds the piece, or null.
[[nodiscard]] ErrorCode LoadNativePieceIntoWindow(HWND window, NativeCursor* source, int32_t position,
                                                  const NativeReadContext* styles = nullptr);

}  // namespace qd
