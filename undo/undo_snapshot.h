// Snapshots: native images of whole text blocks taken before an action, and their return
// into the document on undo.
//
// A snapshot's range is measured from the document start and from the document end, so
// edits inside its blocks do not move it.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoRecord;

// Takes the record's snapshot unless the previous record holds one of the same blocks.
[[nodiscard]] ErrorCode CaptureUndoSnapshot(CEditorInstance* instance, UndoRecord* record, const UndoRecord* previous);
// A native image (format 10) of caret .. anchor; a negative position leaves that end.
[[nodiscard]] ErrorCode GetRangeAsNative(CEditorInstance* instance, int32_t caret, int32_t anchor, uint32_t options,
                                         HGLOBAL* image);
// Puts the snapshot's blocks back in place of what the document holds there now. What it
// replaces is kept as an image until the snapshot is in, so a failure loses nothing. No
// layout pass runs in between or after: the range put back (or kept) is left selected, and
// the caller's one pass lays it out.
[[nodiscard]] ErrorCode RestoreUndoSnapshot(HWND window, CEditorInstance* instance, const UndoRecord* record,
                                            bool reset_styles);

}  // namespace qd
