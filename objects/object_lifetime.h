// What the message road and window lifetime ask of the embedded-object code.
//
// Least form: the object list holds no objects yet, so a window owns none; the functions
// keep their contract so that the callers stay as they are when objects arrive.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

inline constexpr ErrorCode kDestroyObjectMissing = 0x3285;  // QDERR_DESTROY_OBJECT_MISSING

// Destroys the objects the window owns, as often as its object count says.
[[nodiscard]] ErrorCode DestroyWindowObjects(HWND window, CEditorInstance* instance);
// Destroys the window's objects marked deleted.
void DestroyDeletedObjects(HWND window, CEditorInstance* instance);
// Removes the object that waits to be placed with the mouse.
void CancelObjectInsert(HWND window, CEditorInstance* instance);
// The window of the object with that id when its entry is in use, else null.
HWND GetObjectWindow(uint16_t object_id);
// Whether the window is one of the editor window's embedded object windows.
bool IsObjectWindowOf(HWND editor, HWND window);
void BroadcastToTextFrames(HWND window, CEditorInstance* instance, UINT message, WPARAM wparam, LPARAM lparam);
// Selects the object after the selected one (Tab while an object is selected).
void SelectNextObject(HWND window, CEditorInstance* instance);
// Releases the OLE document of window slot 8 through the OLE object module.
void ReleaseOleDocument(HWND window);

}  // namespace qd
