// Creating the window of a text frame: a nested editor window (control id 0x8007) that takes
// its settings and style sheet from its owner.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "objects/object_insert_request.h"
#include "objects/object_record.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The new frame's window in the record being built, with its size, flags and transparency;
// `source` 1 makes an empty frame with the plain border and margins.
[[nodiscard]] ErrorCode CreateTextFrameWindow(HWND owner, CEditorInstance* instance, const ObjectInsertRequest& request,
                                              ObjectRecord* record, int source);

// For a text frame window only: clears its notifications-off and no-display bits, then sets
// the given ones.
void SetTextFrameFlags(HWND window, uint32_t bits);

}  // namespace qd
