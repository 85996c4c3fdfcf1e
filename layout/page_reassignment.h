// Re-placing stored lines on their pages in a walk over the document in order.
//
// The walk carries the first line of the page it is on, so placing a line costs no walk back
// over its page; it must pass every line, in order, through AssignLinePageInWalk.
#pragma once

#include <cstdint>

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct PageWalk;

// AssignLinePage, for the next line of the walk; the walk's hint follows the placed line.
int32_t AssignLinePageInWalk(CEditorInstance* instance, CTextBlock* block, int32_t* line_index, PageWalk* walk);

// ReassignBlockPages for the next block of the walk: by how much the block's end moved.
int32_t ReassignBlockPagesInWalk(CEditorInstance* instance, CTextBlock* block, PageWalk* walk);

// The block's closing entry after its lines are placed: by how much the block's end moved
// from `old_end`.
int32_t CloseBlockInWalk(CTextBlock* block, int32_t old_end);

}  // namespace qd
