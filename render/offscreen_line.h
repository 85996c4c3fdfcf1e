// Repainting one line of a block from its stored layout, through a bitmap so the screen never
// shows it half drawn (selection painting uses it for the lines it changes).
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;

// Loads, measures and paints the 1-based line with its background and objects, its top at
// y 0 of the DC's current mapping. False when the block's arrays cannot be locked.
bool RepaintLineFromLayout(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, int32_t line);
// Paints the line into a bitmap of the rectangle (the DC's logical units) whose device
// origin is `device_point`, then copies it to the rectangle. 1 when painted, 0 otherwise.
int PaintAreaOffscreen(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, int32_t line,
                       const RECT& rect, POINT device_point);

}  // namespace qd
