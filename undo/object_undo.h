// Undo of objects. On the page: an insertion is undone by deleting the object and redone from
// a native image of it; a deletion is undone from such an image. In the text or anchored to
// a paragraph: undone from the snapshot of the text, redone from an image of the place.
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
// After the message: an insertion on the page takes the image of the new object (the
// result's low word) and gives the inverse its id; one in the text or in a paragraph keeps an
// image of the place for the redo.
[[nodiscard]] ErrorCode CompleteObjectRecord(HWND window, CEditorInstance* instance, UINT message, LRESULT result,
                                             UndoRecord* record);
// A paste that placed an object (its id attached, or the object now selected): a character
// object is redone from an image of its character, one on the page from its own image and
// undone by deleting it. 14921 when there is no such object.
[[nodiscard]] ErrorCode CompleteObjectPasteRecord(HWND window, CEditorInstance* instance, UndoRecord* record);
// QDM_UNDORESTOREOBJECT: the objects of a native image back in the window; 1 on success.
LRESULT RestoreObjectFromImage(HWND window, CEditorInstance* instance, HGLOBAL image, ErrorCode* error);

}  // namespace qd
