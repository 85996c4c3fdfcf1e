// FormatBlockLines: the walk over one block's lines (see line_loop.h).
//
// Per line, in this order: lay out or reload, measure when something needs the positions,
// find the caret, store, paint, highlight, apply the keep rules, advance, and try to take
// the old lines over. Nothing is allocated per character; the position buffer grows only.
#include "layout/line_loop.h"

#include <algorithm>

#include "core/active_edit_window.h"
#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "format/section_geometry.h"
#include "layout/caret.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_bits.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_breaking.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_layout_scope.h"
#include "layout/line_measuring.h"
#include "layout/line_table.h"
#include "layout/text_flow.h"
#include "objects/object_layout.h"
#include "objects/object_painting.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/line_painter.h"
#include "render/view_invalidation.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "tables/header_rows.h"
#include "tables/row_pagination.h"
#include "tables/table_rows.h"

namespace qd {
namespace {

using namespace layout_bits;

// Holds the formatting context for the length of the walk and gives it back on every way out of
// it, the early returns included. Copying is ruled out because two holders would release the same
// context twice.
class BorrowedIC {
 public:
  explicit BorrowedIC(const CEditorInstance* instance) : ic_(GetFormattingIC(instance)) {}
  ~BorrowedIC() { ReleaseFormattingIC(ic_); }
  BorrowedIC(const BorrowedIC&) = delete;
  BorrowedIC& operator=(const BorrowedIC&) = delete;
  HDC get() const { return ic_; }

 private:
  HDC ic_;
};

// The two modes that lay lines out anew and write the line table. In the others the walk reloads
// the stored entries and leaves the table's size alone.
bool IsFormatting(const LayoutPass& pass) {
  return pass.mode == kModeFormatAndPaint || pass.mode == kModeFormatOnly;
}
bool ScrollsVertically(const CEditorInstance* instance) { return (instance->view_mode & kViewScrollsVertically) != 0; }
bool InPageView(const CEditorInstance* instance) { return (instance->view_mode & kViewPageView) != 0; }
bool SelectionEmpty(const CEditorInstance* instance) {
  return instance->caret.block == instance->anchor.block && instance->caret.offset == instance->anchor.offset;
}
bool ScreenMarks(const CEditorInstance* instance, uint32_t target) {
  return target == kDrawScreen || (instance->layout_request_bits & kRequestScreenMarks) != 0;
}
bool OverflowMarkAllowed(const CEditorInstance* instance) {
  return (instance->style_options & kStyleShowControls) != 0 || (instance->control_char_bits & kControlOverflowMark) != 0;
}
// Both edges count, so a line that just touches the paint range meets it.
bool MeetsPaintRange(const LineFormatRecord& record, const LayoutPass& pass) {
  return record.top <= pass.paint_bottom && record.paint_bottom >= pass.paint_top;
}
// A line owns the offsets from its start up to, but not including, the next line's start. With
// lines starting at 10 and 25, a caret at 25 belongs to the second one. The last line has no such
// upper limit, or a caret behind the final character would belong to no line.
bool CaretInLine(const CEditorInstance* instance, const CTextBlock* block, const LineFormatRecord& record,
                 int32_t next_start, bool last_line) {
  if (instance->caret.block != block) return false;
  const int offset = instance->caret.offset;
  return offset >= record.line_start && (offset < next_start || last_line);
}
bool CollectsUpdateRect(HWND window, const CEditorInstance* instance) {
  if ((instance->style_options & kStyleNoDisplay) != 0) return false;
  const bool hidden_hosted = (instance->behaviour_options & kBehaviourHostedDisplay) != 0 && !IsWindowVisible(window);
  return hidden_hosted || (instance->behaviour_options2 & kBehaviour2CollectUpdateRect) != 0;
}
// The vertical geometry is asked for in page view alone; otherwise the horizontal part is enough.
uint32_t PartsFor(const CEditorInstance* instance) {
  return InPageView(instance) ? kGeometryHorizontal | kGeometryVertical : kGeometryHorizontal;
}
// The line whose page a line being laid out starts from: the line before it (0: the previous
// block's last), already placed in this pass; its own entry is stale or not there yet. The
// document's first line has none before it.
int32_t PageReferenceLine(const CTextBlock* block, const LineFormatRecord& record) {
  const auto index = static_cast<int32_t>(record.line_index);
  return index <= 1 && block->prev == nullptr ? index : index - 1;
}

// Widens the pass's update rectangle by this line and notes the document-wide numbers of the first
// and last lines in it. A first_update_line of 0 means that the rectangle is still empty, so it is
// set after the rectangle: both tests below read it.
void AddToUpdateRect(CEditorInstance* instance, CTextBlock* block, const LineFormatRecord& record, LayoutPass* pass) {
  const RECT line{record.box_left, record.top, record.box_right, record.paint_bottom};
  if (pass->first_update_line == 0) {
    pass->update_rect = line;
  } else {
    pass->update_rect.left = std::min(pass->update_rect.left, line.left);
    pass->update_rect.top = std::min(pass->update_rect.top, line.top);
    pass->update_rect.right = std::max(pass->update_rect.right, line.right);
    pass->update_rect.bottom = std::max(pass->update_rect.bottom, line.bottom);
  }
  const auto number = static_cast<uint32_t>(GetDocLineNumber(instance, block, static_cast<int32_t>(record.line_index)));
  if (pass->first_update_line == 0) pass->first_update_line = number;
  pass->last_update_line = number;
}

void SetCaretLine(CEditorInstance* instance, int32_t line) {
  CaretPosition caret = instance->caret;
  caret.line = line;
  instance->caret = caret;
}

// Step 8: the caret's place in this line; false when the walk must stop.
bool LocateCaret(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block, LineFormatRecord* record,
                 TextBlockAccess* access, LayoutPass* pass, bool caret_here) {
  if (pass->mode == kModePaintOnly || instance->caret.block != block) return true;
  // Once found, the place is not looked for again in this pass. The keep rules reset caret_found
  // when they send the walk back to a line at or before the caret's.
  if (pass->caret_found == 0) {
    // The search works on copies, so the pass keeps its old point and metrics unless the caret was
    // really located.
    POINT point{pass->caret_x, pass->caret_y};
    int32_t metrics[2] = {pass->caret_metrics[0], pass->caret_metrics[1]};
    const int result = LocateCaretInLine(instance, block, record, access, &point, metrics, dc, window);
    if (result == kCaretLocated) {
      pass->caret_found = 1;
      pass->caret_x = point.x;
      pass->caret_y = point.y;
      pass->caret_metrics[0] = metrics[0];
      pass->caret_metrics[1] = metrics[1];
    } else if (result == kCaretOutsideShown) {
      pass->status = kPassCaretOutside;
      // With the settle request the walk goes on to lay out and store the remaining lines although
      // the caret lies outside the shown text; the status still reports it.
      if ((instance->layout_request_bits & kRequestSettleCaret) == 0) return false;
    } else if (result == kCaretFailed) {
      return false;
    }
  }
  // The line number is noted even when the place was already known, as the caret's line may have
  // changed in this layout.
  if (caret_here) SetCaretLine(instance, static_cast<int32_t>(record->line_index));
  return true;
}

bool IsBlocksLastLine(const CTextBlock* block, bool text_ends) { return text_ends || block == nullptr; }

// Step 13: paints the line on the pass's target; an error of the buffered painter stops.
ErrorCode PaintLine(HWND window, HDC dc, HDC ic, CEditorInstance* instance, CTextBlock* block,
                    LineFormatRecord* record, TextBlockAccess* access, LayoutPass* pass, uint32_t target,
                    bool last_line, const SectionGeometry& geometry) {
  // A block's last line is painted here only when no block follows it.
  const bool paints_last = !last_line || block->next == nullptr;
  if (target == kDrawPrinter) {
    // The lower edge is tested against the bottom of the text, not the top of the line. With a
    // paint bottom of 15000, a line from 14800 whose text ends at 15100 is left out whole instead
    // of being printed in part.
    if (record->paint_bottom >= pass->paint_top && pass->formatted_bottom <= pass->paint_bottom && paints_last) {
      PaintLineAt(window, dc, ic, *record, access, instance, block, target, &geometry);
      PaintLineObjects(dc, *record, instance, block, access, pass, target);
    }
    return kOk;
  }
  if (target == kDrawMetafile || target == kDrawSvg) {
    if (MeetsPaintRange(*record, *pass) && paints_last) {
      PaintLineAt(window, dc, ic, *record, access, instance, block, target, &geometry);
      PaintLineObjects(dc, *record, instance, block, access, pass, target);
    }
    return kOk;
  }
  if (target != kDrawScreen || (pass->mode != kModeFormatAndPaint && pass->mode != kModePaintOnly)) return kOk;
  if (!MeetsPaintRange(*record, *pass) || (record->flags & kWorkDoNotPaint) != 0) return kOk;
  // The entry behind the last line tells whether the text was cut there. If so, the line is
  // painted even though another block follows.
  const bool cut_after = block->Line(static_cast<uint32_t>(block->line_count + 1)).hidden_chars == kTrailingTextCut;
  if (!paints_last && !cut_after) return kOk;
  // Formatting passes paint through the buffer, and so do paint-only passes of a control with its
  // own background. A pass that repaints a range goes straight to the context.
  const bool buffered = (pass->mode == kModeFormatAndPaint || (instance->style_options & kStyleOwnBackground) != 0) &&
                        pass->reason != kReformatPaintRange;
  if (buffered) {
    const ErrorCode rc = PaintLineBuffered(window, dc, ic, *record, access, instance, block, &geometry);
    if (rc != kOk) return rc;
  } else {
    PaintLineAt(window, dc, ic, *record, access, instance, block, target, &geometry);
  }
  DrawLineEndMarks(window, dc, instance, block, *record, access->text, geometry, target);
  return kOk;
}

// Step 15: the inverted bar that stands for the caret in an active editor without the focus.
void DrawCaretSubstitute(HWND window, HDC dc, CEditorInstance* instance, const LayoutPass& pass, bool caret_here,
                         uint32_t target) {
  if ((instance->behaviour_options & kBehaviourCaretSubstitute) == 0 || !caret_here || !SelectionEmpty(instance)) return;
  if (!ScreenMarks(instance, target) || IsFocusedWindow(window, instance) || IsActiveEditWindow(window, instance) == 0) return;
  // Relies on the caret place that LocateCaret left in the pass: the first metric is the offset
  // from caret_y to the bar's top, the second the bar's height.
  DrawEditMark(window, dc, instance, pass.caret_x, pass.caret_y + pass.caret_metrics[0], pass.caret_metrics[1],
               kMarkHiddenAtEnd, target);
}

// The row's pagination may have moved the stored line: the record follows it, so the next
// line starts from where it lies now.
void TakeStoredPlace(const CEditorInstance* instance, const CTextBlock* block, LineFormatRecord* record) {
  const LineEntry& stored = block->Line(record->line_index);
  // Stored tops are relative to the block. With a block top of 1000, a stored top of 500 and a
  // record top of 1200 the distance is 300; all four y values move by it, so the line keeps its
  // height and inner gaps.
  const int32_t distance = BlockTop(instance, block) + stored.top - record->top;
  record->top += distance;
  record->text_top += distance;
  record->bottom += distance;
  record->paint_bottom += distance;
  record->page = static_cast<int16_t>(stored.page);
  record->page_shown = stored.page_in_section;
  record->column = static_cast<int16_t>(stored.column);
}

// The reasons for which old lines behind the changed range may be taken over; for any other reason
// the walk lays out every line to the block's end.
bool ResyncReason(uint32_t reason) {
  return reason == kReformatChanged || reason == kReformatFormatChanged || reason == kReformatYRange ||
         reason == kReformatRange || reason == kReformatFormatRange;
}

// Printing stops at a page break after the line (unless in a table cell, or the band starts
// at or below the line's bottom).
bool StopsAtPageBreak(const CEditorInstance* instance, const CTextBlock* block, const LineFormatRecord& record,
                      const LayoutPass& pass, int32_t next_start) {
  if (next_start <= 0 || next_start > block->length) return false;
  if (!IsPageBreakBefore(instance, block, next_start, true)) return false;
  if ((record.cell_flags & kCellLine) != 0) return false;
  return pass.printing_band.top + instance->scroll_y < record.bottom;
}

}  // namespace

// Guarantees progress: a line that would hand back its own start is made to consume one character,
// so start 7 in a text of 20 gives at least 8. Without this the walk would lay out the same offset
// forever. At the end of the text the result stays at the length, where TextEndsAfter can stop the
// walk.
int32_t FollowingLineStart(const LineFormatRecord& record, const WCHAR* text, int32_t length) {
  int32_t next = NextLineStart(record, text, length);
  if (next <= record.line_start && record.line_start < length) next = record.line_start + 1;
  return std::clamp(next, 0, length);
}

// Tells whether the line is the block's last. For a text of four characters ending in a line feed,
// the line with line_end 3 and next_start 4 is not: an empty line starting at 4 follows. That one
// has line_end 4, finds no character there and ends the text.
bool TextEndsAfter(const LineFormatRecord& record, const WCHAR* text, int32_t length, int32_t next_start) {
  if (next_start < length) return false;
  // A break that ends the text opens one more (empty) line.
  const int32_t end = record.line_end;
  if (end < length && (record.flags & kLineEndsInWord) == 0) {
    const WCHAR c = text[end];
    if (c == 10 || c == 11 || c == 12 || c == 14) return false;
  }
  return true;
}

// Sets the record up for the walk to begin at a line. A line of 1 or more restarts at an entry of
// the table and clears the record first. With 0 the walk starts at the block's beginning and the
// record is not cleared, so page and column stay as the caller left them; FormatBlockLines reads
// the column for the first line's geometry.
void InitLineFormatState(CTextBlock* block, int32_t line, TextBlockAccess* access, LineFormatRecord* record) {
  if (line >= 1) {
    // A line behind the table restarts at the last one.
    line = std::min(line, block->line_count);
    *record = LineFormatRecord{};
    const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
    record->line_index = static_cast<uint32_t>(line);
    record->line_start = entry.first_char;
    record->first_char = entry.first_char;
    record->page = static_cast<int16_t>(entry.page);
    record->page_shown = entry.page_in_section;
    record->column = static_cast<int16_t>(entry.column);
    record->row_reference = entry.row_reference;
    record->cell_flags = entry.cell_flags;
    if (line == 1) {
      record->bottom = SettledTop(block);
    } else {
      const LineEntry& before = block->Line(static_cast<uint32_t>(line - 1));
      // Entry tops count from the block's top: a settled top of 2000 and a previous line at 600
      // with a height of 300 give 2900.
      record->bottom = SettledTop(block) + before.top + before.height;
    }
    // The line starts where the line before it ended, as when the walk reaches it: its old
    // top may lie on a page or column it no longer belongs to.
    record->top = record->bottom;
  } else {
    record->line_index = 1;
    record->line_start = 0;
    record->first_char = 0;
    record->row_reference = kRowReferencePrevious;
    record->cell_flags = 0;
    record->table_position = 0;
    record->keep_range_end = 0;
    record->top = SettledTop(block);
  }
  // Nothing is shown yet, so the shown range and the line's end begin as empty at the line's
  // start.
  record->first_shown = record->line_start;
  record->end_of_shown = record->line_start;
  record->line_end = record->line_start;
  // Run positions are 1-based, hence the + 1 on the 0-based offset. When no run is found the first
  // one is taken, as run numbers begin at 1 too.
  const uint16_t run = FindRunAtPos(block->runs.data(), record->line_start + 1, block->run_count(), 1);
  record->first_run = run == 0 ? 1 : run;
  (void)access;
}

// Walks from the line the record stands at, which the caller sets up as InitLineFormatState does.
// Returns kOk when the pass has what it needs, kLoopStop when the walk was broken off
// (pass->status gives the reason where one is set), and an error code otherwise. A formatting pass
// that lays out to the block's end, or is cut at the control's bottom, also rewrites the trailing
// entry and the line count.
ErrorCode FormatBlockLines(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block,
                           LineFormatRecord* record, TextBlockAccess* access, LayoutPass* pass, uint32_t target) {
  BorrowedIC ic(instance);
  const LineLayoutScope fixed_while_laying_out;
  const bool formatting = IsFormatting(*pass);
  // Filled by formatting passes only; a paint-only pass hands the painters the zeroed value.
  SectionGeometry geometry{};
  bool cut = false;
  for (;;) {
    // 1. Lay the line out anew, or reload it.
    if (formatting) {
      // Cleared for each line, so that nothing of the previous line's page or column stays behind.
      geometry = SectionGeometry{};
      // The column the text before the line ended in (page view has no column 0).
      const int column = record->column > 0 ? record->column : 1;
      if (GetSectionGeometry(instance, block, record->line_start, 0, PartsFor(instance),
                             PageReferenceLine(block, *record), column, &geometry) != kOk) {
        pass->status = kPassNoGeometry;
        return kLoopStop;
      }
      FormatLine(ic.get(), record, instance, block, access, &geometry, window, dc, pass);
    } else {
      LoadLineState(access, record, block, instance, nullptr);
      // The position line_end is that of the last character before the end: a line from 10 to 25
      // looks up position 25, which is offset 24. An empty line at 0 would ask for position 0, so
      // the lower limit makes it 1.
      const uint16_t run = FindRunAtPos(block->runs.data(), std::max(record->line_end, record->line_start + 1),
                                        block->run_count(), 1);
      record->last_run = run == 0 ? 1 : run;
      if ((record->flags & kLineTextFlow) != 0) {
        (void)CollectTextFlowRects(window, instance, block, record, access);
      } else {
        // Rectangles collected for an earlier line must not shape this one, and a count above zero
        // would also force it to be measured in step 7.
        FreeTextFlowRects(access);
      }
    }
    // Settled once here; the caret test, the painting and the advance all have to agree on where
    // this line ends.
    const int32_t next_start = FollowingLineStart(*record, access->text, access->text_length);
    const bool last_line = TextEndsAfter(*record, access->text, access->text_length, next_start);
    const bool caret_here = CaretInLine(instance, block, *record, next_start, last_line);

    // 2. The band above the document's first line.
    if (pass->mode == kModePaintOnly && target == kDrawScreen && !InPageView(instance) && record->line_index == 1 &&
        block == instance->first_block && record->top > 0) {
      EraseBand(window, dc, instance, 0, 0, 0, record->top);
      PaintObjectsInRect(window, instance, dc, RECT{0, 0, 0x7FFF, record->top}, true);
    }
    // 3.
    pass->formatted_bottom = std::min(record->text_top + static_cast<int32_t>(record->text_height), record->bottom);
    // 4.
    if (InPageView(instance) && pass->mode == kModePaintOnly && (record->flags & kLineRepeatedHeaderRow) != 0 &&
        MeetsPaintRange(*record, *pass)) {
      (void)PaintRepeatedHeaderRow(window, instance, dc, ic.get(), *record, block, access, pass, target);
    }
    // 5. Automatic growth.
    if (formatting && (instance->style_options & kStyleAutoSize) != 0 &&
        (instance->layout_request_bits & kRequestNoAutoSize) == 0 &&
        CheckAutoSizeGrowth(window, dc, instance, block, *record, record->bottom, pass)) {
      // Stops before the line is stored or painted; the status tells the caller that the window
      // has to grow.
      pass->status = kPassGrowWindow;
      return kLoopStop;
    }
    // 6. The bottom of a control that does not scroll ends the block.
    if (!ScrollsVertically(instance) && pass->formatted_bottom > instance->document_height && record->line_index > 1) {
      const int32_t first = FindRowFirstLine(block, static_cast<int32_t>(record->line_index));
      if (first > 1) {
        if (first != static_cast<int32_t>(record->line_index)) {
          record->line_index = static_cast<uint32_t>(first);
          LoadLineState(access, record, block, instance, nullptr);
        }
        // One twip past the control's bottom, which becomes the bottom of the trailing entry in
        // step 21.
        pass->formatted_bottom = instance->document_height + 1;
        cut = true;
      }
    }
    if (!cut) {
      // 7. Measure when the positions are needed. Measuring places tabs and justifies, which
      // changes the stored text end; such lines are measured whether painted or not, so their
      // entry does not depend on the paint range.
      const bool needs_positions = MeetsPaintRange(*record, *pass) || caret_here || pass->mode == kModeLocateCaret ||
                                   (record->alignment_and_hidden & kAlignMask) == kAlignJustify ||
                                   record->used_tab_stops != 0 ||
                                   access->flow_rect_count > 0 || (record->flags & kLineHoldsObjects) != 0 ||
                                   target != kDrawScreen;
      if (needs_positions) {
        const ErrorCode rc = MeasureLine(target == kDrawSvg ? nullptr : dc, ic.get(), record, instance, block, access);
        if (rc != kOk) return rc;
      } else if (access->positions != nullptr) {
        // Marks the positions as stale. They still describe an earlier line, and
        // HighlightLineRange checks this mark before it uses them.
        access->positions[0] = -1;
      }
      // 8. The caret.
      if (!LocateCaret(window, dc, instance, block, record, access, pass, caret_here)) return kLoopStop;
      // 9. Lines that only moved by the typed characters are not painted again.
      if (pass->reason == kReformatChanged &&
          IsLineUnchangedAfterTyping(access->lines, *record, block, access->text, instance) == 0) {
        // Decided before step 10 writes the record into the table, while the old entry can still
        // be compared with it.
        record->flags |= kWorkDoNotPaint;
      }
      // 10. Store.
      if (formatting && StoreLineState(block, access, *record) != kOk) return kErrorLineEntryAlloc;
      // 11. Windows of object characters.
      if (((record->flags & kLineHoldsObjects) != 0 && formatting) || (record->flags & kWorkPlaceObjectWindows) != 0) {
        PlaceInlineObjectWindows(window, dc, record, instance, block, access);
        // The advance does not clear this bit, so it goes here; otherwise the next line would
        // inherit the request.
        record->flags &= ~kWorkPlaceObjectWindows;
      }
      // 12. The overflow mark.
      if ((instance->style_options & kStyleTextDoesNotFit) != 0 &&
          (instance->layout_request_bits & kRequestOverflowMark) == 0 && OverflowMarkAllowed(instance) &&
          ScreenMarks(instance, target) && pass->mode == kModeFormatAndPaint &&
          instance->document_height < record->bottom) {
        DrawEditMark(window, dc, instance, 0, 0, 0, kMarkOverflow, target);
      }
      // 13. Paint.
      const ErrorCode painted = PaintLine(window, dc, ic.get(), instance, block, record, access, pass, target,
                                          IsBlocksLastLine(block, last_line), geometry);
      // A failed paint leaves the walk at once, without the trailing entry of step 21.
      if (painted != kOk) return painted;
      // 14. The update rectangle of hosted display.
      if (pass->mode == kModeFormatAndPaint && CollectsUpdateRect(window, instance) && MeetsPaintRange(*record, *pass)) {
        AddToUpdateRect(instance, block, *record, pass);
      }
      // 15.
      DrawCaretSubstitute(window, dc, instance, *pass, caret_here, target);
      // 16, 17. Table rows.
      bool skip_table_paint = false;
      if (formatting && (record->cell_flags & kCellRowEnd) != 0) {
        const auto index = static_cast<int32_t>(record->line_index);
        const int32_t first = FindRowFirstLine(block, index);
        // Waits for the row's last line because pagination and row height need the entries of all
        // its lines, which step 10 has stored by now. Both calls return a line to repaint from,
        // and the smaller one wins.
        const int32_t paginated = PaginateTableRows(instance, block, first, index, pass);
        const int32_t repaint =
            std::min(paginated, LayoutTableRowHeight(window, dc, instance, block, first, index, pass));
        // Comes after both calls, as the entry may have moved. The advance takes the next line's
        // top from this record.
        TakeStoredPlace(instance, block, record);
        if (pass->mode == kModeFormatAndPaint) {
          // Repainting begins one line before the first changed one: 5 gives 4, and 1 stays 1.
          InvalidateLineRange(window, dc, instance, block, std::max(1, repaint - 1), index, false);
        }
        skip_table_paint = true;
      }
      if (!skip_table_paint && pass->mode == kModePaintOnly && (record->cell_flags & kCellEnds) != 0 &&
          (record->flags & kLineOnColumnPage) != 0) {
        PaintTableLine(window, dc, ic.get(), instance, block, *record, access, target);
      }
      // 18. The selection's share of the line.
      if (ScreenMarks(instance, target) && pass->mode != kModeLocateCaret && !SelectionEmpty(instance) &&
          (record->flags & kWorkDoNotPaint) == 0 &&
          (pass->reason != kReformatPaintRange || (instance->layout_request_bits & kRequestScreenMarks) != 0)) {
        // When false, HighlightLineRange still refreshes the stored points of the caret and anchor
        // and skips just the drawing.
        const bool shown = IsFocusedWindow(window, instance) || (instance->style_options & 0x20) != 0;
        (void)HighlightLineRange(dc, record, access, instance, block, shown, pass, target);
      }
      if ((instance->view_mode & kViewEraseRightOfLines) != 0 && pass->mode == kModePaintOnly && target == kDrawScreen &&
          ((record->cell_flags & kCellLine) == 0 || (record->cell_flags & 0x200) != 0)) {
        EraseBand(window, dc, instance, record->box_right, 0, record->top, record->bottom);
      }
      // 19. Page-break rules at a paragraph's end.
      if ((record->flags & kWorkCheckBreakRules) != 0) {
        const auto index = static_cast<int32_t>(record->line_index);
        const int32_t again =
            ApplyKeepRulesAtParagraphEnd(window, dc, instance, block, index, access->lines, access->text);
        // Goes back only to an earlier line; any other result lets the walk advance.
        if (again >= 1 && again < index) {
          // The caret was located in a line that is about to be laid out again, so its place has
          // to be found anew.
          if (pass->caret_found != 0 && instance->caret.block == block && instance->caret.line >= again) {
            pass->caret_found = 0;
          }
          InitLineFormatState(block, again, access, record);
          // The rules moved the line's entry to the next page or column: it starts there.
          record->top = BlockTop(instance, block) + block->Line(static_cast<uint32_t>(again)).top;
          // Set after InitLineFormatState, which clears the record. It lasts for this one line, as
          // the advance removes it.
          record->flags |= kWorkRelaidAfterBreakMove;
          continue;
        }
      }
      // 20. Advance.
      if (pass->mode == kModeLocateCaret) return kOk;
      // Leaves the record on the last line; step 21 counts on that when it puts the trailing entry
      // at the index after it.
      if (formatting && last_line) break;
      const uint32_t next_index = record->line_index + 1;
      // Kept because the record's top moves on below, while the resync test needs the top of the
      // line just laid out.
      const int32_t laid_top = record->top;
      // Asked before the record advances, since the test reads this line's bottom and cell flags.
      const bool page_break = target == kDrawPrinter && StopsAtPageBreak(instance, block, *record, *pass, next_start);
      record->top = record->bottom;
      record->line_index = next_index;
      // A run can continue across the line break, so the next line starts its search in the run
      // where this one ended.
      record->first_run = record->last_run;
      record->line_start = next_start;
      record->first_char = static_cast<uint16_t>(next_start);
      record->flags &= ~(kWorkDoNotPaint | kWorkCheckBreakRules | kWorkRelaidAfterBreakMove);
      if (formatting) {
        // Only an old line can be taken over: beyond the old lines the walk simply goes on
        // (and line_count + 1 would read as "the rest was taken over").
        if (ResyncReason(pass->reason) && pass->last_line < next_index && laid_top >= pass->range_bottom && !last_line &&
            next_index <= static_cast<uint32_t>(block->line_count)) {
          const int32_t resumed =
              ResyncWithOldLines(window, dc, instance, block, access, record, next_start, pass, geometry);
          if (resumed > access->line_count) return kOk;
          if (resumed > static_cast<int32_t>(next_index)) InitLineFormatState(block, resumed, access, record);
        }
        continue;
      }
      // Paint-only passes.
      if (last_line || next_index > static_cast<uint32_t>(block->line_count)) return kOk;
      // A last_line of 0 sets no limit.
      if (pass->last_line != 0 && next_index > pass->last_line) return kOk;
      if (page_break) {
        // The top has already advanced, so this is the bottom of the last printed line.
        pass->next_page_top = record->top;
        return kOk;
      }
      continue;
    }
    break;
  }
  // 21. The end of the block for formatting passes.
  if (!formatting) return kOk;
  const auto at = static_cast<uint32_t>(cut ? record->line_index : record->line_index + 1);
  const int32_t bottom = cut ? pass->formatted_bottom : record->bottom;
  // Growing comes before the write, which needs the entry to exist; surplus entries of a longer
  // old layout are dropped after it.
  if (block->lines.size() < at && !block->lines.Resize(at)) return kErrorLineTableShrink;
  WriteTrailingLineEntry(&block->lines[at - 1], access->text, *record, block, instance, bottom, block->lines.data());
  if (block->lines.size() > at && !block->lines.Resize(at)) return kErrorLineTableShrink;
  block->line_count = static_cast<int32_t>(at) - 1;
  // Resizing may have moved the array, so the pointer and count in access are renewed for whoever
  // uses them next.
  access->lines = block->lines.data();
  access->line_count = block->line_count;
  return kOk;
}

}  // namespace qd
