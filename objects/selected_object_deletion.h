// Clearing (WM_CLEAR, the clear half of WM_CUT) while an object is being edited or is
// selected: the object goes instead of text.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The active object's id, else the selected object's; 0 when neither.
uint16_t ObjectToClear(const CEditorInstance* instance);
// Deletes that object: 2 when deleted (QDN_CONTENTCHANGED queued), 0 when there is none or
// it could not be deleted (the error reported).
uint32_t ClearSelectedObject(HWND window, CEditorInstance* instance);

}  // namespace qd
