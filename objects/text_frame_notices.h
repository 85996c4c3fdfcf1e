// What the owner makes of the notifications its text frames send it as WM_COMMAND: the host
// hears of them as the owner's, with the frame's id in the high word of the parameter.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

LRESULT HandleTextFrameNotice(HWND editor, CEditorInstance* instance, HWND frame, UINT code, uint16_t value,
                              uint16_t id);

}  // namespace qd
