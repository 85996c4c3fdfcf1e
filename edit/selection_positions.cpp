/*
 * Translates between the selection kept as block and offset and plain document positions, and
 * moves caret and anchor. The setters that take positions clamp them against the stored document
 * length and find the block holding each. The full setter works in two layout passes, first with
 * the selection collapsed at the anchor, then with the caret at its target, so its steps depend on
 * their order. SetSelectionNoRedraw and PlaceSelectionAtDocumentStart run no pass, and
 * AdjustSelectionPositions changes only saved positions.
 */
#include "edit/selection_positions.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "core/caret_settling.h"
#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "edit/caret_goal.h"
#include "edit/edit_positions.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "edit/selection_extension.h"
#include "fields/proofing_recheck.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "objects/selected_object.h"
#include "store/position_lookup.h"
#include "store/text_block.h"

namespace qd {
using namespace selection_bits;
namespace {

// The store keeps the length; summing the blocks would walk the whole document on every call.
int32_t DocumentLength(const CEditorInstance* instance) {
  // Code that changes the text must keep document_length equal to the last block's end position;
  // builds with assertions enabled check this on each call.
  assert(instance->document_length == GetBlockEndPos(instance, instance->last_block));
  return instance->document_length;
}

// With a length of 10, 10 stays 10, while 11 and -1 both give 10.
int32_t Clamp(int32_t position, int32_t length) { return position < 0 || position > length ? length : position; }

// The caret at a document position with its line; false when no block holds it.
bool PlaceCaret(CEditorInstance* instance, int32_t position) {
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, position, &offset);
  if (block == nullptr) return false;
  // x and y are carried over from the old caret, so they can be stale until a layout pass locates
  // it.
  CaretPosition caret = instance->caret;
  caret.block = block;
  caret.offset = offset;
  caret.line = LineOfOffset(block, offset);
  caret.cell = 0;
  instance->caret = caret;
  return true;
}

// The cell mark of a document-wide cell number, 0 for none.
uint16_t CellMarkOf(const CEditorInstance* instance, int32_t number, const CTextBlock* block) {
  if (number == 0) return 0;
  int32_t index = 0;
  // A cell that lies in another block gives 0, so the mark is not stored with a block it does not
  // belong to.
  return FindBlockOfTableCell(instance, number, &index) == block ? static_cast<uint16_t>(index) : 0;
}

}  // namespace

void GetSelectionPositions(const CEditorInstance* instance, SelectionPositions* positions) {
  const CaretPosition caret = instance->caret;
  const AnchorPosition anchor = instance->anchor;
  positions->caret = PositionInDocument(instance, caret.block, caret.offset);
  positions->anchor = anchor.block ? PositionInDocument(instance, anchor.block, anchor.offset) : positions->caret;
  positions->caret_cell = caret.cell ? GetDocCellNumber(instance, caret.block, caret.cell) : 0;
  positions->anchor_cell = anchor.cell ? GetDocCellNumber(instance, anchor.block, anchor.cell) : 0;
}

int SetSelectionPositions(HWND window, CEditorInstance* instance, HDC dc, const SelectionPositions* positions,
                          uint32_t flags) {
  return SetSelectionRange(window, instance, dc, positions->caret, positions->anchor, positions->caret_cell,
                           positions->anchor_cell, flags);
}

int SetSelectionRange(HWND window, CEditorInstance* instance, HDC dc, int32_t caret_position, int32_t anchor_position,
                      int32_t caret_cell, int32_t anchor_cell, uint32_t flags) {
  if (instance->first_block == nullptr) return 1;
  // 1.
  const bool whole = (caret_position == 0 && anchor_position == -1) || (caret_position == -1 && anchor_position == 0);
  // 2.
  if ((flags & kSetSelectionKeepCapture) == 0 && HasMouseCapture(instance)) ReleaseControlCapture(window, instance);
  if (instance->selected_object_window != nullptr) EndObjectSelection(window, instance, dc);
  RunPendingParagraphCheck(window, instance, instance->caret.block, instance->caret.offset);
  // 3.
  const int32_t length = DocumentLength(instance);
  // The whole-document request had to be recognised before this, because clamping turns -1 into
  // the length: with 50 characters, (0, -1) becomes (0, 50).
  caret_position = Clamp(caret_position, length);
  anchor_position = Clamp(anchor_position, length);
  // 4.
  const bool beyond_main = (instance->style_options & kStyleBeyondMainText) != 0;
  if (beyond_main) {
    POINT point{};
    int32_t metrics[2] = {0, 0};
    (void)MoveCaretToMainTextEnd(instance, &point, metrics);
    const int32_t main_end = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
    caret_position = std::min(caret_position, main_end);
    anchor_position = std::min(anchor_position, main_end);
    // Step 8 moves the anchor, not the caret, to the very end, so the anchor must be the later
    // position. With the main text ending at 40, (-1, 0) has become (40, 0) and is turned into (0,
    // 40).
    if (whole && anchor_position < caret_position) std::swap(caret_position, anchor_position);
  }
  // 5. Collapse at the anchor first, so that the next pass draws the band anchor..caret.
  CollapseSelectionToCaret(window, instance, dc);
  // The caret stands at the anchor for the first pass; a failed lookup ends here with the
  // selection already collapsed.
  if (!PlaceCaret(instance, anchor_position)) return 1;
  AnchorPosition anchor = instance->anchor;
  anchor.block = instance->caret.block;
  anchor.offset = instance->caret.offset;
  anchor.cell = 0;
  instance->anchor = anchor;
  instance->layout_request_bits |= kRequestOpenFieldPopup;
  (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatLocateCaret);
  // 6.
  if ((flags & kSetSelectionExtend) == 0) {
    (void)PlaceCaret(instance, caret_position);
    CaretPosition caret = instance->caret;
    // PlaceCaret cleared the mark, so it is set afterwards, and only if the cell belongs to the
    // caret's block.
    caret.cell = CellMarkOf(instance, caret_cell, caret.block);
    instance->caret = caret;
    if (anchor_cell != 0) {
      AnchorPosition marked = instance->anchor;
      marked.cell = CellMarkOf(instance, anchor_cell, marked.block);
      instance->anchor = marked;
      LastCaretState last = instance->last_caret;
      last.cell = marked.cell;
      instance->last_caret = last;
    }
  } else {
    uint16_t offset = 0;
    CTextBlock* block = FindBlockAtPos(instance, caret_position, &offset);
    if (block != nullptr) {
      // x and y of -1 mean not known yet; caret_cell and anchor_cell are not used on this path.
      const CaretPosition target{block, offset, LineOfOffset(block, offset), -1, -1, 0};
      (void)ExtendSelectionTo(window, instance, dc, target, 0);
    }
  }
  // 7.
  CaretGoalX() = kNoCaretGoalX;
  instance->layout_request_bits |= kRequestOpenFieldPopup | kRequestScrollCaretIntoView;
  (void)ReformatAndDisplay(window, dc, nullptr, instance, kReformatLocateCaret);
  // 8.
  if (whole && beyond_main && instance->last_block != nullptr) {
    // The positions were cut to the main text for the passes. Only now does the anchor move on to
    // the end of the last block, so that the stored selection covers the text beyond the main part
    // too.
    AnchorPosition end = instance->anchor;
    end.block = instance->last_block;
    end.offset = instance->last_block->length;
    instance->anchor = end;
  }
  // 9.
  FinishCaretPlacement(window, instance);
  return 1;
}

int SetSelectionRange(HWND window, CEditorInstance* instance, int32_t caret, int32_t anchor) {
  return SetSelectionRange(window, instance, nullptr, caret, anchor, 0, 0, 0);
}

int32_t SetSelectionNoRedraw(CEditorInstance* instance, int32_t start, int32_t length) {
  const int32_t end_of_document = DocumentLength(instance);
  (void)PlaceCaret(instance, Clamp(start, end_of_document));
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, Clamp(start + length, end_of_document), &offset);
  AnchorPosition anchor = instance->anchor;
  anchor.block = block != nullptr ? block : instance->caret.block;
  anchor.offset = block != nullptr ? offset : instance->caret.offset;
  anchor.cell = 0;
  instance->anchor = anchor;
  return instance->caret.line;
}

void SetCaretAtPosition(HWND window, CEditorInstance* instance, HDC dc, int32_t position) {
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, Clamp(position, DocumentLength(instance)), &offset);
  if (block != nullptr) SetCaretAt(window, instance, dc, block, offset, true);
}

int AdjustSelectionPositions(SelectionPositions* positions, int32_t end, int32_t old_length, int32_t new_length) {
  const int32_t d = new_length - old_length;
  if (d == 0) return 0;
  // Say end is 20, old_length 6 and new_length 2, so d is -4: 25 moves to 21, 18 lies inside the
  // replaced text and is pulled back to its new end 16, and 14, its start, stays.
  const auto adjust = [&](int32_t p) {
    if (p > end) return p + d;
    if (p > end - old_length) return std::min(p, end + d);
    return p;
  };
  const int32_t caret = adjust(positions->caret);
  const int32_t anchor = adjust(positions->anchor);
  const int changed = caret != positions->caret || anchor != positions->anchor ? 1 : 0;
  positions->caret = caret;
  positions->anchor = anchor;
  return changed;
}

void PlaceSelectionAtDocumentStart(CEditorInstance* instance) {
  CTextBlock* first = instance->first_block;
  // Caret, anchor and last_caret must name the same block; offsets, cell marks and the paragraph
  // number stay 0 from the empty initialisers.
  CaretPosition caret = {};
  caret.block = first;
  caret.line = 1;
  caret.x = -1;
  caret.y = -1;
  instance->caret = caret;
  AnchorPosition anchor = {};
  anchor.block = first;
  anchor.x = -1;
  anchor.y = -1;
  instance->anchor = anchor;
  LastCaretState last = {};
  last.block = first;
  last.page = 1;
  last.section = 1;
  last.line = 1;
  instance->last_caret = last;
}

}  // namespace qd
