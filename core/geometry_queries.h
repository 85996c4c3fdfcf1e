// The geometry answers of the settings and query families: where the caret and a character
// stand, which line, paragraph, character or page lies under a point or holds a position, the
// boxes and baselines of lines, and the extent of the laid-out text.
//
// Everything is read from the line tables as the last pass left them; a character's box and
// the character under a point measure their line again. Document coordinates are twips at
// zoom 100 (x from the layout origin, y from the document top); client coordinates are pixels
// of the window at its zoom and scroll position.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"

namespace qd {

// The QDM_GETCHARRECT record: a document position in, the character's box out.
#pragma pack(push, 1)
struct CharRectRequest {
  int32_t position;
  RECT box;
};
#pragma pack(pop)
static_assert(sizeof(CharRectRequest) == 20 && offsetof(CharRectRequest, box) == 4);

constexpr ErrorCode kErrorLineNotMeasured = 0xB382;  // the line cannot be measured consistently

// The caret point in client (or, with to_screen, screen) pixels: (y << 16) | x, each kept to
// 0..65535. dc may be null (the window's own DC is taken).
uint32_t GetCaretClientPoint(HWND window, const CEditorInstance* instance, HDC dc, bool to_screen);
// The box of the character at a document position: x in layout twips, top and bottom relative
// to its line's top. Answers the line's document y; 0 with *status set when the position's
// line cannot be measured.
int32_t GetCharRectAtPos(HWND window, HDC dc, CEditorInstance* instance, int32_t position, RECT* box,
                         ErrorCode* status);
// The document position of the character boundary under a point (client pixels, or document
// twips with in_twips), -1 when none. box, when given, receives the insertion mark there in
// client pixels.
int32_t GetCharPosAtPoint(HWND window, HDC dc, CEditorInstance* instance, POINT point, bool in_twips, RECT* box,
                          ErrorCode* status);

// The geometry messages of the settings family (caret size and point, text extent, line,
// paragraph and character under a point, character box, caret box); false for any other.
bool HandleGeometrySetting(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                           LRESULT* result);
// The geometry messages of the query family (line box and baseline, pages of lines and
// positions, text width and height); false for any other.
bool HandleGeometryQuery(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                         LRESULT* result, ErrorCode* error);

}  // namespace qd
