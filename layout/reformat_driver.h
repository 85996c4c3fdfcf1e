// ReformatAndDisplay: where every change to text, formatting or geometry ends. It lays out
// and/or paints as the reason says; failures are reported, not returned.
//
// Every pass leaves the layout request word at 0x8000 and restores the notification hold
// it took; only the line tables, the caret state and a few instance fields outlive it.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "layout/layout_requests.h"

namespace qd {

struct LayoutPass;
struct LineEntry;

// For reason 4 the document y of the bottom of the printed band; otherwise no meaning.
int32_t ReformatAndDisplay(HWND window, HDC dc, const void* parameter, CEditorInstance* instance,
                           int32_t reason);

// 0 locate the caret only, 1 format and paint, 2 paint only, 3 format only.
uint32_t GetReformatMode(int32_t reason, HWND window, const CEditorInstance* instance);
// The blocks and lines a pass of the reason covers (last line 0: up to where the loop stops).
void CollectDirtyRange(CEditorInstance* instance, LayoutPass* pass, CTextBlock** first_block, int32_t* first_line,
                       CTextBlock** last_block, int32_t* last_line, int32_t reason);
// Where formatting must begin so that a change at `line` is laid out correctly.
int32_t GetReformatStartLine(const CEditorInstance* instance, const CTextBlock* block, const LineEntry* lines,
                             int32_t line);
// Moves the end of a paint range to the end of the table row it lies in.
int32_t ExtendEndLineOverRow(const CTextBlock* block, int32_t line);
// Page view: places the block's lines on pages again; by how much its end moved.
int32_t ReassignBlockPages(CEditorInstance* instance, CTextBlock* block, LayoutPass* pass);

}  // namespace qd
