// The cursor hit test: which kind of area lies under a client point (editable text, the
// selection band, nothing to edit, an object waiting to be placed, ...), the editability of
// a point, and the cursor WM_SETCURSOR sets for the area. Hosts that draw the cursor
// themselves ask the area through QDM_HITTEST.
//
// A text field under the point is area 4 (the field's id given back). Tables, header and
// footer windows, embedded objects and dragging join with their subsystems; until then their
// areas (3, 6, 7 to 11, 13 to 15) are never answered.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

constexpr int kAreaText = 1;
constexpr int kAreaSelectionBand = 2;
constexpr int kAreaColumnBorder = 3;
constexpr int kAreaField = 4;
constexpr int kAreaNothingToEdit = 5;
constexpr int kAreaColumnSelection = 6;
constexpr int kAreaObjectPlacement = 12;

// With use_given_point the packed client point is used, else the cursor position.
int HitTestCursorArea(HWND window, CEditorInstance* instance, HDC dc, WPARAM use_given_point, LPARAM point,
                      uint16_t* field_id);
// The editability (0 = not editable) at a document point (twips); block, line and character
// index are found when not given (null or 0) and kept for the caller.
int IsEditableAtPoint(HWND window, POINT point, HDC dc, CEditorInstance* instance, CTextBlock** block,
                      int32_t* line, int32_t* char_index);
// WM_SETCURSOR: 1 when a cursor was set, else the default handling's answer.
LRESULT HandleSetCursor(HWND window, CEditorInstance* instance, HDC dc, HWND under, LPARAM lparam);

}  // namespace qd
