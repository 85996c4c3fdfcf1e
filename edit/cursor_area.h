// The cursor hit test: which kind of area lies under a client point (editable text, nothing to
// edit, ...). Hosts that draw the cursor themselves ask it through QDM_HITTEST.
//
// Fields, tables, embedded objects and dragging do not exist yet, so only editable text (1)
// and nothing to edit (5) are answered; their areas join when those subsystems do.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

constexpr int kAreaText = 1;
constexpr int kAreaNothingToEdit = 5;

// With use_given_point the packed client point is used, else the cursor position.
int HitTestCursorArea(HWND window, CEditorInstance* instance, HDC dc, WPARAM use_given_point, LPARAM point,
                      uint16_t* field_id);

}  // namespace qd
