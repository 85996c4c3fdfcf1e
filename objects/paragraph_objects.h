// Objects anchored to their paragraph, as line breaking places them for each line.
//
// Least form until embedded objects land: there are none to place, so the lowest bottom is
// always 0 and no line has to clear an object.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;

// Places the paragraph's objects for the line; their lowest bottom (document y), 0 for none.
int32_t PlaceParagraphObjects(HWND window, CEditorInstance* instance, CTextBlock* block, LineFormatRecord* record);
// Moves the line down so that it clears the objects of mode 2 that overlap it horizontally.
void GetObjectClearanceForLine(HWND window, LineFormatRecord* record, CEditorInstance* instance, int position);

}  // namespace qd
