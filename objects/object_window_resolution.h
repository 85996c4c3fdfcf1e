// Object windows after a change of the screen resolution: their watchers size handles and
// frames at the new resolution, and the windows the host draws take their twips size again.
#pragma once

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The device's horizontal resolution (0xFFFF above 0xFFFE) into the low word of the
// WatcherData of every object window of the owner but OLE objects. The first watcher error,
// or QDERR_OBJECT_WALK when the object list failed.
ErrorCode UpdateObjectWatcherDpi(HWND owner, HDC dc, CEditorInstance* instance);
// Charts, barcodes and drawings of the owner sized, without moving, for the current zoom and
// resolution; QDERR_HOST_OBJECT_RESIZE when the object list failed.
ErrorCode ResizeHostObjectWindows(HWND owner, CEditorInstance* instance, HDC dc);

}  // namespace qd
