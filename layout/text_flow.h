// Text flow around positioned objects: the exclusion rectangles of a line's band and the
// operations that move words and stretches past them.
//
// Least form until text flow lands: no object produces an exclusion, so a line's rectangle
// list is always empty and every operation answers as if the line were free.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;

// Frees the line's rectangles in the block access.
void FreeTextFlowRects(TextBlockAccess* access);
// Collects the exclusions of the line's band into access->flow_rects; their number.
uint16_t CollectTextFlowRects(HWND window, CEditorInstance* instance, CTextBlock* block, LineFormatRecord* record,
                              TextBlockAccess* access);
// The lowest bottom (document y) of the window's positioned objects, 0 when there are none.
int32_t GetPositionedObjectsBottom(HWND window, const CEditorInstance* instance);
// The x at which a word of the width, wanted at x, begins past the exclusions.
int32_t SkipExclusions(const RECT* rects, int count, int32_t x, int32_t width);
// The widest free stretch between left and right.
void WidestFreeInterval(const RECT* rects, int count, int32_t left, int32_t right, int32_t* free_left,
                        int32_t* free_right);
// The left edge of the first exclusion after x, or the right limit.
int32_t NextExclusionStart(const RECT* rects, int count, int32_t x, int32_t right_limit);
// Lays the measured stretches of a line around the exclusions from *start_x; the width.
int32_t FlowTextAroundRects(const RECT* rects, int count, int n, int32_t* advances, int32_t* flags,
                            int32_t* start_x, int32_t right_limit);
// Moves the line below positioned objects it must not overlap; true when it moved.
bool PushLineBelowObjects(HWND window, CEditorInstance* instance, LineFormatRecord* record);

}  // namespace qd
