// Undo of objects placed on the page: an insertion is undone by deleting the object and
// redone from a native image of it; a deletion is undone from such an image.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct UndoRecord;

bool IsObjectUndoMessage(UINT message);
// Answers the recording flags; 0 leaves the message unrecorded.
uint32_t CaptureObjectUndo(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                           UndoRecord* record, ErrorCode* error);
// After the insertion: the image of the new object (the result's low word) and the inverse's id.
[[nodiscard]] ErrorCode CompleteObjectInsertRecord(HWND window, CEditorInstance* instance, LRESULT result,
                                                   UndoRecord* record);
// QDM_UNDORESTOREOBJECT: the objects of a native image back in the window; 1 on success.
LRESULT RestoreObjectFromImage(HWND window, CEditorInstance* instance, HGLOBAL image, ErrorCode* error);

}  // namespace qd
