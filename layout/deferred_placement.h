// Page placement deferred below the view while the user types.
//
// A keystroke that adds a line in page view places every later page again. While a window
// is on the typing road (its WM_CHAR messages, and between them the key-downs and key-ups of
// plain typing keys, the paints of its view and frame and the scroll that follows the caret)
// the walk places the blocks far below the view by arithmetic: a block of plain lines keeps, once per
// typing burst, the bottoms of its lines summed from its top, and the lines of a page that
// stay on it follow from that sum by a binary search. Only the lines a page begins with,
// the last line of every block, the block ends and the lines of the last page are written;
// the lines between keep what they held. In a block of one column without break rules the
// lines a page begins with follow by arithmetic too, as does the block's first line: the
// frame of the page before, the next page numbers, and the header and footer extents of the
// page's kinds, kept for the ripple. Block tops, page numbers at the block ends, the page
// count and the document height are exact at once.
//
// The lines left behind are written by FinishPendingPlacement, the same walk the eager
// placement runs, before anything else reads them: at the entry of every message other
// than the typing road, at every pass that is not typing or that starts at or after the
// first pending block, at a paint that reaches near it, and before a block is inserted,
// deleted or merged. The summaries are forgotten there too, and for every block a pass
// lays out.
//
// Where every line from a block far below the view to the document's end has one height in
// one single-column section without rules, objects, tables or breaks, the ripple stops at that
// block: it and the blocks behind it wait whole, the move it owes kept beside it, and the page
// count and the last page's bottom follow from the count of their lines. The finish places
// them as the walk at once does.
#pragma once

#include <cstdint>

#include "layout/uniform_tail.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct PageWalk;
struct DeferredPlacement;

// While alive, ReformatAndDisplay passes of `window` run on the typing road (set around the
// handling of a typed character; nested messages of another kind clear it for their time).
class TypingRoadScope {
 public:
  explicit TypingRoadScope(HWND window);
  ~TypingRoadScope();
  TypingRoadScope(const TypingRoadScope&) = delete;
  TypingRoadScope& operator=(const TypingRoadScope&) = delete;

 private:
  HWND saved_;
};

// Message entry: finishes the pending placement of this thread's window unless the message
// is on its typing road (a typed character, the key-down or key-up of a plain typing key, or
// a paint of that window: client area, frame, background erase; a scroll to the caret that
// ends far above the lines left). Returns whether the message is a typed character.
bool SettlePlacementForMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
// A typed character the key translation turned into another message leaves the road.
void SettleTranslatedKey(UINT message);

// Whether lines of the instance still wait for their page placement.
bool PlacementPending(const CEditorInstance* instance);

// Places the lines left behind and forgets every summary; nothing when nothing waits.
void FinishPendingPlacement(CEditorInstance* instance);

// The pass about to run: finishes the pending placement unless the pass is typing or a
// paint on the typing road, starts before the first pending block, and (a paint) ends well
// above it.
void SettlePlacementForPass(HWND window, CEditorInstance* instance, int32_t reason, const CTextBlock* first_block,
                            int32_t paint_bottom);

// The pass lays the block out: its summary no longer holds.
void ForgetBlockSummary(CEditorInstance* instance, const CTextBlock* block);

// Frees the instance's deferral state without placing anything (the document goes).
void DropDeferredPlacement(CEditorInstance* instance);

// The remembered run of one line height at the document's end (layout/uniform_tail.h) no
// longer holds when one of its blocks changes: its lines, its length or its entries
// (BlockChangedForTail), a block linked after it (BlockLinkedForTail, once linked), or the
// block going (BlockUnlinkedForTail, before it is unlinked).
void BlockChangedForTail(CEditorInstance* instance, const CTextBlock* block);
void BlockLinkedForTail(CEditorInstance* instance, const CTextBlock* block);
void BlockUnlinkedForTail(CEditorInstance* instance, const CTextBlock* block);
// A pass laid `block` out (a pass's blocks come in order, `ahead` kept over them): the run of
// one line height ending at it is followed, and remembered when it is the last block.
void FollowUniformRun(CEditorInstance* instance, CTextBlock* block, UniformRunAhead* ahead);

// Whether a ripple of this pass may defer the placement of blocks far below the view, and
// how far below the view's bottom a block must begin for it.
bool MayDeferPlacement(HWND window, const CEditorInstance* instance);
int32_t DeferBelowViewMargin();

// A ripple begins; a block it places in full no longer waits.
void BeginDeferredRipple(CEditorInstance* instance);
void NoteBlockPlaced(CEditorInstance* instance, const CTextBlock* block);

// A paint of the client rectangle `paint` (device units): finishes the pending placement
// when the paint reaches near the first pending block.
void SettlePlacementForPaint(CEditorInstance* instance, HDC dc, const RECT& paint);

// ReassignBlockPagesInWalk for a block that begins far below the view on the typing road:
// the same block end and the same walk after it, the lines between page starts left to
// FinishPendingPlacement when the block is plain.
int32_t ReassignBlockPagesDeferred(HWND window, CEditorInstance* instance, CTextBlock* block, PageWalk* walk);

// The ripple reaches `block`, which stands *d twips from its stored top: true when it and
// every block after it wait whole for the finish (a block far below the view from which to
// the document's end every line has one height in one single-column section without rules,
// objects, tables or breaks: the pages there follow from the count of lines, so the page count
// and the last page's bottom are known at once); false when the ripple places the block, *d
// then grown by what it owed while it waited.
bool DeferBlocksFrom(HWND window, CEditorInstance* instance, CTextBlock* block, int64_t* d, int64_t far_below,
                     bool may_defer, PageWalk* walk);

// The page count and the bottom of the last page while the blocks at the end wait whole.
bool PendingDocumentEnd(const CEditorInstance* instance, int32_t* pages, int32_t* last_page_bottom);
// The first of the blocks that wait whole; null when none does.
const CTextBlock* FirstBlockWaitingWhole(const CEditorInstance* instance);

// The ripple reached the document's end with blocks deferred: the lines of the last page
// are written (page count and document height read them).
void WriteLastPage(CEditorInstance* instance, const PageWalk& walk);

}  // namespace qd
