// Objects anchored to their paragraph, as line breaking places them for each line, and the
// clearance mode-2 paragraph objects force on the lines they overlap.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;

// Repositions the paragraph-anchored objects whose anchors lie in the line; the lowest
// bottom (document y) among those that moved, 0 for none. Marks the line as holding them.
int32_t PlaceParagraphObjects(HWND window, CEditorInstance* instance, CTextBlock* block, LineFormatRecord* record);
// Moves the line's lower positions down below the live mode-2 paragraph-anchored objects
// that overlap it, when their anchor lies at or before the line's last position in the
// document (every one for a null block).
void GetObjectClearanceForLine(HWND window, LineFormatRecord* record, CEditorInstance* instance,
                               const CTextBlock* block);

}  // namespace qd
