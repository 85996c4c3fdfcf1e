// The reformat driver: one pass of layout and/or painting, from the reason to the caret.
//
// Steps: set up the pass and the paint range, collect the dirty range, walk its blocks with
// the line loop (shifting the blocks behind when a block's height changed), then settle the
// document height, sizes, invalidation, caret notices and the caret. The per-pass cost is
// the changed lines plus walks over the block list; no line outside the range is touched.
// Outside page view the following blocks' move is owed, not walked (store/block_tops.h).
#include "layout/reformat_driver.h"

#include <algorithm>
#include <cassert>

#include "core/caret_settling.h"
#include "core/editor_instance.h"
#include "core/errors.h"
#include "core/hosted_mode.h"
#include "core/notifications.h"
#include "edit/selection.h"
#include "edit/caret_pass_selection.h"
#include "format/section_geometry_walk.h"
#include "fields/caret_field.h"
#include "format/list_numbering.h"
#include "layout/auto_size.h"
#include "layout/caret.h"
#include "layout/caret_notifications.h"
#include "layout/deferred_placement.h"
#include "layout/document_extent.h"
#include "layout/layout_bits.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_loop.h"
#include "layout/line_table.h"
#include "layout/lines_ahead.h"
#include "layout/overflow_trim.h"
#include "layout/page_reassignment.h"
#include "layout/page_run.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/view_invalidation.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"
#include "tables/table_rows.h"

namespace qd {
namespace {

using namespace layout_bits;

constexpr int32_t kPaintAll = 0x7FFFFFFF;

bool IsFormattingMode(uint32_t mode) { return mode == kModeFormatAndPaint || mode == kModeFormatOnly; }
bool Scrolls(const CEditorInstance* instance) { return (instance->view_mode & kViewScrollsVertically) != 0; }
bool SelectionEmpty(const CEditorInstance* instance) {
  return instance->caret.block == instance->anchor.block && instance->caret.offset == instance->anchor.offset;
}
int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

// A DC of our own when the caller gave none for a screen reason.
class PassDc {
 public:
  PassDc(HWND window, HDC given, bool screen) : window_(window), dc_(given) {
    if (dc_ == nullptr && screen && window != nullptr) {
      dc_ = GetDC(window);
      owned_ = dc_ != nullptr;
    }
  }
  ~PassDc() {
    if (owned_) ReleaseDC(window_, dc_);
  }
  PassDc(const PassDc&) = delete;
  PassDc& operator=(const PassDc&) = delete;
  HDC get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
  bool owned_ = false;
};

// Reasons whose passes may take the old lines after a change over.
bool TakesOldLinesOver(uint32_t reason) {
  return reason == kReformatChanged || reason == kReformatFormatChanged || reason == kReformatYRange ||
         reason == kReformatRange || reason == kReformatFormatRange;
}

bool IsCallerPreparedReason(int32_t reason) {
  return reason == kReformatPrintBand || reason == kReformatPageMetafile || reason == kReformatPaintRangeToDc ||
         reason == kReformatPageSvg;
}

int32_t ToDocumentY(int32_t pixels, int dpi, int zoom, int32_t scroll) {
  return SaturateToInt32(static_cast<int64_t>(PixelsToTwips(pixels, dpi, zoom)) + scroll);
}

int32_t PositionOf(const CEditorInstance* instance, const CTextBlock* block, uint16_t offset) {
  return GetBlockStartPos(instance, block) + offset;
}

// Where the reasons 1 and 3 start: the earlier selection end, moved back over the pending
// insertion (walking into earlier blocks while it is longer than the offset).
CTextBlock* ChangeStart(const CEditorInstance* instance, const SelectionRange& range, int* offset) {
  CTextBlock* block = instance->caret.block;
  int32_t at = instance->caret.offset;
  int32_t left = std::max(0, instance->pending_insertion_length);
  while (left > at && block->prev != nullptr) {
    left -= at;
    block = block->prev;
    at = block->length;
  }
  at = std::max(0, at - left);
  // The earlier of that and the selection's start.
  bool start_first = false;
  if (range.block_a != block) {
    for (const CTextBlock* walk = range.block_a; walk != nullptr; walk = walk->next) {
      if (walk == block) {
        start_first = true;
        break;
      }
    }
  } else {
    start_first = range.offset_a < at;
  }
  if (start_first) {
    *offset = range.offset_a;
    return range.block_a;
  }
  *offset = at;
  return block;
}

bool IsWordChar(WCHAR c) { return !(c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 32); }

// The first line of reasons 1 and 3: the line of the start, or the one before when the
// start lies in the first word of its line (the word may go back up).
int32_t ChangeFirstLine(const CEditorInstance* instance, const CTextBlock* block, int offset) {
  int32_t line = FindLineAtPosInBlock(block, offset);
  if (line == 0) line = block->line_count;
  // An entry that paragraph marks just opened holds no text yet: the change lies in the
  // laid-out line before it.
  while (line > 1 && (block->Line(static_cast<uint32_t>(line)).flags & kLineNotLaidOut) != 0) --line;
  if (line <= 1 || !SelectionEmpty(instance)) return line;
  const LineEntry& entry = block->Line(static_cast<uint32_t>(line));
  const LineEntry& before = block->Line(static_cast<uint32_t>(line - 1));
  const WCHAR* text = block->chars();
  if (offset == entry.first_char && (before.cell_flags & kCellLastOfRow) != 0) return line - 1;
  const bool after_break = entry.first_char > 0 && !IsWordChar(text[entry.first_char - 1]) &&
                           text[entry.first_char - 1] != 9 && text[entry.first_char - 1] != 32;
  if (after_break) return line;
  for (int at = entry.first_char; at < offset && at < block->length; ++at) {
    if (!IsWordChar(text[at])) return line;
  }
  return line - 1;
}

void CollectChange(CEditorInstance* instance, CTextBlock** first_block, int32_t* first_line, CTextBlock** last_block,
                   int32_t* last_line) {
  SelectionRange range{};
  (void)GetOrderedSelection(instance, &range, 0);
  int offset = 0;
  CTextBlock* start = ChangeStart(instance, range, &offset);
  if ((instance->layout_request_bits & kRequestFromSectionStart) != 0) {
    uint16_t index = 0;
    CTextBlock* section = FindSectionStart(start, &offset, &index);
    if (section != nullptr) start = section;
  }
  CTextBlock* end = range.block_b != nullptr ? range.block_b : start;
  if ((instance->layout_request_bits & kRequestIntoNextBlock) != 0 && end->next != nullptr) end = end->next;
  const int32_t line = ChangeFirstLine(instance, start, offset);
  *first_block = start;
  *first_line = GetReformatStartLine(instance, start, start->lines.data(), line);
  *last_block = end;
  *last_line = 0;
}

void CollectPoints(CEditorInstance* instance, int32_t top, int32_t bottom, CTextBlock** first_block,
                   int32_t* first_line, CTextBlock** last_block, int32_t* last_line) {
  *first_block = FindBlockLineAtPoint(instance, POINT{0, top}, first_line, 1);
  *last_block = FindBlockLineAtPoint(instance, POINT{0x7FFF, bottom}, last_line, 2);
}

CTextBlock* BlockLineOfPosition(CEditorInstance* instance, int32_t position, int32_t* line) {
  uint16_t offset = 0;
  CTextBlock* block = FindBlockAtPos(instance, std::max(0, position), &offset);
  if (block == nullptr) return nullptr;
  *line = FindLineAtPosInBlock(block, offset);
  if (*line == 0) *line = block->line_count;
  return block;
}

int32_t MoveToRowStart(const CTextBlock* block, int32_t line) {
  if (line < 1 || (block->Line(static_cast<uint32_t>(line)).cell_flags & kCellLine) == 0) return line;
  const int start = GetRowStartPosWithMerges(block, block->Line(static_cast<uint32_t>(line)).first_char);
  int32_t found = FindLineAtPosInBlock(block, start);
  // Entries made for new paragraphs carry their model's first character until laid out: the
  // row starts at the first of the lines that claim its start.
  while (found > 1 && block->Line(static_cast<uint32_t>(found - 1)).first_char >= start) --found;
  return found != 0 ? found : line;
}

// Step 3: the paint range and the draw target; the result of reason 4.
uint32_t SetUpPaintRange(HWND window, HDC dc, const void* parameter, CEditorInstance* instance, LayoutPass* pass,
                         int32_t reason, int dpi_y, int32_t* result) {
  const int zoom = Zoom(instance);
  switch (reason) {
    case kReformatPrintBand: {
      const RECT band = parameter != nullptr ? *static_cast<const RECT*>(parameter) : RECT{0, 0, 0, 0};
      pass->printing_band = band;
      pass->paint_top = SaturateToInt32(static_cast<int64_t>(band.top) + instance->scroll_y);
      pass->paint_bottom = SaturateToInt32(static_cast<int64_t>(band.bottom) + instance->scroll_y);
      if (dc != nullptr) IntersectClipRect(dc, 0, band.top, 0x7FFF, band.bottom);
      *result = pass->paint_bottom;
      return kDrawPrinter;
    }
    case kReformatPageMetafile:
    case kReformatPageSvg: {
      const auto* page = static_cast<const PageExportRecord*>(parameter);
      if (page == nullptr) return reason == kReformatPageSvg ? kDrawSvg : kDrawMetafile;
      if (page->page_rect != nullptr) {
        pass->paint_top = SaturateToInt32(static_cast<int64_t>(page->page_rect->top) + instance->scroll_y);
        pass->paint_bottom = SaturateToInt32(static_cast<int64_t>(page->page_rect->bottom) + instance->scroll_y);
        pass->first_update_line = static_cast<uint32_t>(page->first_line);
        pass->last_update_line = static_cast<uint32_t>(page->last_line);
        pass->update_rect = *page->page_rect;
      } else {
        pass->range_start = page->first_position;
        pass->range_end = page->last_position;
        pass->paint_top = 0;
        pass->paint_bottom = kPaintAll;
        pass->update_rect = RECT{0, 0, kPaintAll, kPaintAll};
      }
      pass->marker_target = page->marker_target;
      pass->export_flags = page->export_flags;
      if ((page->export_flags & 0x10) != 0) instance->layout_request_bits |= kRequestExportMarkers;
      if ((page->export_flags & 0x8) != 0) instance->layout_request_bits |= kRequestScreenMarks;
      if ((page->export_flags & 0x400) != 0) instance->layout_request_bits |= kRequestStructureMarkers;
      return reason == kReformatPageSvg ? kDrawSvg : kDrawMetafile;
    }
    case kReformatPaintRangeToDc: {
      const auto* range = static_cast<const int32_t*>(parameter);
      if (range != nullptr) {
        pass->range_start = range[0];
        pass->range_end = range[1];
      }
      pass->paint_top = 0;
      pass->paint_bottom = kPaintAll;
      return kDrawPrinter;
    }
    default:
      break;
  }
  RECT rect{};
  GetClientRect(window, &rect);
  if (dc != nullptr) SetTwipsMapping(dc, instance->scroll_x, zoom, 1, instance);
  if (reason == kReformatPaint && parameter != nullptr) rect = *static_cast<const RECT*>(parameter);
  if ((reason == kReformatYRange || reason == kReformatFormatYRange) && parameter != nullptr) {
    const auto* pair = static_cast<const int32_t*>(parameter);
    pass->range_top = std::min(pair[0], instance->document_height);
    pass->range_bottom = std::min(pair[1], instance->document_height);
  }
  if ((reason == kReformatRange || reason == kReformatFormatRange || reason == kReformatPaintRange) &&
      parameter != nullptr) {
    const auto* pair = static_cast<const int32_t*>(parameter);
    pass->range_start = pair[0];
    pass->range_end = pair[1];
  }
  pass->paint_top = ToDocumentY(rect.top, dpi_y, zoom, instance->scroll_y);
  pass->paint_bottom = ToDocumentY(rect.bottom, dpi_y, zoom, instance->scroll_y);
  if (GetDlgCtrlID(window) == kTextFrameControlId &&
      (pass->mode == kModeFormatAndPaint || pass->mode == kModePaintOnly)) {
    PaintTextFrameOutline(window, dc, instance);
  }
  return kDrawScreen;
}

struct BlockLoopResult {
  ErrorCode rc = kOk;
  bool shifted = false;
};

// In page view the blocks behind are placed on pages again, each moved by what the blocks
// before it moved; once a block ends where it ended before, the rest keep their pages.
// One walk in order: the first line of the current page is carried from block to block.
// On the typing road the blocks far below the view are placed by the deferred walk (see
// layout/deferred_placement.h): the same block ends, pages and walk.
void RepaginateFollowingBlocks(HWND window, CEditorInstance* instance, CTextBlock* next, int64_t d,
                               int32_t view_bottom) {
  PageWalk page_start{};
  const bool may_defer = MayDeferPlacement(window, instance);
  const int64_t deferred_below = int64_t{view_bottom} + DeferBelowViewMargin();
  bool deferred = false;
  BeginDeferredRipple(instance);
  CTextBlock* walk = next;
  for (; walk != nullptr && d != 0; walk = walk->next) {
    if (DeferBlocksFrom(window, instance, walk, &d, deferred_below, may_defer, &page_start)) break;
    SetBlockTop(instance, walk, SaturateToInt32(BlockTop(instance, walk) + d));
    if (may_defer && BlockTop(instance, walk) > deferred_below) {
      deferred = true;
      d += ReassignBlockPagesDeferred(window, instance, walk, &page_start);
    } else {
      NoteBlockPlaced(instance, walk);
      d += ReassignBlockPagesInWalk(instance, walk, &page_start);
    }
  }
  if (deferred && walk == nullptr) WriteLastPage(instance, page_start);
}

// Step 6.7: the blocks behind move by the change of this block's height. Outside page view
// the move is owed (see store/block_tops.h): the next block of a pass over several pays it
// when it is formatted, and any later reader pays what it reads. Before the pass's last
// block nothing else happens; `moved_ahead` sums those moves.
bool ShiftFollowingBlocks(HWND window, HDC dc, CEditorInstance* instance, CTextBlock* block, bool is_last,
                          const LayoutPass& pass, int64_t* moved_ahead) {
  CTextBlock* next = block->next;
  if (next == nullptr) return false;
  const LineEntry& trailing = block->Line(static_cast<uint32_t>(block->line_count + 1));
  int64_t d = static_cast<int64_t>(SettledTop(block)) + trailing.top - BlockTop(instance, next);
  if (!is_last) {
    ShiftBlocksFrom(instance, next, d);
    *moved_ahead += d;
    return d != 0;
  }
  const bool page_view = (instance->view_mode & kViewPageView) != 0;
  // The blocks behind the pass were moved without their pages: they go back to where they
  // stood with the pages they hold, and the walk moves and places them from there.
  if (page_view && *moved_ahead != 0) {
    ShiftBlocksFrom(instance, next, -*moved_ahead);
    d += *moved_ahead;
  }
  const bool moves = d != 0 || (instance->layout_request_bits & kRequestShiftFollowingBlocks) != 0;
  if (!moves) return false;
  if (page_view) {
    RepaginateFollowingBlocks(window, instance, next, d, pass.paint_bottom);
  } else {
    ShiftBlocksFrom(instance, next, d);
  }
  InvalidateYBand(window, dc, instance, BlockTop(instance, next), pass.paint_bottom);
  return d != 0;
}

BlockLoopResult RunBlocks(HWND window, HDC dc, CEditorInstance* instance, LayoutPass* pass, uint32_t target,
                          CTextBlock* first, int32_t first_line, CTextBlock* last, int32_t last_line,
                          int32_t* band_result) {
  BlockLoopResult result;
  int64_t moved_ahead = 0;
  LineFormatRecord record{};
  // A pass that lays out several blocks from their start has their lines broken ahead on
  // worker threads; a pass that may take old lines over would mostly throw them away.
  const bool breaks_ahead = IsFormattingMode(pass->mode) && first_line <= 1 && !TakesOldLinesOver(pass->reason);
  LinesAhead lines_ahead(instance, breaks_ahead ? first : nullptr, last);
  pass->lines_ahead = lines_ahead.armed() ? &lines_ahead : nullptr;
  UniformRunAhead run_ahead;
  for (CTextBlock* block = first; block != nullptr; block = block->next) {
    // The pass reads and writes this block's top directly.
    SettleBlockTop(instance, block);
    TextBlockAccess access{};
    result.rc = LockTextBlock(block, &access, true);
    if (result.rc != kOk) break;
    InitLineFormatState(block, block == first ? std::max(first_line, 1) : 0, &access, &record);
    pass->last_line = block == last ? static_cast<uint32_t>(std::max(last_line, 0))
                                    : static_cast<uint32_t>(block->line_count);
    if (pass->reason == kReformatPrintBand && block == first && (instance->view_mode & kViewPageView) == 0 &&
        (instance->state_bits & kStateCommentPopup) == 0) {
      instance->scroll_y = record.top;
      pass->paint_top = SaturateToInt32(static_cast<int64_t>(record.top) + pass->printing_band.top);
      pass->paint_bottom = SaturateToInt32(static_cast<int64_t>(record.top) + pass->printing_band.bottom);
      *band_result = pass->paint_bottom;
    }
    const bool holds_selection = instance->caret.block == block || instance->anchor.block == block;
    if (block != last || !holds_selection) {
      if (pass->reason == kReformatChanged || pass->reason == kReformatYRange || pass->reason == kReformatRange) {
        pass->reason = kReformatAll;
      } else if (pass->reason == kReformatFormatChanged || pass->reason == kReformatFormatRange ||
                 pass->reason == kReformatFormatYRange) {
        pass->reason = kReformatFormatOnly;
      }
    }
    ForgetBlockSummary(instance, block);
    result.rc = FormatBlockLines(window, dc, instance, block, &record, &access, pass, target);
    // A pass from the blocks' starts (a layout of the whole or of much) finds the run of one
    // line height at the end on its way; typing passes leave it as it is.
    if (result.rc == kOk && breaks_ahead) FollowUniformRun(instance, block, &run_ahead);
    if (!Scrolls(instance) && pass->formatted_bottom >= instance->document_height && result.rc == kOk &&
        IsFormattingMode(pass->mode)) {
      UnlockTextBlock(block, &access);
      break;
    }
    if (IsFormattingMode(pass->mode) && result.rc == kOk) {
      result.shifted |= ShiftFollowingBlocks(window, dc, instance, block, block == last, *pass, &moved_ahead);
    }
    UnlockTextBlock(block, &access);
    if (block == last || result.rc != kOk) break;
  }
  pass->lines_ahead = nullptr;
  return result;
}

void SettleCaret(CEditorInstance* instance, LayoutPass* pass) {
  if (pass->caret_found != 0) return;
  if ((instance->layout_request_bits & kRequestSettleCaret) != 0) {
    POINT point{};
    int32_t metrics[2] = {0, 0};
    if (MoveCaretToMainTextEnd(instance, &point, metrics)) {
      pass->caret_found = 1;
      pass->caret_x = point.x;
      pass->caret_y = point.y;
      pass->caret_metrics[0] = metrics[0];
      pass->caret_metrics[1] = metrics[1];
    }
    return;
  }
  if (pass->mode == kModeFormatAndPaint) pass->status = kPassCaretOutside;
}

bool OverflowMarkAllowed(const CEditorInstance* instance) {
  return (instance->style_options & kStyleShowControls) != 0 || (instance->control_char_bits & kControlOverflowMark) != 0;
}

void UpdateCaretState(HWND window, HDC dc, CEditorInstance* instance, const LayoutPass& pass, int32_t reason,
                      uint32_t target) {
  const POINT point{pass.caret_x, pass.caret_y};
  const bool empty = SelectionEmpty(instance);
  if (pass.mode == kModeLocateCaret) {
    UpdateSelectionHighlight(window, instance, dc, point);
    if ((instance->layout_request_bits & kRequestSnapSelectionToCells) != 0) (void)SnapSelectionToCells(instance);
  }
  // A collapsed selection keeps both points equal (the next pass reads "was empty" from them).
  if (empty && pass.mode != kModePaintOnly && pass.caret_found != 0) {
    CaretPosition caret = instance->caret;
    caret.x = point.x;
    caret.y = point.y;
    caret.cell = 0;
    instance->caret = caret;
    AnchorPosition anchor = instance->anchor;
    anchor.x = point.x;
    anchor.y = point.y;
    anchor.cell = 0;
    instance->anchor = anchor;
  }
  if (pass.mode != kModePaintOnly) {
    if (pass.caret_found != 0) UpdateCaretAfterLayout(window, dc, reason, instance, point, pass.caret_metrics);
  } else if (reason == kReformatPaint) {
    const int32_t metrics[2] = {instance->caret_top_offset, instance->caret_height};
    UpdateCaretAfterLayout(window, dc, reason, instance, POINT{instance->caret.x, instance->caret.y}, metrics);
  }
  instance->pending_insertion_length = 0;
  if (pass.mode == kModeLocateCaret && target == kDrawScreen) {
    const LastCaretState last = instance->last_caret;
    const int32_t previous = last.block != nullptr ? PositionOf(instance, last.block, last.offset) : 0;
    NotifyCaretRangeFields(window, instance, previous, 1);
  }
}

void AddHostedUpdateArea(HWND window, HDC dc, CEditorInstance* instance, const LayoutPass& pass) {
  if (pass.first_update_line == 0) return;
  RECT rect = pass.update_rect;
  rect.top = SaturateToInt32(static_cast<int64_t>(rect.top) - instance->scroll_y);
  rect.bottom = SaturateToInt32(static_cast<int64_t>(rect.bottom) - instance->scroll_y);
  if (dc != nullptr) LPtoDP(dc, reinterpret_cast<POINT*>(&rect), 2);
  rect.left -= 2;
  rect.right += 2;
  (void)AccumulateDirtyRect(window, instance, &rect, nullptr, false, pass.first_update_line, pass.last_update_line);
}

}  // namespace

uint32_t GetReformatMode(int32_t reason, HWND window, const CEditorInstance* instance) {
  switch (reason) {
    case kReformatLocateCaret:
      return kModeLocateCaret;
    case kReformatChanged:
    case kReformatAll:
    case kReformatYRange:
    case kReformatRange: {
      const bool shown = IsWindowVisible(window) || (instance->behaviour_options & kBehaviourHostedDisplay) != 0;
      return shown && (instance->style_options & kStyleNoDisplay) == 0 ? kModeFormatAndPaint : kModeFormatOnly;
    }
    case kReformatPaint:
    case kReformatPrintBand:
    case kReformatPageMetafile:
    case kReformatPaintRangeToDc:
    case kReformatPaintRange:
    case kReformatPageSvg:
      return kModePaintOnly;
    default:
      // 3, 7, 12, 13, and the unassigned reasons, which change nothing on the screen.
      return kModeFormatOnly;
  }
}

int32_t GetReformatStartLine(const CEditorInstance* instance, const CTextBlock* block, const LineEntry* lines,
                             int32_t line) {
  if (line < 1) return 1;
  line = std::min(line, block->line_count);
  // Entries that paragraph marks just opened hold no layout (and no table bits): the change
  // starts in the laid-out line before them.
  while (line > 1 && (lines[line - 1].flags & kLineNotLaidOut) != 0) --line;
  int32_t r = line;
  if ((instance->layout_request_bits & kRequestFromLineAbove) != 0 && line >= 2) r = line - 1;
  const LineEntry& entry = lines[line - 1];
  constexpr uint32_t kKeepFlags = kLineKeepTogether | kLineWidowOrphanMask;
  if ((instance->layout_request_bits & kRequestFromPreviousParagraph) != 0 || (entry.flags & kKeepFlags) != 0) {
    const int32_t first = FindParagraphFirstLine(lines, line);
    r = std::min(r, std::max(1, first - 1));
  }
  int32_t b = BackUpOverKeepWithNext(block, line, 0);
  if (b > 1 && b < line) b -= 1;
  r = std::min(r, b);
  if (line > 1 && (entry.flags & kLinePushedBelowObject) != 0 && r >= line - 1) r = line - 1;
  if ((entry.cell_flags & kCellLine) != 0) {
    const int32_t row_start = MoveToRowStart(block, line);
    r = std::min(r, row_start);
    if (r != row_start && (lines[r - 1].cell_flags & kCellLine) != 0) r = MoveToRowStart(block, r);
  }
  return std::max(r, 1);
}

int32_t ExtendEndLineOverRow(const CTextBlock* block, int32_t line) {
  if (line < 1 || line > block->line_count) return line;
  if ((block->Line(static_cast<uint32_t>(line)).cell_flags & kCellLine) == 0) return line;
  const int end = GetRowEndPos(block, block->Line(static_cast<uint32_t>(line)).first_char);
  const int32_t found = FindLineAtPosInBlock(block, end);
  return found > line ? found : line;
}

void CollectDirtyRange(CEditorInstance* instance, LayoutPass* pass, CTextBlock** first_block, int32_t* first_line,
                       CTextBlock** last_block, int32_t* last_line, int32_t reason) {
  *first_block = instance->first_block;
  *first_line = 1;
  *last_block = instance->first_block;
  *last_line = 0;
  switch (reason) {
    case kReformatLocateCaret: {
      CTextBlock* block = instance->caret.block != nullptr ? instance->caret.block : instance->first_block;
      // The stored line settles a caret at a wrapped line's boundary; a caret moved without
      // a pass is found by its offset.
      int32_t line = instance->caret.line;
      const int offset = instance->caret.offset;
      const bool holds = line >= 1 && line <= block->line_count &&
                         block->Line(static_cast<uint32_t>(line)).first_char <= offset &&
                         offset <= block->Line(static_cast<uint32_t>(line + 1)).first_char;
      if (!holds) line = FindLineAtPosInBlock(block, offset);
      *first_block = *last_block = block;
      *first_line = line < 1 ? block->line_count : line;
      return;
    }
    case kReformatChanged:
    case kReformatFormatChanged:
      CollectChange(instance, first_block, first_line, last_block, last_line);
      return;
    case kReformatAll:
    case kReformatFormatOnly:
      *last_block = instance->last_block;
      *last_line = instance->last_block->line_count;
      return;
    case kReformatRange:
    case kReformatFormatRange: {
      CTextBlock* start = BlockLineOfPosition(instance, pass->range_start, first_line);
      uint16_t start_offset = 0;
      (void)FindBlockAtPos(instance, std::max(0, pass->range_start), &start_offset);
      if ((instance->layout_request_bits & kRequestFromSectionStart) != 0 && start != nullptr) {
        int offset = start_offset;
        uint16_t index = 0;
        CTextBlock* section = FindSectionStart(start, &offset, &index);
        if (section != nullptr) {
          start = section;
          *first_line = std::max(1, FindLineAtPosInBlock(section, offset));
        }
      }
      uint16_t end_offset = 0;
      CTextBlock* end = FindBlockAtPos(instance, std::max(0, pass->range_end), &end_offset);
      if (start == nullptr || end == nullptr) return;
      *first_block = start;
      *first_line = GetReformatStartLine(instance, start, start->lines.data(), *first_line);
      *last_block = end;
      const int row_end = GetRowEndPos(end, end_offset);
      if (row_end > instance->format_through_position) {
        instance->format_through_position = static_cast<uint16_t>(std::min(row_end, 0xFFFF));
      }
      return;
    }
    case kReformatPaintRangeToDc:
    case kReformatPaintRange: {
      CTextBlock* start = BlockLineOfPosition(instance, pass->range_start, first_line);
      CTextBlock* end = BlockLineOfPosition(instance, pass->range_end, last_line);
      if (start == nullptr || end == nullptr) return;
      *first_block = start;
      *last_block = end;
      return;
    }
    default:
      break;
  }
  // Reasons 8 and 13, and the paint reasons 2, 4, 9 and 16: by y.
  const bool y_range = reason == kReformatYRange || reason == kReformatFormatYRange;
  const int32_t top = y_range ? pass->range_top : pass->paint_top;
  const int32_t bottom = y_range ? pass->range_bottom : pass->paint_bottom;
  CollectPoints(instance, top, bottom, first_block, first_line, last_block, last_line);
  if ((reason == kReformatPageMetafile || reason == kReformatPageSvg) && pass->first_update_line != 0) {
    int32_t number = static_cast<int32_t>(pass->first_update_line);
    *first_block = FindBlockOfLine(instance, &number);
    *first_line = number;
  }
  if ((reason == kReformatPageMetafile || reason == kReformatPageSvg) && pass->last_update_line != 0) {
    int32_t number = static_cast<int32_t>(pass->last_update_line);
    *last_block = FindBlockOfLine(instance, &number);
    *last_line = number;
  }
  if (*first_block == nullptr) *first_block = instance->first_block;
  if (*last_block == nullptr) *last_block = instance->last_block;
  if (y_range) {
    *first_line = GetReformatStartLine(instance, *first_block, (*first_block)->lines.data(), *first_line);
  } else {
    *first_line = MoveToRowStart(*first_block, std::max(*first_line, 1));
  }
  *last_line = ExtendEndLineOverRow(*last_block, std::max(*last_line, 1));
}

int32_t ReassignBlockPages(CEditorInstance* instance, CTextBlock* block, LayoutPass* /*pass*/) {
  PageWalk page_start{};
  return ReassignBlockPagesInWalk(instance, block, &page_start);
}

int32_t ReassignBlockPagesInWalk(CEditorInstance* instance, CTextBlock* block, PageWalk* page_start) {
  const LineEntry& trailing_before = block->Line(static_cast<uint32_t>(block->line_count + 1));
  const int32_t old_end = trailing_before.top;
  // Placing a line reads the character before it; over a long ripple that read is a cache
  // miss per line unless it is fetched a few lines ahead.
  constexpr int32_t kPrefetchAhead = 8;
  const WCHAR* text = block->chars();
  // A line that stopped a run would stop a run begun at it too (same page, frame and line
  // before): it goes to the full placement without asking.
  bool stopped_run = false;
  for (int32_t line = 1; line <= block->line_count; ++line) {
    const int32_t ahead = line + kPrefetchAhead;
    if (text != nullptr && ahead <= block->line_count) {
      const int32_t at = block->Line(static_cast<uint32_t>(ahead)).first_char;
      if (at > 0 && at <= block->length) __builtin_prefetch(text + at - 1);
    }
    if (line >= 2 && !stopped_run) {
      const int32_t kept = KeepLinesOnPageInWalk(instance, block, line, page_start);
      if (kept > 0) {
        line += kept - 1;
        stopped_run = true;
        continue;
      }
    }
    assert(!stopped_run || KeepLinesOnPageInWalk(instance, block, line, page_start) == 0);
    stopped_run = false;
    int32_t placed = line;
    (void)AssignLinePageInWalk(instance, block, &placed, page_start);
  }
  return CloseBlockInWalk(block, old_end);
}

int32_t CloseBlockInWalk(CTextBlock* block, int32_t old_end) {
  const LineEntry& last = block->Line(static_cast<uint32_t>(block->line_count));
  LineEntry& trailing = block->Line(static_cast<uint32_t>(block->line_count + 1));
  // As the line loop writes it: on the last line's page; a block with a successor ends where
  // its closing empty line begins, the last block at that line's bottom.
  trailing.page = last.page;
  trailing.page_in_section = last.page_in_section;
  trailing.column = last.column;
  const int32_t bottom = last.top + last.height;
  int32_t top = block->next != nullptr ? last.top : bottom;
  trailing.height = static_cast<int16_t>(std::clamp<int32_t>(bottom - top, 0, 32767));
  if (trailing.row_reference >= 1 && trailing.row_reference < block->line_count + 1) {
    const LineEntry& reference = block->Line(static_cast<uint32_t>(trailing.row_reference));
    top = reference.top + reference.height;
  }
  trailing.top = top;
  return trailing.top - old_end;
}

int32_t ReformatAndDisplay(HWND window, HDC given_dc, const void* parameter, CEditorInstance* instance,
                           int32_t reason) {
  if (instance == nullptr) return 0;
  if (instance->first_block == nullptr || instance->caret.block == nullptr) {
    instance->layout_request_bits = kLayoutRequestsAfterPass;
    return 0;
  }
  // 1.
  if ((instance->layout_request_bits & kRequestWholeDocument) != 0) {
    reason = kReformatAll;
    parameter = nullptr;
  }
  // Lines that wait for their pages are placed before any pass but typing and paints; those
  // are checked again once their blocks are known.
  SettlePlacementForPass(window, instance, reason, instance->caret.block, INT32_MIN / 2);
  PassDc pass_dc(window, given_dc, !IsCallerPreparedReason(reason));
  HDC dc = pass_dc.get();
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  LayoutPass pass{};
  pass.status = kPassNormal;
  SelectionRange ordered{};
  pass.caret_before_anchor = GetOrderedSelection(instance, &ordered, 0) == 1 ? 1 : 0;
  pass.reason = static_cast<uint32_t>(reason);
  // 2.
  pass.mode = GetReformatMode(reason, window, instance);
  const bool formatting = IsFormattingMode(pass.mode);
  const uint32_t held_before = formatting ? HoldNotifications(instance, 1, 0) : 0;
  // 3.
  int32_t result = 0;
  const uint32_t target = SetUpPaintRange(window, dc, parameter, instance, &pass, reason, dpi_y, &result);
  pass.draw_target = target;
  // 4.
  if ((instance->layout_request_bits & kRequestRenumberLists) != 0) {
    (void)RenumberLists(instance);
    (void)RedrawControl(window, nullptr, instance);
  }
  // 5.
  const bool display = (instance->style_options & kStyleNoDisplay) == 0;
  if (IsFocusedWindow(window, instance) && display &&
      (pass.mode == kModeLocateCaret || pass.mode == kModeFormatAndPaint)) {
    HideOwnCaret(window, instance);
  }
  CTextBlock* first_block = nullptr;
  CTextBlock* last_block = nullptr;
  int32_t first_line = 1;
  int32_t last_line = 0;
  int32_t effective = reason;
  const auto* page = static_cast<const PageExportRecord*>(parameter);
  if ((reason == kReformatPageMetafile || reason == kReformatPageSvg) && page != nullptr &&
      page->page_rect == nullptr && page->last_position > 0) {
    effective = kReformatPaintRange;
  }
  CollectDirtyRange(instance, &pass, &first_block, &first_line, &last_block, &last_line, effective);
  SettlePlacementForPass(window, instance, reason, first_block, pass.paint_bottom);
  const int32_t old_end = GetTextEndY(instance);
  // 6.
  const BlockLoopResult blocks =
      first_block != nullptr
          ? RunBlocks(window, dc, instance, &pass, target, first_block, first_line, last_block, last_line, &result)
          : BlockLoopResult{};
  if (blocks.rc == kOk) {
    // 7.
    if (pass.mode != kModePaintOnly) SettleCaret(instance, &pass);
    if (pass.status != kPassCaretOutside) {
      // 8.
      if (formatting && Scrolls(instance)) {
        if (dc != nullptr) SetTwipsMapping(dc, instance->scroll_x, Zoom(instance), 2, instance);
        UpdateDocumentHeight(window, instance, dc);
        if (dc != nullptr) SetTwipsMapping(dc, instance->scroll_x, Zoom(instance), 1, instance);
      }
    }
    // 9.
    if (formatting && (instance->style_options & kStyleAutoSize) != 0 &&
        (instance->state_bits & (kAutoFitWidth | kAutoFitHeight)) != 0 &&
        (instance->layout_request_bits & kRequestNoAutoSize) == 0) {
      ShrinkToContent(window, dc, instance);
    }
    if (formatting && display) {
      InvalidateBelowDocumentEnd(window, instance, dc, old_end, GetTextEndY(instance), pass.paint_bottom,
                                 (instance->layout_request_bits & kRequestRepaintBelowEnd) != 0);
    }
    if (pass.status != kPassCaretOutside) {
      // 10.
      if (pass.mode == kModePaintOnly) instance->layout_request_bits |= kRequestOverflowMark;
      if ((target == kDrawScreen || (instance->layout_request_bits & kRequestScreenMarks) != 0) &&
          OverflowMarkAllowed(instance) && (instance->style_options & kStyleTextDoesNotFit) != 0 &&
          (instance->layout_request_bits & kRequestOverflowMark) != 0 &&
          (pass.mode == kModeFormatAndPaint || pass.mode == kModePaintOnly)) {
        DrawEditMark(window, dc, instance, 0, 0, 0, kMarkOverflow, target);
      }
      // 11.
      if (pass.mode != kModePaintOnly) QueueCaretNotifications(instance, pass.caret_before_anchor != 0);
      // 12.
      UpdateCaretState(window, dc, instance, pass, reason, target);
    }
  }
  // 13.
  if (target == kDrawScreen && dc != nullptr) SetTwipsMapping(dc, instance->scroll_x, Zoom(instance), 2, instance);
  if (blocks.rc != kOk && pass.status == kPassGrowWindow) QueueCaretNotifications(instance, pass.caret_before_anchor != 0);
  // 14.
  CaretPosition caret = instance->caret;
  LastCaretState last = instance->last_caret;
  last.block = caret.block;
  last.offset = caret.offset;
  last.line = caret.line;
  last.cell = caret.cell;
  instance->last_caret = last;
  instance->format_through_position = 0;
  instance->layout_request_bits = kLayoutRequestsAfterPass;
  // 15.
  if (formatting) {
    if (pass.status == kPassGrowWindow) AutoSizeToContent(window, dc, instance, pass);
    if (pass.status == kPassNoGeometry) TrimOverflowInput(window, dc, instance, false);
    if (pass.status == kPassCaretOutside) TrimOverflowInput(window, dc, instance, true);
  }
  instance->pending_insertion_length = 0;
  // 16.
  if (pass.mode == kModeFormatAndPaint && display &&
      (((instance->behaviour_options & kBehaviourHostedDisplay) != 0 && !IsWindowVisible(window)) ||
       (instance->behaviour_options2 & kBehaviour2CollectUpdateRect) != 0)) {
    AddHostedUpdateArea(window, dc, instance, pass);
  }
  // 17.
  if (formatting) (void)HoldNotifications(instance, 0, held_before);
  ReportError(window, blocks.rc);
  return result;
}

}  // namespace qd
