// MoveOrSizeObject: an object takes a new rectangle, asked by the host (QDM_MOVEOBJECT,
// QDM_SCALEOBJECT, QDM_RESIZEOBJECT, QDM_SCALEOBJECTPROPORTIONAL) or left by the user's drag.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr ErrorCode QDERR_MOVE_UNKNOWN_OBJECT = 0xAB16;

// rect: document twips, right and bottom exclusive. 1 when the object changed, else 0 (a
// user's window is then put back where the record says); *error 0, the anchoring error or
// QDERR_MOVE_UNKNOWN_OBJECT. A character or paragraph-anchored object moved onto text that
// may not be edited stays at its old place.
int MoveOrSizeObject(HWND owner, CEditorInstance* instance, HDC dc, uint16_t id, UINT message, RECT rect, bool user,
                     ErrorCode* error);

// Sets the object window to its stored rectangle and redraws that area in the owner.
void PutObjectWindowBack(HWND owner, CEditorInstance* instance, HDC dc, uint16_t id);

}  // namespace qd
