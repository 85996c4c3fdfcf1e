// What the message road, window lifetime and document reset ask of the embedded-object code.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

inline constexpr ErrorCode kDestroyObjectMissing = 0x3285;  // QDERR_DESTROY_OBJECT_MISSING

// Destroys every object the window owns, in any state; kDestroyObjectMissing when the
// window's object count promised more than the list holds.
[[nodiscard]] ErrorCode DestroyWindowObjects(HWND window, CEditorInstance* instance);
// Destroys the window's objects marked deleted; 1 when one was destroyed.
int DestroyDeletedObjects(HWND window, CEditorInstance* instance);
// Removes the watcher, tells the host (host-drawn kinds), destroys the window unless the host
// keeps an adopted one, and drops the entry; the window, null for an unknown id.
HWND DestroyObjectWindow(uint16_t id);
// Marks every object of the window deleted (the document is replaced).
void MarkWindowObjectsDeleted(HWND window);
// Removes the object that waits to be placed with the mouse.
void CancelObjectInsert(HWND window, CEditorInstance* instance);
// The window of the object with that id when its entry is in use, else null.
HWND GetObjectWindow(uint16_t object_id);
// Whether the window is one of the editor window's embedded object windows.
bool IsObjectWindowOf(HWND editor, HWND window);
void BroadcastToTextFrames(HWND window, CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam);
// Selects the object after the selected one, wrapping (Tab in object-selection mode; in
// selected_object.cpp).
void SelectNextObject(HWND window, CEditorInstance* instance);
// Releases the OLE document of window slot 8 through the OLE object module.
void ReleaseOleDocument(HWND window);

}  // namespace qd
