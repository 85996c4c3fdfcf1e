// Undo of objects. On the page: an insertion is undone by deleting the object and redone from
// a native image of it; a deletion is undone from such an image. In the text or anchored to
// a paragraph: undone from the snapshot of the text, redone from an image of the place.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qd34.h"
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
// A paste that placed an object (its id attached, or the selected object that took it): a
// character object is redone from an image of its character, one in a paragraph from an image
// of the paragraph, one on the page from its own image and undone by deleting it. 14921 when
// there is no such object.
[[nodiscard]] ErrorCode CompleteObjectPasteRecord(HWND window, CEditorInstance* instance, UndoRecord* record);
// WM_CUT and WM_CLEAR while an object is active or selected: recorded as its deletion, the
// replay the message until the completion; 0 when no object goes (a text clear).
uint32_t CaptureObjectClear(HWND window, UINT message, CEditorInstance* instance, UndoRecord* record,
                            ErrorCode* error);
// After it: the replay of the deletion (a character or paragraph object by its place, one on
// the page by its id).
[[nodiscard]] ErrorCode CompleteObjectClearRecord(HWND window, CEditorInstance* instance, LRESULT result,
                                                  UndoRecord* record);
// The dialog record into the undo record: the record with its barcode text in one block (the
// format lists left out), its description a fixed block of the record's own (the held
// block). 14929 for a record with the host's barcode data, 6725 when memory is short.
[[nodiscard]] ErrorCode CopyObjectDialogRecordForUndo(const ObjectDialogRecord& dialog, UndoRecord* record);
// QDM_UNDORESTOREOBJECT: the objects of a native image back in the window; 1 on success.
LRESULT RestoreObjectFromImage(HWND window, CEditorInstance* instance, HGLOBAL image, ErrorCode* error);

}  // namespace qd
