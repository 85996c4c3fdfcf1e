/*
 * Draws, removes and hit-tests the selection band directly on the screen, and sets the caret
 * offset while a line is laid out. InvertSelectionRange is the core: it completes and orders two
 * positions, walks the blocks and lines between them, and turns each line in view into rectangles
 * that are inverted, blended or repainted. UpdateSelectionHighlight feeds it only the stretch
 * between the last caret and the present one, so last_caret must still say how far the shown band
 * reaches. Rectangles keep x in layout units and y in screen pixels, so the DC has to be in the
 * layout mapping before they are drawn.
 */
#include "edit/selection_highlight.h"

#include <algorithm>
#include <utility>

#include "core/behaviour_bits.h"
#include "core/hosted_mode.h"
#include "edit/caret_goal.h"
#include "edit/caret_pass_selection.h"
#include "edit/edit_positions.h"
#include "edit/selection.h"
#include "edit/selection_bits.h"
#include "edit/selection_ends.h"
#include "fields/footnote_keys.h"
#include "layout/caret.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_pass.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_format_record.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "layout/line_table.h"
#include "layout/text_flow.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "layout/update_area.h"
#include "qdwin/windows.h"
#include "render/draw_fills.h"
#include "render/drawing_layer.h"
#include "store/block_tops.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "store/word_scanner.h"

namespace qd {
using namespace selection_bits;
namespace {

constexpr uint32_t kLineNoEndMark = kLineHyphenated | kLineOptionalHyphen;
constexpr int32_t kPixelLimit = 2147483646;

int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

// A device y of the screen, as the line painter converts it.
int32_t ViewY(const CEditorInstance* instance, HDC dc, int64_t y) {
  const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  // The line's y and the scroll position are converted separately and then subtracted. Converting
  // their difference could round to another pixel row than the painter's, and an inverted band
  // would no longer cancel the painted one. The subtraction is done in 64 bits so that it cannot
  // wrap.
  const int64_t pixels = int64_t{TwipsToPixels(SaturateToInt32(y), dpi, Zoom(instance))} -
                         TwipsToPixels(instance->scroll_y, dpi, Zoom(instance));
  return pixels > kPixelLimit ? INT32_MAX : SaturateToInt32(pixels);
}

bool MeasuredRightToLeft(const LineFormatRecord& record, const TextBlockAccess& access, bool measured) {
  const int n = ShownCount(record);
  // Once measured, the direction is read from slot n, the one after the n shown characters, which
  // is where the end mark stands. Before measuring, the flags in the access do not belong to this
  // line, so the line's own flag decides.
  if (measured && n >= 0) return (CharFlags(access.positions, n)[n] & 0x2) != 0;
  return (record.flags & kLineRightToLeft) != 0;
}

// The whole highlight box of a line, as the line painter draws it.
RECT LineBox(HDC dc, const LineFormatRecord& record, const CEditorInstance* instance, bool right_to_left) {
  int64_t left = record.text_start;
  int64_t right = int64_t{record.text_start} + record.text_width;
  // The end mark widens the box on the side where the line ends; hyphenated lines get none. With
  // text_start 1000, width 3000 and a mark of 100, the box runs 1000..4100 left to right and
  // 900..4000 right to left.
  if ((record.flags & kLineNoEndMark) == 0) {
    if (right_to_left) {
      left -= record.end_mark_width;
    } else {
      right += record.end_mark_width;
    }
  }
  const int32_t top = ViewY(instance, dc, int64_t{record.top} + record.band_top_offset);
  const int32_t bottom = ViewY(instance, dc, int64_t{record.bottom} - record.band_bottom_gap);
  return RECT{SaturateToInt32(left), top, SaturateToInt32(right), bottom};
}

// A locked block with its line loaded and, when asked, measured.
class LoadedLine {
 public:
  LoadedLine(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block) : window_(window), instance_(instance),
                                                                                 dc_(dc), block_(block) {
    // A failed lock is only remembered here; Load then answers false, and the destructor skips the
    // unlock.
    locked_ = LockTextBlock(block, &access_, true) == kOk;
  }
  ~LoadedLine() {
    // The text flow rectangles hang on the access, so they are freed before the unlock gives the
    // access back.
    if (ic_ != nullptr) ReleaseFormattingIC(ic_);
    if (locked_) {
      FreeTextFlowRects(&access_);
      UnlockTextBlock(block_, &access_);
    }
  }
  LoadedLine(const LoadedLine&) = delete;
  LoadedLine& operator=(const LoadedLine&) = delete;

  bool Load(int32_t line) {
    // Lines count from 1. The caller must stop when this answers false, because the record then
    // still describes the line loaded before.
    if (!locked_ || line < 1 || line > block_->line_count) return false;
    record_ = LineFormatRecord{};
    record_.line_index = static_cast<uint32_t>(line);
    LoadLineState(&access_, &record_, block_, instance_, nullptr);
    // Any measured positions belong to the previous line from here on, so Measure has to run again
    // before they are used.
    measured_ = false;
    return true;
  }
  bool Measure() {
    if (record_.flags & kLineTextFlow) (void)CollectTextFlowRects(window_, instance_, block_, &record_, &access_);
    // The formatting IC is fetched on the first measurement and kept for the later lines of the
    // block. A block whose lines all lie wholly inside the band never asks for one.
    if (ic_ == nullptr) ic_ = GetFormattingIC(instance_);
    // The position buffer must fit the shown characters before MeasureLine runs; the chain stops
    // at the first failure, so a line is not measured into a buffer that could not grow. The count
    // is checked again afterwards because MeasureLine can change the record.
    measured_ = GrowPositionBuffer(&access_, ShownCount(record_)) == kOk &&
                MeasureLine(dc_, ic_, &record_, instance_, block_, &access_) == kOk && ShownCount(record_) >= 0;
    return measured_;
  }
  bool Holds(int offset) const { return LineHoldsOffset(record_, access_, offset); }
  const LineFormatRecord& record() const { return record_; }
  const TextBlockAccess& access() const { return access_; }
  bool measured() const { return measured_; }

 private:
  HWND window_;
  CEditorInstance* instance_;
  HDC dc_;
  CTextBlock* block_;
  TextBlockAccess access_{};
  LineFormatRecord record_{};
  HDC ic_ = nullptr;
  bool locked_ = false;
  bool measured_ = false;
};

// The rectangles of the band part of a loaded line: the whole box when neither band end lies
// in it (no measuring), else the measured spans. Empty when measuring fails.
std::vector<RECT> BandRects(HDC dc, CEditorInstance* instance, const CTextBlock* block, LoadedLine* line,
                            const CaretPosition& start, const CaretPosition& end) {
  // Both tests need a loaded line. A band end in this block but on another line counts as not
  // here, so that side of the line is covered to its edge.
  const bool start_here = start.block == block && line->Holds(start.offset);
  const bool end_here = end.block == block && line->Holds(end.offset);
  std::vector<RECT> spans;
  if (!start_here && !end_here) {
    spans.push_back(LineBox(dc, line->record(), instance, MeasuredRightToLeft(line->record(), line->access(), false)));
  } else {
    if (!line->Measure()) return spans;
    const LineFormatRecord& record = line->record();
    const int n = ShownCount(record);
    const RECT box = LineBox(dc, record, instance, MeasuredRightToLeft(record, line->access(), true));
    const int from = start_here ? std::clamp(start.offset - record.first_shown, 0, n) : 0;
    // Index n + 1 takes in the end mark after the n characters. For a line with first_shown 20 and
    // n 10, a band from offset 24 to a later line gives 4..11, mark included, while one ending at
    // offset 26 gives 4..6 without it.
    const int to = end_here ? std::clamp(end.offset - record.first_shown, 0, n) : n + 1;
    spans = GetRangeSpans(line->access().positions, n, from, to, box);
  }
  const LineFormatRecord& record = line->record();
  const bool any_width = std::any_of(spans.begin(), spans.end(), [](const RECT& r) { return r.right > r.left; });
  const bool inside_cell = (instance->style_options & kStyleTextInOneCell) != 0 && instance->caret.block == block;
  // On a table cell line any selected width grows to the full text width of the cell, unless the
  // selection is text inside one cell and the caret is in this block. any_width also guarantees
  // that spans.front() exists.
  if ((record.cell_flags & kCellLine) != 0 && any_width && !inside_cell) {
    const RECT first = spans.front();
    spans.assign(1, RECT{record.cell_text_left, first.top, record.cell_text_right, first.bottom});
  }
  std::vector<RECT> kept;
  for (RECT span : spans) {
    // Spans are cut at the right edge of the line's box, and those left without width or height
    // are dropped, so the drawing code gets real areas only.
    span.right = std::min<LONG>(span.right, record.box_right);
    if (span.right > span.left && span.bottom > span.top) kept.push_back(span);
  }
  return kept;
}

void DrawBandRect(HWND window, HDC dc, CEditorInstance* instance, const RECT& rect, int remove) {
  // A hidden window in hosted display gets no direct drawing; the band is only added to the dirty
  // area. This comes before the choice of highlight style and holds for drawing and removing
  // alike.
  const bool hosted_hidden =
      (instance->behaviour_options & kBehaviourHostedDisplay) != 0 && !IsWindowVisible(window);
  if (hosted_hidden) {
    RECT device = rect;
    // The rectangle is read as its two corner points, which turns layout x into device pixels; the
    // dirty area is kept in device units.
    LPtoDP(dc, reinterpret_cast<POINT*>(&device), 2);
    (void)AccumulateDirtyRect(window, instance, &device, nullptr, false, 0, 0);
  } else if ((instance->behaviour_options & kBehaviourTranslucentSelection) == 0) {
    (void)Draw_InvertRect(dc, instance->output_device, rect, kDrawScreen);
  } else if (remove == 0) {
    // Blending the same band twice would darken it, so callers must pass only the part that is not
    // highlighted yet.
    DrawSelectionHighlightRect(dc, instance->output_device, rect, kDrawScreen);
  } else {
    // Translucent drawing cannot be undone by drawing again: the layout repaints the area.
    RECT device = rect;
    LPtoDP(dc, reinterpret_cast<POINT*>(&device), 2);
    (void)RedrawControl(window, &device, instance);
  }
}

// A position completed for the walk: its line, or block, line and offset from its point.
bool CompletePosition(const CEditorInstance* instance, CaretPosition* position) {
  if (position->block == nullptr) {
    int32_t line = 0;
    CTextBlock* block = FindBlockLineAtPoint(instance, POINT{position->x, position->y}, &line, 1);
    if (block == nullptr || line < 1) return false;
    position->block = block;
    position->line = line;
    // The offset becomes the start of the line found under the point, not the character under its
    // x.
    position->offset = block->Line(static_cast<uint32_t>(line)).first_char;
    return true;
  }
  if (position->line == 0) position->line = LineOfOffset(position->block, position->offset);
  return true;
}

// Only addresses are compared and nothing is read through the argument, so a block that has
// already been deleted may be asked about. A null block answers false.
bool IsLiveBlock(const CEditorInstance* instance, const CTextBlock* block) {
  for (const CTextBlock* walk = instance->first_block; walk != nullptr; walk = walk->next) {
    if (walk == block) return true;
  }
  return false;
}

// An anchor that was not set stands at the caret. Otherwise the line is left 0, which makes
// CompletePosition look it up from the offset.
CaretPosition AnchorAsPosition(const CEditorInstance* instance) {
  const AnchorPosition anchor = instance->anchor;
  if (anchor.block == nullptr) return instance->caret;
  return CaretPosition{anchor.block, anchor.offset, 0, anchor.x, anchor.y, anchor.cell};
}

// Carries no line and no point, so it can be completed only through its block;
// UpdateSelectionHighlight checks that this block is still in the list before using it.
CaretPosition LastCaretAsPosition(const CEditorInstance* instance) {
  const LastCaretState last = instance->last_caret;
  return CaretPosition{last.block, last.offset, 0, -1, -1, last.cell};
}

}  // namespace

// The ends are not compared here. caret_first must match the document order, or a walk from the
// start block runs to the end of the document without meeting the end block.
SelectionEnds OrderSelectionEnds(const CEditorInstance* instance, bool caret_first) {
  const CaretPosition caret = instance->caret;
  const CTextBlock* anchor_block = instance->anchor.block ? instance->anchor.block : caret.block;
  const int anchor_offset = instance->anchor.block ? instance->anchor.offset : caret.offset;
  if (caret_first) return SelectionEnds{caret.block, caret.offset, anchor_block, anchor_offset};
  return SelectionEnds{anchor_block, anchor_offset, caret.block, caret.offset};
}

bool LineIntersectsSelection(const CEditorInstance* instance, const CTextBlock* block, int from, int to,
                             bool caret_first) {
  const SelectionEnds ends = OrderSelectionEnds(instance, caret_first);
  for (const CTextBlock* walk = ends.start_block; walk != nullptr; walk = walk->next) {
    // Blocks strictly between the two ends count as selected from 0 to their full length.
    const int part_from = walk == ends.start_block ? ends.start_offset : 0;
    const int part_to = walk == ends.end_block ? ends.end_offset : walk->length;
    // For from 10 and to 20, a part 5..10 meets the range since 10 >= 10, while a part 20..25 does
    // not since 20 < 20 fails.
    if (walk == block) return part_from < to && part_to >= from;
    if (walk == ends.end_block) break;
  }
  return false;
}

void InvertSelectionRange(HWND window, HDC dc, CEditorInstance* instance, const CaretPosition& start_in,
                          const CaretPosition& end_in, int /*start_column*/, int /*end_column*/, int remove) {
  if ((instance->style_options & kStyleNoDisplay) != 0 || dc == nullptr) return;
  CaretPosition start = start_in;
  CaretPosition end = end_in;
  if (!CompletePosition(instance, &start) || !CompletePosition(instance, &end)) return;
  // The block walk follows next pointers only, so the earlier end has to come first. Comparing
  // document positions lets callers pass caret and anchor in either order.
  if (PositionInDocument(instance, end.block, end.offset) < PositionInDocument(instance, start.block, start.offset)) {
    std::swap(start, end);
  }
  // The visible band in layout y.
  RECT client{};
  GetClientRect(window, &client);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const int64_t visible_top = instance->scroll_y;
  // The client height is converted to layout units and added to the scroll position, in 64 bits,
  // so it can be compared with line tops directly.
  const int64_t visible_bottom = int64_t{PixelsToTwips(client.bottom, dpi_y, Zoom(instance))} + instance->scroll_y;
  // Column limits of cell selections come with the tables.
  for (CTextBlock* block = start.block; block != nullptr; block = block->next) {
    const bool first_block = block == start.block;
    const int32_t start_line = start.line;
    const int32_t end_line = end.line;
    // The first block starts at the start line, the end block stops at the end line, and blocks
    // between run through all their lines.
    const int32_t first = first_block ? std::max(start_line, 1) : 1;
    const int32_t last = block == end.block ? std::min(end_line, block->line_count) : block->line_count;
    bool below = false;
    if (block->line_count >= 1) {
      const LineEntry& last_entry = block->Line(static_cast<uint32_t>(block->line_count));
      const bool columns = (last_entry.flags & kLineOnColumnPage) != 0;
      // With scroll_y 3000, a block at 2000 whose last line has top 500 and height 240 ends at
      // 2740 and is skipped without being locked. The start block goes on to the line tests
      // instead, and so does a block whose last line is on a column page, as y alone does not
      // decide there.
      const bool above = int64_t{BlockTop(instance, block)} + last_entry.top + last_entry.height < visible_top;
      if (!(above && !first_block && !columns)) {
        // One lock serves all lines of the block and ends with this scope, before the walk moves
        // to the next block.
        LoadedLine line(window, instance, dc, block);
        for (int32_t index = first; index <= last; ++index) {
          const LineEntry& entry = block->Line(static_cast<uint32_t>(index));
          const bool on_columns = (entry.flags & kLineOnColumnPage) != 0;
          const int64_t top = int64_t{BlockTop(instance, block)} + entry.top;
          // Tops grow downwards outside column pages, so the first line below the view ends the
          // block loop as well, through the flag.
          if (top > visible_bottom && !on_columns) {
            below = true;
            break;
          }
          if (top + entry.height < visible_top && !on_columns) continue;
          // A line that cannot be loaded ends this block only; the walk goes on with the next one.
          if (!line.Load(index)) break;
          for (const RECT& rect : BandRects(dc, instance, block, &line, start, end)) {
            DrawBandRect(window, dc, instance, rect, remove);
          }
        }
      }
    }
    if (below || block == end.block) break;
  }
}

void ShowSelectionHighlight(HWND window, HDC dc, CEditorInstance* instance, int show) {
  if (IsSelectionEmpty(instance)) return;
  // show and remove run opposite ways, so show 1 becomes remove 0.
  InvertSelectionRange(window, dc, instance, instance->caret, AnchorAsPosition(instance), 0, 0, show != 0 ? 0 : 1);
}

std::vector<RECT> GetLineRangeRects(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, int32_t line,
                                    int from, int to) {
  LoadedLine loaded(window, instance, dc, block);
  if (!loaded.Load(line) || !loaded.Measure()) return {};
  const LineFormatRecord& record = loaded.record();
  const int n = ShownCount(record);
  const RECT box = LineBox(dc, record, instance, MeasuredRightToLeft(record, loaded.access(), true));
  // from and to count from the first shown character, and n + 1 includes the end mark. Callers may
  // pass more than the line holds, as both are clamped to 0..n + 1.
  return GetRangeSpans(loaded.access().positions, n, std::clamp(from, 0, n + 1), std::clamp(to, 0, n + 1), box);
}

bool IsPointInSelection(HWND window, CEditorInstance* instance, HDC dc, CTextBlock* block, int32_t line, POINT point) {
  if (block == nullptr || line < 1 || line > block->line_count || IsSelectionEmpty(instance)) return false;
  const int line_from = block->Line(static_cast<uint32_t>(line)).first_char;
  // For the last line this reads the entry after it, so the line table must carry a closing entry
  // whose first_char is the end of the block's text.
  const int line_to = block->Line(static_cast<uint32_t>(line + 1)).first_char;
  SelectionRange range{};
  const bool caret_first = GetOrderedSelection(instance, &range, 0) == 1;
  const bool start_here = range.block_a == block && range.offset_a >= line_from && range.offset_a < line_to;
  const bool end_here = range.block_b == block && range.offset_b >= line_from && range.offset_b < line_to;
  // A line holding neither end is wholly selected or not at all, so the point's x does not matter.
  if (!start_here && !end_here) return LineIntersectsSelection(instance, block, line_from, line_to, caret_first);
  // In right-to-left text a range can fall into several pieces on the screen, so the line is
  // measured and the point tested against each rectangle.
  if ((block->Line(static_cast<uint32_t>(line)).flags & kLineRightToLeftFont) != 0) {
    const int from = start_here ? range.offset_a - line_from : 0;
    // One more than the line's length asks for the end mark too. On a line of offsets 100..140
    // with the selection starting at 110 and ending further down, the range is 10..41, which
    // GetLineRangeRects clamps.
    const int to = end_here ? range.offset_b - line_from : line_to - line_from + 1;
    const int dpi = GetEffectiveDpi(dc, instance, LOGPIXELSY);
    // The rectangles have y in pixels relative to the view, so the point's y is converted the way
    // ViewY does it; x stays in layout units on both sides.
    const int32_t y = TwipsToPixels(point.y, dpi, Zoom(instance)) - TwipsToPixels(instance->scroll_y, dpi, Zoom(instance));
    for (const RECT& rect : GetLineRangeRects(window, instance, dc, block, line, from, to)) {
      if (point.x >= rect.left && point.x < rect.right && y >= rect.top && y < rect.bottom) return true;
    }
    return false;
  }
  // Left-to-right lines use the stored points of caret and anchor instead of measuring, which
  // relies on those points having been updated by the last layout pass.
  const int32_t start_x = caret_first ? instance->caret.x : instance->anchor.x;
  const int32_t end_x = caret_first ? instance->anchor.x : instance->caret.x;
  if (start_here && end_here) return point.x > start_x && point.x < end_x;
  if (start_here) return point.x > start_x;
  return point.x < end_x;
}

void DrawSelectionHighlightRect(OutputContext context, const OutputDevice* device, const RECT& rect,
                                uint32_t target) {
  (void)Draw_AlphaRect(context, device, rect, kSelectionHighlightColour, kSelectionHighlightAlpha, target);
}

int GetLineSelectionExtent(const LineFormatRecord* record, CEditorInstance* instance, CTextBlock* block,
                           const int32_t* positions, const WCHAR* /*text*/, POINT* point) {
  const int n = std::max(ShownCount(*record), 0);
  // 1. The boundary under the goal x.
  int index = 0;
  int32_t x = 0;
  if (positions != nullptr) {
    // The goal x is made relative to the line's text: with text_start 1440 and a goal of 2000, 560
    // goes in. CharIndexFromX takes x by pointer, and the value left there becomes the caret's x,
    // so the caret sits on a character boundary.
    x = CaretGoalX() - record->text_start;
    index = CharIndexFromX(positions, n, &x);
  }
  int offset = record->first_shown + std::clamp(index, 0, n);
  // 2. Word-wise after a double click.
  if ((instance->style_options & kStyleWordSelectMode) != 0 && block != nullptr && block->chars() != nullptr) {
    const bool before_anchor = instance->anchor.block != nullptr &&
                               PositionInDocument(instance, block, offset) <
                                   PositionInDocument(instance, instance->anchor.block, instance->anchor.offset);
    // The caret moves away from the anchor to a word edge: back to the word's start when before
    // the anchor, otherwise on to the next word's start.
    offset = before_anchor ? FindWordStartInBlock(block, offset) : FindNextWordStart(block->chars(), offset);
    // The word edge may lie on another line; clamping keeps the caret on the line being laid out,
    // and x is then measured again to match the new offset.
    offset = std::clamp(offset, record->first_shown, record->end_of_shown);
    x = positions != nullptr ? GetVisualCharX(positions, n, offset - record->first_shown) : 0;
  }
  // 3. Footnote references keep the caret out once footnotes exist.
  if (block != nullptr && HasFootnotes(instance)) {
    const int kept = ResetFormatAfterFootnoteRef(instance, block, offset, 2);
    if (kept != offset) {
      offset = std::clamp(kept, record->first_shown, record->end_of_shown);
      x = positions != nullptr ? GetVisualCharX(positions, n, offset - record->first_shown) : 0;
    }
  }
  // 4.
  *point = POINT{SaturateToInt32(int64_t{record->text_start} + x), record->top};
  CaretPosition caret = instance->caret;
  // Only the offset changes; the caret's block and line must already have been set by whoever
  // placed it.
  caret.offset = static_cast<uint16_t>(offset);
  instance->caret = caret;
  // With this request the anchor follows the caret, which leaves the selection empty. Its point is
  // not set here; UpdateSelectionHighlight does that for an empty selection.
  if ((instance->layout_request_bits & kRequestWordSelectionEnd) != 0) {
    AnchorPosition anchor = instance->anchor;
    anchor.block = caret.block;
    anchor.offset = caret.offset;
    instance->anchor = anchor;
  }
  return 1;
}

void UpdateSelectionHighlight(HWND window, CEditorInstance* instance, HDC dc, POINT point) {
  // 1.
  if (IsSelectionEmpty(instance)) {
    const AnchorPosition anchor = instance->anchor;
    const CaretPosition caret = instance->caret;
    // The stored points still come from the previous pass. If they differ although both ends now
    // coincide, a band may still be on the screen, and the whole control is redrawn to clear it.
    if ((anchor.x != caret.x || anchor.y != caret.y) && IsHighlightShown(window, instance)) {
      (void)RedrawControl(window, nullptr, instance);
    }
    CaretPosition unmarked = instance->caret;
    unmarked.cell = 0;
    instance->caret = unmarked;
    AnchorPosition moved = instance->anchor;
    moved.cell = 0;
    moved.x = point.x;
    moved.y = point.y;
    // In an empty selection the anchor takes the caret's new point, so the next pass finds equal
    // points and does not redraw.
    instance->anchor = moved;
  } else if (IsHighlightShown(window, instance) && dc != nullptr && !IsLiveBlock(instance, instance->last_caret.block)) {
    // Where the caret came from is gone with its block: the whole view shows the selection.
    (void)RedrawControl(window, nullptr, instance);
  } else if (IsHighlightShown(window, instance) && dc != nullptr) {
    // 2.
    MappingState saved{};
    // InvertSelectionRange draws in layout x, so the mapping is set for its calls and put back
    // afterwards, leaving the caller's DC as it was.
    SaveMapping(dc, &saved);
    (void)SetTwipsMapping(dc, instance->scroll_x, Zoom(instance), 1, instance);
    const CaretPosition caret = instance->caret;
    const CaretPosition anchor = AnchorAsPosition(instance);
    const CaretPosition last = LastCaretAsPosition(instance);
    const int32_t c = PositionInDocument(instance, caret.block, caret.offset);
    const int32_t a = PositionInDocument(instance, anchor.block, anchor.offset);
    const int32_t l = PositionInDocument(instance, last.block, last.offset);
    const bool translucent = (instance->behaviour_options & kBehaviourTranslucentSelection) != 0;
    // The caret jumped over the anchor, so the old band goes and a new one appears on the other
    // side. With anchor 50, last caret 30 and caret 70, 30..50 is repainted and 50..70 drawn.
    // Inversion needs no such split: inverting 30..70 once does both.
    if (translucent && ((l < a && a < c) || (c < a && a < l))) {
      InvertSelectionRange(window, dc, instance, anchor, last, 0, 0, 1);
      InvertSelectionRange(window, dc, instance, caret, anchor, 0, 0, 0);
    } else if (l != c) {
      // With inversion removing and drawing are one operation; the flag matters when translucent.
      const bool shrank = (a < l && c < l) || (l < a && l < c);
      InvertSelectionRange(window, dc, instance, last, caret, 0, 0, shrank ? 1 : 0);
    }
    RestoreMapping(dc, saved);
  }
  // 3.
  CaretPosition caret = instance->caret;
  // The new point is stored last, for empty and non-empty selections alike, because the first step
  // compares the anchor's point with the caret's former one.
  caret.x = point.x;
  caret.y = point.y;
  instance->caret = caret;
  // 4. The field edge rule joins with the text fields.
}

}  // namespace qd
