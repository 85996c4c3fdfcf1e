// What layout asks of embedded objects: placing paragraph-anchored objects and the windows
// of objects anchored as characters, and the extents objects give a line.
//
// Least form: no object is placed by layout yet, so every answer is "none" (0) and the
// placing calls do nothing.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;

// Moves the block's paragraph-anchored objects of the range (1-based, inclusive) under
// (left, top + block top); the lowest object bottom, 0 when none.
int32_t MoveParagraphObjects(const CEditorInstance* instance, CTextBlock* block, int first, int last, int32_t left,
                             int32_t top);
// Moves the windows of the objects anchored as characters in the line (line flag 0x200000).
void PlaceInlineObjectWindowsOfLine(const CEditorInstance* instance, CTextBlock* block, int32_t line);
// Places the windows of every object character of the line at its drawn position.
void PlaceInlineObjectWindows(HWND window, HDC dc, LineFormatRecord* record, CEditorInstance* instance,
                              CTextBlock* block, TextBlockAccess* access);
// The lowest bottom of the paragraph-anchored objects in the range (1-based, inclusive); 0 none.
int32_t GetMaxObjectBottom(const CEditorInstance* instance, const CTextBlock* block, int first, int last);
// 1 when the y lies inside a positioned object of the window.
int IsYInsidePositionedObject(HWND window, const CEditorInstance* instance, int32_t y);

}  // namespace qd
