// Document protection and the object windows: whether an anchor position may be edited, and
// locking the objects the protection keeps from being moved or sized.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// false in a read-only document, and in a protected one outside its editable regions while
// they are in force.
bool IsObjectPositionEditable(const CEditorInstance* instance, int32_t position);

// Protection on with regions in force: objects outside editable text lose their mouse moving
// and sizing; images are set read-only, text frames protected. OLE objects are never locked.
ErrorCode LockObjectWindows(HWND owner, CEditorInstance* instance);
// Protection or read-only off: the record's rights come back.
ErrorCode UnlockObjectWindows(HWND owner, CEditorInstance* instance);

}  // namespace qd
