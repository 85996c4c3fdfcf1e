/*
 * Turns a caret command into a new caret or selection and reports 1 when something moved.
 * MoveCaretByCommand swaps left and right in right-to-left lines, then RunMover picks a helper.
 * Most helpers compute a target and hand it to Mover, which either collapses the selection onto it
 * or extends to it. Vertical moves and clicks know just the line: they store its start and leave
 * the process-wide goal x for the next layout pass to find the offset. The line table of the
 * caret's block must therefore exist before a command runs.
 */
#include "edit/caret_movement.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "edit/edit_positions.h"
#include "edit/line_edges.h"
#include "edit/selection.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "edit/selection_extension.h"
#include "fields/footnote_keys.h"
#include "format/section_geometry.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_table.h"
#include "layout/reformat_driver.h"
#include "qdwin/windows.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "store/word_scanner.h"

namespace qd {
using namespace selection_bits;
namespace {

// Both kNoMove and kRefused make the command return 0; kRefused also beeps.
constexpr int kNoMove = 1;
constexpr int kMoved = 2;
constexpr int kRefused = 4;
constexpr uint16_t kMainTextEndsHere = 2;  // the trailing line entry's kind word

// Lines count from 1. Entry line_count + 1 is read too: it closes the table, and its first_char
// serves as the end of the last line.
const LineEntry& LineOf(const CTextBlock* block, int32_t line) { return block->Line(static_cast<uint32_t>(line)); }
int LineStart(const CTextBlock* block, int32_t line) { return LineOf(block, line).first_char; }
bool MainTextEndsIn(const CTextBlock* block) {
  return LineOf(block, block->line_count + 1).hidden_chars == kMainTextEndsHere;
}

// The caret's line: the stored one when it holds the offset (a wrapped line's boundary
// belongs to either line), else the line that holds it.
int32_t CaretLine(const CEditorInstance* instance) {
  const CTextBlock* block = instance->caret.block;
  const int32_t line = instance->caret.line;
  const int offset = instance->caret.offset;
  if (line >= 1 && line <= block->line_count && LineStart(block, line) <= offset &&
      offset <= LineStart(block, line + 1)) {
    return line;
  }
  return LineOfOffset(block, offset);
}

CaretPosition Target(CTextBlock* block, int offset, int32_t line) {
  // The coordinates start as -1, meaning not given; a y of 0 or more tells Finish that the line
  // and x decide, not the offset. The offset must fit in 16 bits.
  return CaretPosition{block, static_cast<uint16_t>(offset), line, -1, -1, 0};
}

// The collapse rule of plain commands, or the extension of Shift commands.
struct Mover {
  HWND window;
  CEditorInstance* instance;
  HDC dc;
  bool extend;

  int Finish(const CaretPosition& target, uint32_t direction) const {
    const bool caret_stays = target.block == instance->caret.block && target.offset == instance->caret.offset;
    if (extend) {
      // A line target carries the line's start as a placeholder, which can equal the caret's
      // offset although x leads elsewhere, so such a target is passed on.
      if (caret_stays && target.y < 0) return kNoMove;  // a line target is resolved by x later
      return ExtendSelectionTo(window, instance, dc, target, direction) != 0 ? kMoved : kNoMove;
    }
    // An unmoved caret still counts as a move when a plain command has a selection to collapse
    // onto it.
    if (caret_stays && IsSelectionEmpty(instance)) return kNoMove;
    return Place(target);
  }
  // Caret and anchor at the target; the next pass may still resolve the offset on its line.
  int Place(const CaretPosition& target) const {
    CaretPosition caret = instance->caret;
    caret.block = target.block;
    caret.offset = target.offset;
    caret.line = target.line;
    instance->caret = caret;
    AnchorPosition anchor = instance->anchor;
    anchor.block = target.block;
    anchor.offset = target.offset;
    instance->anchor = anchor;
    return kMoved;
  }
};

// The line of an offset when it left the given line.
int32_t LineAfterStep(const CTextBlock* block, int32_t line, int offset) {
  if (offset >= LineStart(block, line) && offset < LineStart(block, line + 1)) return line;
  return LineOfOffset(block, offset);
}

int MoveCharRight(const Mover& m) {
  CTextBlock* block = m.instance->caret.block;
  const int offset = m.instance->caret.offset;
  const int32_t line = CaretLine(m.instance);
  // 1. The field edge rule joins with the text fields.
  // 2.
  const int trailing = GetLineEdgeCount(block, line, kTrailingEdge);
  // The caret may stand in front of the trailing edge characters but not step into them: with a
  // line end offset of 40 and 2 such characters, a step from offset 38 is refused.
  if (trailing > 0 && offset == GetLineEndOffset(block, line) - trailing) return kRefused;
  // 3. The document has no closing mark: its end is the last block's length.
  if (block->next == nullptr) {
    if (offset >= block->length) return MainTextEndsIn(block) ? kRefused : kNoMove;
  } else if (offset >= block->length - 1) {
    // 4. A block's length is the next block's offset 0.
    CTextBlock* next = block->next;
    if (GetLineEdgeCount(next, 1, kLeadingEdge) > 0) return kRefused;
    // With a length of 50, offset 49 goes to the next block's 0. Offset 50 is that same place, so
    // it goes to 1.
    if (offset == block->length - 1) return m.Finish(Target(next, 0, 1), kExtendRight);
    return m.Finish(Target(next, 1, LineOfOffset(next, 1)), kExtendRight);
  }
  // 5.
  const int moved = offset + 1;
  int32_t target_line = LineAfterStep(block, line, moved);
  // The boundary offset belongs to both lines; a step to the right settles it on the next line,
  // which is refused if that line has leading edge characters.
  if (line < block->line_count && moved == LineStart(block, line + 1)) {
    if (GetLineEdgeCount(block, line + 1, kLeadingEdge) > 0) return kRefused;
    target_line = line + 1;
  }
  // 6. Behind a footnote reference the typing format is the default one again.
  if (HasFootnotes(m.instance)) {
    const int kept = ResetFormatAfterFootnoteRef(m.instance, block, moved, 1);
    if (kept != moved) target_line = LineOfOffset(block, kept);
    return m.Finish(Target(block, kept, target_line), kExtendRight);
  }
  return m.Finish(Target(block, moved, target_line), kExtendRight);
}

int MoveCharLeft(const Mover& m) {
  CTextBlock* block = m.instance->caret.block;
  const int offset = m.instance->caret.offset;
  const int32_t line = CaretLine(m.instance);
  // 2.
  const int leading = GetLineEdgeCount(block, line, kLeadingEdge);
  // A line starting at 40 with 2 leading edge characters refuses a step from offset 42.
  if (leading > 0 && offset == LineStart(block, line) + leading) return kRefused;
  // 3.
  if (offset == 0) {
    CTextBlock* previous = block->prev;
    if (previous == nullptr) return kNoMove;
    if (GetLineEdgeCount(previous, previous->line_count, kTrailingEdge) > 0) return kRefused;
    // The previous block's length is the same place as offset 0 here, so a real step lands on its
    // length - 1: length 20 gives 19. The maximum keeps an empty block at 0.
    return m.Finish(Target(previous, std::max(previous->length - 1, 0), previous->line_count), kExtendLeft);
  }
  // 4.
  const int moved = offset - 1;
  int32_t target_line = LineAfterStep(block, line, moved);
  // Applies to a caret held on the lower line of a wrap; at the same offset on the upper line the
  // step stays within that line.
  if (line > 1 && offset == LineStart(block, line)) {
    if (GetLineEdgeCount(block, line - 1, kTrailingEdge) > 0) return kRefused;
    target_line = line - 1;
  }
  return m.Finish(Target(block, moved, target_line), kExtendLeft);
}

int MoveLineStart(const Mover& m) {
  CTextBlock* block = m.instance->caret.block;
  const int32_t line = CaretLine(m.instance);
  const int target = LineStart(block, line) + GetLineEdgeCount(block, line, kLeadingEdge);
  return m.Finish(Target(block, target, line), kExtendLineStart);
}

int MoveLineEnd(const Mover& m) {
  CTextBlock* block = m.instance->caret.block;
  const int32_t line = CaretLine(m.instance);
  // Before the character that ends the line (a paragraph mark, a wrapped blank); a line that
  // ends the document's text, or breaks inside a word, has none.
  const int target = GetLineEndOffset(block, line) - GetLineEdgeCount(block, line, kTrailingEdge);
  return m.Finish(Target(block, target, line), kExtendLineEnd);
}

int MoveDocumentEnd(const Mover& m) {
  CTextBlock* last = m.instance->last_block;
  // The offset equal to the length is the target here because the last block has no following
  // block whose offset 0 could stand for that place.
  return m.Finish(Target(last, last->length, LineOfOffset(last, last->length)), 0);
}

int MoveDocumentStart(const Mover& m) { return m.Finish(Target(m.instance->first_block, 0, 1), 0); }

int MoveWordRight(const Mover& m) {
  CTextBlock* block = m.instance->caret.block;
  int offset = m.instance->caret.offset;
  if (offset >= block->length) {
    if (block->next == nullptr) return kNoMove;
    block = block->next;
    offset = 0;
  }
  const int start = FindNextWordStart(block->chars(), offset);
  // No word start lies ahead in this block; RunMover then falls back to the line end.
  if (start <= m.instance->caret.offset && block == m.instance->caret.block) return kNoMove;
  // A word start at the block's length is handed to the next block as its offset 0, the same
  // place.
  if (start >= block->length && block->next != nullptr) {
    if (GetLineEdgeCount(block->next, 1, kLeadingEdge) > 0) return kRefused;
    return m.Finish(Target(block->next, 0, 1), kExtendRight);
  }
  const int32_t line = LineOfOffset(block, start);
  if (start < block->length && IsInLineEdge(block, start, line)) return kRefused;
  return m.Finish(Target(block, start, line), kExtendRight);
}

int MoveWordLeft(const Mover& m) {
  CTextBlock* block = m.instance->caret.block;
  const int offset = m.instance->caret.offset;
  // From a block's start this steps to the last character of the previous block, not to a word
  // start.
  if (offset == 0) {
    CTextBlock* previous = block->prev;
    if (previous == nullptr) return kNoMove;
    if (GetLineEdgeCount(previous, previous->line_count, kTrailingEdge) > 0) return kRefused;
    return m.Finish(Target(previous, std::max(previous->length - 1, 0), previous->line_count), kExtendLeft);
  }
  const int start = FindPrevWordStart(block->chars(), offset);
  const int32_t line = LineOfOffset(block, start);
  if (IsInLineEdge(block, start, line)) return kRefused;
  return m.Finish(Target(block, start, line), kExtendLeft);
}

int MoveLineVertically(const Mover& m, bool down) {
  CEditorInstance* instance = m.instance;
  const CTextBlock* block = instance->caret.block;
  const int32_t line = CaretLine(instance);
  // 1. Rows of tables step back before their row end once tables join.
  const int32_t x = CaretGoalX() != kNoCaretGoalX ? CaretGoalX() : instance->caret.x;
  // 2.
  int32_t found_line = 0;
  const CTextBlock* found = nullptr;
  const int32_t top = down ? FindLineBelowAtX(line, block, &found_line, &found, x, instance)
                           : FindLineAboveAtX(line, block, &found_line, &found, x, instance);
  if (found_line >= 1 && found != nullptr) {
    auto* target_block = const_cast<CTextBlock*>(found);
    const int start = LineStart(target_block, found_line);
    // The first vertical step records x. After a step from x 3000 to a line ending at 1200, the
    // next step still searches at 3000, not at the caret's new x.
    if (CaretGoalX() == kNoCaretGoalX) CaretGoalX() = x;
    if (!m.extend) {
      // 3. The offset is the line's start until the next pass resolves it from the goal x.
      instance->layout_request_bits &= ~kRequestLocateCaret;
      instance->layout_request_bits |= kRequestWordSelectionEnd;
      return m.Place(Target(target_block, start, found_line));
    }
    // 4.
    CaretPosition target = Target(target_block, start, found_line);
    // The y from the search marks this as a line target, so Finish does not take the line's start
    // for the real offset.
    target.x = x;
    target.y = top;
    return m.Finish(target, down ? kExtendDown : kExtendUp);
  }
  // 5.
  if (down) {
    const CTextBlock* last = instance->last_block;
    if (MainTextEndsIn(last)) return kRefused;
    if (block == last && line == last->line_count) return MoveLineEnd(m);
    return kNoMove;
  }
  if (block == instance->first_block && line == 1) return MoveLineStart(m);
  return kNoMove;
}

// The line after the unit (paragraph or row) of a line, as a target; false when none.
bool MoveTargetToUnitEdge(CaretPosition* target, bool forward, uint32_t mode) {
  CTextBlock* block = target->block;
  const int32_t line = target->line;
  if (block == nullptr || line < 1 || line > block->line_count) return false;
  if (!forward) {
    const int32_t first = mode == kStyleParagraphSelectMode ? FindParagraphFirstLine(block->lines.data(), line)
                                                            : FindRowFirstLine(block, line);
    *target = Target(block, LineStart(block, first), first);
    return true;
  }
  const int32_t next = (mode == kStyleParagraphSelectMode
                            ? FindParagraphLastLine(block->lines.data(), line, block->line_count)
                            : SkipRowContinuationLines(block, line)) + 1;
  if (next > block->line_count) {
    if (block->next != nullptr) {
      *target = Target(block->next, 0, 1);
    } else {
      *target = Target(block, block->length, block->line_count);
    }
    return true;
  }
  *target = Target(block, LineStart(block, next), next);
  return true;
}

int SelectLineOrParagraph(const Mover& m, CTextBlock* block, int32_t line, uint32_t mode) {
  if (mode != kStyleLineSelectMode && mode != kStyleParagraphSelectMode) return kNoMove;
  CEditorInstance* instance = m.instance;
  // 1.
  if (block->next == nullptr && line == block->line_count && LineStart(block, line) == block->length) {
    Mover plain = m;
    plain.extend = false;
    return plain.Finish(Target(block, block->length, line), 0);
  }
  // 2.
  const int32_t first = mode == kStyleParagraphSelectMode ? FindParagraphFirstLine(block->lines.data(), line)
                                                          : FindRowFirstLine(block, line);
  const LineEntry& entry = LineOf(block, first);
  CaretPosition start = Target(block, entry.first_char, first);
  start.x = entry.box_left;
  start.y = BlockTop(instance, block) + entry.top;
  // 3.
  CollapseSelectionToAnchor(m.window, instance, m.dc);
  // The old selection is collapsed before the new start is set, so that the extension below runs
  // from this start alone.
  SetSelectionPoint(instance, start);
  CaretPosition end = start;
  if (!MoveTargetToUnitEdge(&end, true, mode)) return kNoMove;
  // end was copied from start, whose coordinates do not belong to it; with -1 the offset decides.
  end.x = -1;
  end.y = -1;
  if (end.block == start.block && end.offset == start.offset) return kNoMove;
  if (ExtendSelectionTo(m.window, instance, m.dc, end, 0) == 0) return kNoMove;
  // Set only after the selection exists; a following drag reads this bit and extends by whole
  // lines or paragraphs.
  instance->style_options |= mode;
  return kMoved;
}

int ExtendByUnits(const Mover& m, CTextBlock* block, int32_t line, uint32_t mode) {
  CEditorInstance* instance = m.instance;
  const int32_t c = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  const int32_t a = PositionInDocument(instance, instance->anchor.block, instance->anchor.offset);
  const int32_t p = PositionInDocument(instance, block, LineStart(block, line));
  // Keeps the first unit selected when the drag crosses the anchor. With anchor 100 and caret 150,
  // a point in a line starting at 60 swaps them to anchor 150 and caret 100; the target is then
  // that unit's start, and the selection runs from 60 to 150.
  if ((c > a && p < a) || (c < a && p >= a)) SwapCaretAndAnchor(instance);
  // The anchor's side picks the far edge of the unit: its end when the anchor comes first,
  // otherwise its start.
  const bool anchor_first = IsCaretBeforeAnchor(instance) == false && !IsSelectionEmpty(instance);
  CaretPosition target = Target(block, LineStart(block, line), line);
  if (!MoveTargetToUnitEdge(&target, anchor_first, mode)) return kNoMove;
  if (target.block == instance->caret.block && target.offset == instance->caret.offset) return kNoMove;
  return ExtendSelectionTo(m.window, instance, m.dc, target, 0) != 0 ? kMoved : kNoMove;
}

int PlaceCaretOnLine(const Mover& m, CTextBlock* block, int32_t line, POINT point, int32_t document_y,
                     const SectionGeometry& geometry, int command) {
  CEditorInstance* instance = m.instance;
  const int32_t left = LineOf(block, line).box_left;
  // Keeps right from falling below left, which std::clamp requires. With a line from 1400 to 9000,
  // a click at 200 gives 1400.
  const int32_t right = geometry.column_right > left ? geometry.column_right : left;
  const int32_t x = std::clamp<int32_t>(point.x, left, right);
  CaretGoalX() = x;
  // Decided from the command because IsExtending leaves out dragging and Shift clicks, so m.extend
  // is false for them.
  const bool extending = command == kCaretDragToPoint || command == kCaretShiftClickAtPoint ||
                         command == kCaretExtendPageUp || command == kCaretExtendPageDown;
  if (command == kCaretDragToPoint && (instance->style_options & kStyleWordSelectMode) != 0 &&
      instance->caret.block == instance->anchor.block && instance->caret.cell == instance->anchor.cell) {
    // Moving back over the double-clicked word keeps it selected.
    const int from = LineStart(block, line);
    const int to = LineStart(block, line + 1);
    const int caret = instance->caret.offset;
    const int anchor = instance->anchor.offset;
    // Take a word from 10 to 15 with the caret at 15: once x is at or left of the anchor's x, the
    // swap puts the anchor at 15, and extending leftwards keeps the word.
    if (instance->caret.block == block && caret >= from && caret <= to && anchor >= from && anchor <= to &&
        anchor < caret && x <= instance->anchor.x) {
      SwapCaretAndAnchor(instance);
    }
  }
  if (extending) {
    CaretPosition target = Target(block, LineStart(block, line), line);
    target.x = x;
    target.y = document_y;
    const uint32_t flags = (instance->style_options & kStyleColumnSelectMode) != 0 ? kExtendColumnDrag : 0;
    return ExtendSelectionTo(m.window, instance, m.dc, target, flags) != 0 ? kMoved : kNoMove;
  }
  instance->layout_request_bits &= ~kRequestLocateCaret;
  instance->layout_request_bits |= kRequestWordSelectionEnd;
  return m.Place(Target(block, LineStart(block, line), line));
}

int PlaceCaretAtPoint(const Mover& m, POINT point, int command) {
  CEditorInstance* instance = m.instance;
  const uint32_t line_modes = kStyleLineSelectMode | kStyleParagraphSelectMode;
  // 1.
  const int64_t document_y = int64_t{point.y} + instance->scroll_y;
  if (document_y < 0) {
    // Above the document only a drag outside line mode acts: it takes the caret to the first
    // offset and leaves the anchor, so the selection reaches the start.
    if (command != kCaretDragToPoint || (instance->style_options & kStyleLineSelectMode) != 0) return kNoMove;
    if (instance->caret.block == instance->first_block && instance->caret.offset == 0) return kNoMove;
    CaretPosition caret = instance->caret;
    caret.block = instance->first_block;
    caret.offset = 0;
    caret.line = 1;
    instance->caret = caret;
    CaretGoalX() = 0;
    return kMoved;
  }
  // 2. The line at the point; its page and column give the geometry.
  const POINT at{point.x, static_cast<LONG>(document_y)};
  int32_t line = 0;
  const int mode = command == kCaretPageDown || command == kCaretExtendPageDown ? 2 : 1;
  CTextBlock* block = FindBlockLineAtPoint(instance, at, &line, mode);
  if (block == nullptr || line < 1 || line > block->line_count) return kNoMove;
  SectionGeometry geometry{};
  if (GetSectionGeometry(instance, block, LineStart(block, line), 0, kGeometryHorizontal | kGeometryColumnFromLine,
                         line, 0, &geometry) != kOk) {
    // Without section geometry the line's own box and text area stand in.
    geometry.column_right = LineOf(block, line).box_left + LineOf(block, line).box_width;
    geometry.text_left = LineOf(block, line).text_area_left;
    geometry.text_right = LineOf(block, line).text_area_right;
  }
  // 3.
  if (command == kCaretPlaceAtPoint) {
    // A click further outside the text than kSelectionBandTwips selects the line: on the left
    // side, or on the right in a right-to-left control.
    const bool band = (instance->behaviour_options & kBehaviourRightToLeftControl) != 0
                          ? point.x > geometry.text_right + kSelectionBandTwips
                          : point.x < geometry.text_left - kSelectionBandTwips;
    if (band) return SelectLineOrParagraph(m, block, line, kStyleLineSelectMode);
  }
  // 4.
  if (command == kCaretDragToPoint && (instance->style_options & line_modes) != 0) {
    const uint32_t unit = (instance->style_options & kStyleParagraphSelectMode) != 0 ? kStyleParagraphSelectMode
                                                                                      : kStyleLineSelectMode;
    return ExtendByUnits(m, block, line, unit);
  }
  // 5.
  if (command == kCaretSelectParagraphAtPoint) return SelectLineOrParagraph(m, block, line, kStyleParagraphSelectMode);
  // 6.
  return PlaceCaretOnLine(m, block, line, point, static_cast<int32_t>(document_y), geometry, command);
}

int SelectWordAtCaret(const Mover& m) {
  CEditorInstance* instance = m.instance;
  if (!IsSelectionEmpty(instance)) return kNoMove;
  CTextBlock* block = instance->caret.block;
  const int32_t line = CaretLine(instance);
  Mover extending = m;
  extending.extend = true;
  // A line of one character needs no word search: that character alone is selected, and word mode
  // stays off.
  if (LineStart(block, line + 1) - LineStart(block, line) == 1) return MoveCharRight(extending);
  const int offset = instance->caret.offset;
  // At the block's length there is no character to read; 0 is not alphanumeric and sends the
  // search backwards.
  const WCHAR c = offset < block->length ? block->chars()[offset] : 0;
  const int start = IsCharAlphaNumericW(c) ? FindWordStartInBlock(block, offset) : FindPrevWordStartInBlock(block, offset);
  Mover plain = m;
  plain.extend = false;
  (void)plain.Finish(Target(block, start, LineOfOffset(block, start)), 0);
  (void)ReformatAndDisplay(m.window, m.dc, nullptr, instance, kReformatLocateCaret);
  // MoveWordRight starts from the caret as the two calls above have placed it and laid it out.
  const int result = MoveWordRight(extending);
  if (result == kMoved) instance->style_options |= kStyleWordSelectMode;
  return result;
}

// Right-to-left lines exchange the horizontal commands.
int MirroredCommand(int command) {
  // Line start and line end keep their meaning; character and word steps swap sides, and extending
  // commands stay extending.
  switch (command) {
    case kCaretCharRight: return kCaretCharLeft;
    case kCaretCharLeft: return kCaretCharRight;
    case kCaretWordRight: return kCaretWordLeft;
    case kCaretWordLeft: return kCaretWordRight;
    case kCaretExtendCharRight: return kCaretExtendCharLeft;
    case kCaretExtendCharLeft: return kCaretExtendCharRight;
    case kCaretExtendWordRight: return kCaretExtendWordLeft;
    case kCaretExtendWordLeft: return kCaretExtendWordRight;
    default: return command;
  }
}

bool NeedsPoint(int command) {
  // The page commands are tested as a range, so a value added between its two ends would need a
  // point as well.
  return command == kCaretPlaceAtPoint || command == kCaretDragToPoint || command == kCaretShiftClickAtPoint ||
         command == kCaretSelectParagraphAtPoint ||
         (command >= kCaretPageUp && command <= kCaretExtendPageDown);
}

int RunMover(const Mover& m, const POINT* point, int command) {
  switch (command) {
    case kCaretCharRight:
    case kCaretExtendCharRight: return MoveCharRight(m);
    case kCaretCharLeft:
    case kCaretExtendCharLeft: return MoveCharLeft(m);
    case kCaretLineDown:
    case kCaretExtendLineDown: return MoveLineVertically(m, true);
    case kCaretLineUp:
    case kCaretExtendLineUp: return MoveLineVertically(m, false);
    case kCaretLineStart:
    case kCaretExtendLineStart: return MoveLineStart(m);
    case kCaretLineEnd:
    case kCaretExtendLineEnd: return MoveLineEnd(m);
    case kCaretDocumentEnd:
    case kCaretExtendDocumentEnd: return MoveDocumentEnd(m);
    case kCaretDocumentStart:
    case kCaretExtendDocumentStart: return MoveDocumentStart(m);
    case kCaretWordRight:
    case kCaretExtendWordRight: {
      const int result = MoveWordRight(m);
      // Without a further word the command still advances to the line end; a refusal is passed on
      // unchanged.
      return result == kNoMove ? MoveLineEnd(m) : result;
    }
    case kCaretWordLeft:
    case kCaretExtendWordLeft: return MoveWordLeft(m);
    case kCaretSelectWord: return SelectWordAtCaret(m);
    case kCaretPlaceAtPoint:
    case kCaretDragToPoint:
    case kCaretShiftClickAtPoint:
    case kCaretSelectParagraphAtPoint:
    case kCaretPageUp:
    case kCaretExtendPageUp:
    case kCaretPageDown:
    case kCaretExtendPageDown: return point != nullptr ? PlaceCaretAtPoint(m, *point, command) : kNoMove;
    default: return 0;
  }
}

bool IsExtending(int command) {
  // Relies on the order of the command values: those from the first to the last named here must
  // all be extending commands.
  return (command >= kCaretExtendCharRight && command <= kCaretExtendWordLeft) || command == kCaretExtendPageUp ||
         command == kCaretExtendPageDown;
}

}  // namespace

int MoveCaretByCommand(HWND window, CEditorInstance* instance, HDC dc, const POINT* point, int command) {
  CTextBlock* block = instance->caret.block;
  // CaretLine reads the block's line table, so a block without lines has to be turned away first.
  if (block == nullptr || block->line_count < 1 || (NeedsPoint(command) && point == nullptr)) return 0;
  // 1.
  if (IsLineRightToLeft(block, CaretLine(instance))) command = MirroredCommand(command);
  // 2.
  const Mover mover{window, instance, dc, IsExtending(command)};
  const int answer = RunMover(mover, point, command);
  // 3.
  if (answer == kMoved) return 1;
  if (answer == kRefused) BeepForRefusal(instance);
  return 0;
}

}  // namespace qd
