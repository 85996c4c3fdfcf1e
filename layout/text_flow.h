// Text flow around positioned objects: the exclusion rectangles of a line's band and the
// operations that move words and stretches past them.
//
// A line's rectangles live in its block access (flow_rects, flow_rect_count), relative to the
// line's top, sorted by left edge (equal edges in collection order), and are rebuilt for each
// line that needs them. In a right-to-left paragraph they are mirrored within the text area,
// so breaking and measuring always work left to right.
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
// Collects the mode-3 exclusions of the line's band (record top .. bottom) into
// access->flow_rects; their number. An array that cannot grow leaves none.
uint16_t CollectTextFlowRects(HWND window, CEditorInstance* instance, CTextBlock* block, LineFormatRecord* record,
                              TextBlockAccess* access);
// A line with nothing fitting beside its exclusions: its text goes below the lowest of them
// (text top, bottom and paint bottom grow; the top stays).
void PushLineBelowFlowRects(const TextBlockAccess* access, LineFormatRecord* record);
// The lowest bottom (document y) of the window's positioned objects, 0 when there are none.
int32_t GetPositionedObjectsBottom(HWND window, const CEditorInstance* instance);
// The x at which a stretch of the width, wanted at x, lies clear of the exclusions.
int32_t SkipExclusions(const RECT* rects, int count, int32_t x, int32_t width);
// The widest free stretch between left and right (the leftmost of equal ones); an empty one
// at left when nothing is free.
void WidestFreeInterval(const RECT* rects, int count, int32_t left, int32_t right, int32_t* free_left,
                        int32_t* free_right);
// The left edge of the first exclusion that starts at or after x, or the right limit.
int32_t NextExclusionStart(const RECT* rects, int count, int32_t x, int32_t right_limit);
// Lays the n measured characters around the exclusions from *start_x: a blank before an
// exclusion stretches over it, a word jumps it whole, and each jumping character forms a
// segment of its own (flags 0x80/0x100 mark the stretches). The line's width.
int32_t FlowTextAroundRects(const WCHAR* text, const RECT* rects, int count, int n, int32_t* advances,
                            int32_t* flags, int32_t* start_x, int32_t right_limit);
// Without the text every character counts as part of one word: the line jumps whole.
int32_t FlowTextAroundRects(const RECT* rects, int count, int n, int32_t* advances, int32_t* flags,
                            int32_t* start_x, int32_t right_limit);
// Moves the line below the mode-2 objects it overlaps; how far its text top moved. The
// document's very first line keeps its top.
int32_t PushLineBelowObjects(HWND window, CEditorInstance* instance, const CTextBlock* block,
                             LineFormatRecord* record);
// Without the block the line is never taken for the document's first; true when it moved.
bool PushLineBelowObjects(HWND window, CEditorInstance* instance, LineFormatRecord* record);

}  // namespace qd
