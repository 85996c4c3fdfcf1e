/*
 * Moves, saves and restores the two ends of the selection, the caret and the anchor, which live in
 * the editor instance. The collapse methods take the highlight off the screen while both ends
 * still stand, and only then move an end; SetCaretAt builds on that and finishes with a layout
 * pass. RestoreSelection, SetSelectionPoint, SwapCaretAndAnchor and ResetSelectionToStart change
 * the instance alone, so display is left to their callers. Some methods also update last_caret, a
 * second record of where the caret was.
 */
#include "edit/selection_ends.h"

#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "core/window_dc.h"
#include "edit/caret_goal.h"
#include "edit/selection.h"
#include "edit/selection_bits.h"
#include "edit/selection_highlight.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/reformat_driver.h"
#include "layout/twips_mapping.h"
#include "layout/update_area.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"

namespace qd {
using namespace selection_bits;
namespace {

// A zoom of 0 stands for 100, so the mapping is not set up with a zero scale.
int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

CaretPosition AnchorAsPosition(const CEditorInstance* instance) {
  const AnchorPosition anchor = instance->anchor;
  return CaretPosition{anchor.block, anchor.offset, 0, anchor.x, anchor.y, anchor.cell};
}

// The highlight of the whole selection removed, on dc in the layout mapping.
void RemoveHighlight(HWND window, HDC dc, CEditorInstance* instance) {
  // An unfocused control shows no highlight: inverting would draw one.
  if (!IsHighlightShown(window, instance)) return;
  // Inverting the same range a second time takes the highlight off, so caret and anchor must still
  // be where they were when it was drawn.
  InvertSelectionRange(window, dc, instance, instance->caret, AnchorAsPosition(instance), 0, 0, 1);
}

// The same on the given DC (or the window's own) put into the layout mapping for the call,
// whatever mapping a pass left it in.
void RemoveHighlightInLayoutMapping(HWND window, HDC dc, CEditorInstance* instance) {
  // The window's own DC is taken only when the caller gave none; a caller's DC gets its old
  // mapping back at the end.
  WindowDc own(dc == nullptr ? window : nullptr);
  HDC target = dc != nullptr ? dc : own.get();
  if (target == nullptr) return;
  MappingState saved{};
  SaveMapping(target, &saved);
  (void)SetTwipsMapping(target, instance->scroll_x, Zoom(instance), 1, instance);
  RemoveHighlight(window, target, instance);
  RestoreMapping(target, saved);
}

// The anchor keeps its point: the next layout pass reads from unequal points that the
// selection was not empty before it (the can-copy and caret notices depend on it).
void MoveAnchorOntoCaret(CEditorInstance* instance) {
  // Only block and offset move. The anchor's cell mark stays too, which is why
  // CollapseSelectionToAnchor and SetCaretAt clear the marks themselves.
  const CaretPosition caret = instance->caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = caret.block;
  anchor.offset = caret.offset;
  instance->anchor = anchor;
}


}  // namespace

// An anchor without a block counts as standing at the caret, so the selection is then empty.
// Points and cell marks play no part in the test.
bool IsSelectionEmpty(const CEditorInstance* instance) {
  const CTextBlock* anchor_block = instance->anchor.block ? instance->anchor.block : instance->caret.block;
  const uint16_t anchor_offset = instance->anchor.block ? instance->anchor.offset : instance->caret.offset;
  return instance->caret.block == anchor_block && instance->caret.offset == anchor_offset;
}

int32_t LineOfOffset(const CTextBlock* block, int offset) {
  if (block == nullptr || block->line_count < 1) return 1;
  // The end of the block lies on its last line.
  if (offset >= block->Line(static_cast<uint32_t>(block->line_count + 1)).first_char) return block->line_count;
  const int32_t line = FindLineAtPosInBlock(block, offset);
  return line < 1 ? 1 : line;
}

// Stores the caret as the first end and the anchor as the second, not in document order, so that
// RestoreSelection brings back which end was the caret. The range holds bare block pointers: it is
// good only while those blocks exist.
void SaveSelection(const CEditorInstance* instance, SelectionRange* range) {
  const CaretPosition caret = instance->caret;
  const AnchorPosition anchor = instance->anchor;
  *range = SelectionRange{caret.block, anchor.block, caret.offset, anchor.offset, caret.cell, anchor.cell};
}

// Returns the caret's new line, or 0 when it is unknown. The x and y of both ends keep their old
// values, and nothing is repainted.
int32_t RestoreSelection(CEditorInstance* instance, const SelectionRange* range) {
  CaretPosition caret = instance->caret;
  caret.block = range->block_a;
  caret.offset = range->offset_a;
  caret.cell = range->cell_a;
  // A block without a line table leaves the line unknown.
  caret.line = caret.block != nullptr && caret.block->line_count >= 1 ? FindLineAtPosInBlock(caret.block, caret.offset)
                                                                       : 0;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = range->block_b;
  anchor.offset = range->offset_b;
  anchor.cell = range->cell_b;
  instance->anchor = anchor;
  return caret.line;
}

// The old selection is collapsed first, because removing its highlight needs the old ends. The
// request bits are set before ReformatAndDisplay so that this same pass can act on them, and
// FinishCaretPlacement comes last, when both ends already share the new place.
void SetCaretAt(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, uint16_t offset, bool scroll) {
  CollapseSelectionToCaret(window, instance, dc);
  CaretPosition caret = instance->caret;
  caret.block = block;
  caret.offset = offset;
  caret.cell = 0;
  caret.line = LineOfOffset(block, offset);
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = block;
  anchor.offset = offset;
  anchor.cell = 0;
  instance->anchor = anchor;
  // The remembered goal x belonged to the caret's old place.
  CaretGoalX() = kNoCaretGoalX;
  instance->layout_request_bits |= kRequestOpenFieldPopup | (scroll ? kRequestScrollCaretIntoView : 0u);
  instance->style_options &= ~kStyleTextInOneCell;
  (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatLocateCaret);
  FinishCaretPlacement(window, instance);
}

// Puts caret, anchor and last_caret at one position, leaving the paragraph, page and section in
// last_caret as they were. A highlight on screen is not removed here, so it has to be taken off
// before the call.
void SetSelectionPoint(CEditorInstance* instance, const CaretPosition& position) {
  instance->caret = position;
  AnchorPosition anchor = instance->anchor;
  anchor.block = position.block;
  anchor.offset = position.offset;
  anchor.x = position.x;
  anchor.y = position.y;
  anchor.cell = position.cell;
  instance->anchor = anchor;
  LastCaretState last = instance->last_caret;
  last.block = position.block;
  last.offset = position.offset;
  last.line = position.line;
  last.cell = position.cell;
  instance->last_caret = last;
}

// The highlight goes first: once the anchor has moved, the range to invert is lost.
void CollapseSelectionToCaret(HWND window, CEditorInstance* instance, HDC dc) {
  if (IsSelectionEmpty(instance)) return;
  RemoveHighlightInLayoutMapping(window, dc, instance);
  MoveAnchorOntoCaret(instance);
}

void CollapseSelectionToAnchor(HWND window, CEditorInstance* instance, HDC dc) {
  if (IsSelectionEmpty(instance)) return;
  RemoveHighlightInLayoutMapping(window, dc, instance);
  // The swap carries the anchor's place and point into the caret, and the anchor then joins it.
  // With caret at 12 and anchor at 5, the swap gives 5 and 12, and the move gives 5 and 5.
  SwapCaretAndAnchor(instance);
  MoveAnchorOntoCaret(instance);
  CaretPosition caret = instance->caret;
  caret.cell = 0;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.cell = 0;
  instance->anchor = anchor;
}

// The early return also covers an anchor without a block, so the caret does not take over a null
// block from it. The selected text stays the same, so the highlight needs no change.
void SwapCaretAndAnchor(CEditorInstance* instance) {
  if (IsSelectionEmpty(instance)) return;
  const CaretPosition old_caret = instance->caret;
  const AnchorPosition old_anchor = instance->anchor;
  CaretPosition caret = old_caret;
  caret.block = old_anchor.block;
  caret.offset = old_anchor.offset;
  caret.x = old_anchor.x;
  caret.y = old_anchor.y;
  caret.cell = old_anchor.cell;
  AnchorPosition anchor = old_anchor;
  anchor.block = old_caret.block;
  anchor.offset = old_caret.offset;
  anchor.x = old_caret.x;
  anchor.y = old_caret.y;
  anchor.cell = old_caret.cell;
  LastCaretState last = instance->last_caret;
  last.block = caret.block;
  last.offset = caret.offset;
  last.cell = caret.cell;
  const CTextBlock* block = caret.block;
  // Without a line table, or when no line is found, the caret's line and the line, paragraph, page
  // and section in last_caret keep their old values, while block, offset and cell are already
  // swapped.
  if (block != nullptr && block->line_count >= 1) {
    const int32_t line = FindLineAtPosInBlock(block, caret.offset);
    if (line >= 1) {
      caret.line = line;
      last.line = line;
      const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
      last.paragraph = entry.paragraph;
      last.page = entry.page;
      last.section = static_cast<uint16_t>(GetSectionNumberAtPos(instance, block, caret.offset));
    }
  }
  instance->caret = caret;
  instance->anchor = anchor;
  instance->last_caret = last;
}

// Moves both ends to the first block without touching the highlight, the points or the cell marks.
void ResetSelectionToStart(CEditorInstance* instance) {
  CTextBlock* first = instance->first_block;
  CaretPosition caret = instance->caret;
  caret.block = first;
  caret.offset = 0;
  caret.line = 1;
  instance->caret = caret;
  AnchorPosition anchor = instance->anchor;
  anchor.block = first;
  anchor.offset = 0;
  instance->anchor = anchor;
  instance->scroll_y = 0;
  // A negative horizontal scroll is left as it is; only a positive one returns to 0.
  if (instance->scroll_x > 0) instance->scroll_x = 0;
  instance->layout_request_bits |= kRequestOpenFieldPopup;
  // Every caret attribute counts as changed in the next pass.
  LastCaretState last = instance->last_caret;
  last.paragraph = 0xFFFF;
  last.page = 0xFFFF;
  last.section = 0xFFFF;
  last.offset = 0xFFFF;
  instance->last_caret = last;
}

// Repaints the whole control only when the redraw bit is set, the window lacks the focus and the
// selection is empty; otherwise it does nothing.
void FinishCaretPlacement(HWND window, CEditorInstance* instance) {
  // The field highlight follows the caret once text fields exist.
  if ((instance->behaviour_options & kBehaviourRedrawOnCollapse) != 0 && !IsFocusedWindow(window, instance) &&
      IsSelectionEmpty(instance)) {
    (void)RedrawControl(window, nullptr, instance);
  }
}

// The style bit alone decides, so the window is not used.
bool IsSelectionShownActive(HWND /*window*/, const CEditorInstance* instance) {
  // The symbol, find and replace dialogs and the comment pop-up join with their subsystems.
  return (instance->style_options & kStyleAlwaysShowSelection) != 0;
}

// RemoveHighlight relies on this answer to match what is on the screen, since inverting is right
// only where a highlight was drawn.
bool IsHighlightShown(HWND window, const CEditorInstance* instance) {
  return IsFocusedWindow(window, instance) || IsSelectionShownActive(window, instance);
}

}  // namespace qd
