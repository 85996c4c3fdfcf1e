/*
 * Paints one laid-out line in layers, from shading and cells through text segments and the closing
 * character to marks and borders. PaintLine builds the context, makes a display copy of the shown
 * characters and passes one run cursor and highlight through the text steps, which must go forward
 * in the block. Painting reads the display copy for glyphs and keeps pointers into the document
 * text beside it. For exports with structure markers, field, language, footnote and paragraph
 * markers are written between the drawing steps, so their order in the output follows the order of
 * calls here.
 */
#include "render/line_painting.h"

#include <memory>
#include <new>

#include "core/editor_instance.h"
#include "core/module_state.h"
#include "format/section_geometry.h"
#include "layout/layout_requests.h"
#include "layout/line_entry.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "objects/anchor_mark.h"
#include "qdwin/kernel.h"
#include "render/control_marks.h"
#include "render/export_markers.h"
#include "render/frame_bars.h"
#include "render/line_marks.h"
#include "render/line_paint_context.h"
#include "render/list_label_painter.h"
#include "render/paragraph_frames.h"
#include "render/text_segment.h"
#include "store/text_block.h"
#include "tables/cell_painting.h"

namespace qd {
namespace {

constexpr int32_t kCharHyphenShown = 0x100;  // an optional hyphen measured as a hyphen
constexpr int32_t kCharLeaderMask = 0x3C00;
constexpr uint32_t kCellNumber = 0x400000;
constexpr uint16_t kEffectCaps = 0x70;
// Two of the three caps bits: a run with just 0x10 set is uppercased at full size.
constexpr uint16_t kEffectReducedCaps = 0x60;
constexpr uint8_t kFieldExtraVeiled = 0x4;
constexpr uint8_t kFieldPageNumber = 3;
constexpr WCHAR kHyphen = 45;
constexpr WCHAR kBlank = 32;

bool WithStructureMarkers(const LinePaintContext& context) {
  return (context.instance->layout_request_bits & kRequestStructureMarkers) != 0;
}
bool SvgStructure(const LinePaintContext& context) {
  return context.target == kDrawSvg && WithStructureMarkers(context);
}
bool ExportStructure(const LinePaintContext& context) {
  return (context.target == kDrawMetafile || context.target == kDrawSvg) && WithStructureMarkers(context);
}

// Runs are walked forward with the segments; an empty run never holds a character.
class RunCursor {
 public:
  // The cursor starts at the block's first run and cannot go back, so positions must not decrease.
  // The block needs at least one run, which PaintLine checks first.
  RunCursor(const CTextBlock* block, int position) : block_(block) { Advance(position); }
  // Moves on to the run holding the 1-based position; true when the run changed.
  bool Advance(int position) {
    const uint16_t count = block_->run_count();
    bool moved = false;
    // With runs of 5, 0 and 4 characters, position 6 passes the first run, skips the empty one and
    // stops at the third. A position past the end stays on the last run.
    while (index_ + 1 < count && (position > RunLast(block_->runs[index_]) || block_->runs[index_].length == 0)) {
      ++index_;
      moved = true;
    }
    return moved;
  }
  const CharRun& run() const { return block_->runs[index_]; }

 private:
  const CTextBlock* block_;
  uint16_t index_ = 0;
};

uint32_t SegmentFlags(const LinePaintContext& context, const CharRun& run, int32_t first_char_flags) {
  uint32_t flags = 0;
  if ((context.instance->behaviour_options & kBehaviourProtected) && (run.field_extra & kFieldExtraVeiled)) {
    flags |= kSegmentVeiled;
  }
  if (context.window && context.window == context.instance->top_control_window) flags |= kSegmentTopWindow;
  // The leader bits move from bits 10 to 13 up to bits 26 to 29 of the segment's flags, so 0x0400
  // becomes 0x04000000.
  flags |= static_cast<uint32_t>(first_char_flags & kCharLeaderMask) << 16;
  if (run.field_type == kFieldPageNumber) flags |= kSegmentPageNumber;
  return flags;
}

TextSegment SegmentOfRun(const LinePaintContext& context, const CharRun& run, const RunHighlight& highlight) {
  TextSegment segment{};
  // A positive shift or script offset raises the text by shortening the distance: ascent 240 with
  // a shift of 60 gives 180.
  segment.baseline_offset = context.line->ascent - run.baseline_shift - run.script_offset;
  segment.text_colour = run.text_color;
  segment.background_colour = run.background_color;
  segment.highlight_colour = highlight.colour;
  segment.highlight_alpha = highlight.alpha;
  segment.font_id = run.font_id;
  segment.size_percent = 100;
  return segment;
}

struct LineText {
  const WCHAR* document;  // the block's text
  WCHAR* display;         // the shown characters as painted, count + 1
};

// Walks the map's flags from each first-of-segment character to its last and paints that stretch
// in one call. The run holding the first character gives the format for the whole segment.
void PaintSegments(const LinePaintContext& context, const LineText& text, RunCursor* runs, RunHighlight* highlight) {
  const LineFormatRecord& line = *context.line;
  const int n = context.shown;
  const int32_t* flags = CharFlags(context.map, n);
  const int32_t* advances = LogicalAdvances(context.map, n);
  const int32_t block_start = GetBlockStartPos(context.instance, context.block);
  int i = 0;
  while (i < n) {
    while (i < n && !(flags[i] & kCharSegmentFirst)) ++i;
    if (i >= n) break;
    // Should no last flag follow, the line's last shown character closes the segment.
    int j = i;
    while (j < n - 1 && !(flags[j] & kCharSegmentLast)) ++j;
    // Three ways of counting meet here. With first_shown 20, i 3 and j 7, count is 5 and first is
    // 23; the run is looked up at 1-based position 24, the map is asked for 4 to 8, and the
    // segment's last block position is 28.
    const int first = line.first_shown + i;  // block offset of the segment's first character
    const int count = j - i + 1;
    if (runs->Advance(first + 1)) *highlight = GetRunHighlight(context.window, context.instance, runs->run());
    const CharRun& run = runs->run();
    TextSegment segment = SegmentOfRun(context, run, *highlight);
    int32_t left = 0, right = 0;
    GetVisualSpanX(context.map, n, i + 1, j + 1, &left, &right);
    segment.start_x = left + line.text_start;
    segment.end_x = right + line.text_start;
    // A run may be split into several segments or lines; the start marker goes with the segment
    // that holds its first character, the end marker below with the one that holds its last.
    if (ExportStructure(context) && first + 1 == run.start) WriteFieldStartMarker(context, run);
    if (SvgStructure(context)) WriteLanguageStartMarker(context, run, first + 1);
    const bool reference = SvgStructure(context) && (run.effects & kEffectFootnoteReference) != 0;
    if (reference) WriteFootnoteReferenceStart(context, block_start + first);
    if (run.effects & kEffectCaps) {
      // The change is made in the display copy, one character for one, so the count and the
      // measured advances still fit.
      CharUpperBuffW(text.display + i, static_cast<DWORD>(count));
      // The case is read from the document because the display copy is uppercase by now. The first
      // character decides the size for the whole segment.
      if ((run.effects & kEffectReducedCaps) && IsCharLowerW(text.document[first])) {
        segment.size_percent = static_cast<uint16_t>(run.small_caps_percent);
      }
    }
    segment.count = count;
    segment.display = text.display + i;
    segment.document = text.document + first;
    segment.advances = advances + i;
    segment.flags = SegmentFlags(context, run, flags[i]);
    segment.position = block_start + first + 1;
    PaintTextSegment(context, segment);
    if (ExportStructure(context) && first + count == RunLast(run)) WriteFieldEndMarker(context, run);
    if (reference) WriteFootnoteReferenceEnd(context, block_start + first + count);
    if (SvgStructure(context)) WriteLanguageEndMarker(context, run, first + count);
    i = j + 1;
  }
}

// The closing character's display form: a blank or a hyphen to paint, 0 for nothing.
WCHAR LineEndDisplay(const LinePaintContext& context, WCHAR closing, bool added_hyphen) {
  // An added hyphen wins over whatever character closes the line, and needs no display bit.
  if (added_hyphen) return kHyphen;
  const uint16_t bits = context.display_bits;
  switch (closing) {
    case 10: return (bits & kShowParagraphMarks) ? kBlank : 0;
    case 11: return (bits & kShowLineBreaks) ? kBlank : 0;
    case 32: return ((bits & kShowSpaces) || SvgStructure(context)) ? kBlank : 0;
    case 160: return (bits & kShowNoBreakSpaces) ? kBlank : 0;
    default: return 0;
  }
}

// The closing character lies outside the shown characters and so outside the map; its place comes
// from the line record instead.
void PaintLineEnd(const LinePaintContext& context, const LineText& text, RunCursor* runs, RunHighlight* highlight) {
  const LineFormatRecord& line = *context.line;
  const bool added_hyphen = (line.flags & kLineHyphenated) != 0;
  // A line that ends at the end of the block's text has no closing character, and reading one
  // would go past the text.
  const WCHAR closing = line.line_end < context.block->length ? text.document[line.line_end] : 0;
  const WCHAR display = LineEndDisplay(context, closing, added_hyphen);
  // An added hyphen is part of the text and is painted on every target, while a blank needs screen
  // marks or SVG structure.
  if (!(context.screen_marks || display == kHyphen || SvgStructure(context))) return;
  if (display != kBlank && display != kHyphen) return;
  const int32_t width = line.end_mark_width;
  int32_t x = (line.flags & kLineRightToLeft) ? line.text_start - width : line.text_start + line.text_width;
  // On a left-to-right line with text_start 1000, text_width 4000 and a mark width of 90, a
  // closing blank covers 5000 to 5090, but a hyphen steps back to 4910 to 5000, within the text
  // width.
  if (line.flags & (kLineHyphenated | kLineOptionalHyphen)) x -= width;
  if (runs->Advance(line.line_end + 1)) *highlight = GetRunHighlight(context.window, context.instance, runs->run());
  const CharRun& run = runs->run();
  TextSegment segment = SegmentOfRun(context, run, *highlight);
  const int32_t advances[2] = {width, 0};
  WCHAR shown[2] = {display, 0};
  segment.start_x = x;
  segment.end_x = x + width;
  segment.count = 1;
  segment.display = shown;
  // An added hyphen is not in the document, so the segment points at the local copy for both
  // texts. That copy and the advances live until PaintTextSegment returns.
  segment.document = added_hyphen ? shown : text.document + line.line_end;
  segment.advances = advances;
  segment.flags = SegmentFlags(context, run, 0);
  if (line.flags & kLineOptionalHyphen) segment.flags |= kSegmentOptionalHyphen;
  if (added_hyphen) segment.flags |= kSegmentAddedHyphen;
  PaintTextSegment(context, segment);
}

bool HoldsTab(const LinePaintContext& context, const WCHAR* document) {
  const LineFormatRecord& line = *context.line;
  if (line.used_tab_stops != 0) return true;
  for (int i = line.first_shown; i < line.end_of_shown; ++i) {
    if (document[i] == 9) return true;
  }
  // The closing character is not among the shown ones and is tested separately.
  return line.line_end < context.block->length && document[line.line_end] == 9;
}

bool IsTrailingRecordOfInnerBlock(const LinePaintContext& context) {
  // With line_count 5, a record with index 6 counts as trailing if another block follows;
  // PaintLine then leaves out the paragraph borders.
  return context.block->next && static_cast<int32_t>(context.line->line_index) > context.block->line_count;
}

void PaintBehindText(const LinePaintContext& context) {
  if (context.instance->view_mode & kViewPage) PaintFrameBars(context);
  // A table line gets its cells painted in place of paragraph shading, even when its background
  // flag is set.
  if (context.line->cell_flags & kCellLine) {
    PaintCellsOnLine(context);
  } else if (context.line->flags & kLineBackground) {
    PaintParagraphShading(context, context.block->paragraphs.data(), context.block->paragraph_count());
  }
  if (SvgStructure(context)) WriteParagraphStartMarker(context);
}

void PaintOverText(const LinePaintContext& context, const WCHAR* document) {
  const RangeFieldList* targets = context.instance->range_fields[3];
  const bool screen_targets =
      context.target == kDrawScreen && (context.instance->style_options & kStyleShowTargets);
  // Exports come here for their target markers even with the beams switched off, so this step
  // stands before the screen-mark test.
  if (targets && targets->count && (screen_targets || context.target == kDrawMetafile || context.target == kDrawSvg)) {
    PaintTargetMarks(context);
  }
  if (!context.screen_marks) return;
  if ((context.display_bits & kShowTabs) && HoldsTab(context, document)) PaintTabMarks(context, document);
  if (context.block->proofing_marks.count) PaintProofingMarks(context);
}

}  // namespace

// Replaces characters one for one, so index i in display stays index i in the position map. The
// caller provides room for the shown count plus one.
void BuildDisplayText(const WCHAR* text, const LineFormatRecord& line, const int32_t* char_flags, bool number_cell,
                      WCHAR* display) {
  const int count = ShownCount(line);
  const ModuleState& state = GetModuleState();
  // With a comma for decimals and a point for thousands, "1,234.5" is shown as "1.234,5". Each
  // character is replaced once from the document text, so the two replacements cannot undo each
  // other.
  const bool swap_separators =
      number_cell && (state.decimal_separator != u'.' || state.thousands_separator != u',');
  for (int i = 0; i < count; ++i) {
    WCHAR c = text[line.first_shown + i];
    switch (c) {
      // An optional hyphen shows as a hyphen when it is the last shown character or was measured
      // as one; elsewhere it is a blank. Without flags only the last place counts.
      case 31: c = (i == count - 1 || (char_flags && (char_flags[i] & kCharHyphenShown))) ? kHyphen : kBlank; break;
      case 1:
      case 2:
      case 9:
      case 10:
      case 11:
      case 160: c = kBlank; break;
      case u'.': if (swap_separators) c = state.decimal_separator; break;
      case u',': if (swap_separators) c = state.thousands_separator; break;
      default: break;
    }
    display[i] = c;
  }
  // On a hyphenated line the extra place holds the hyphen, so display has no closing zero there
  // and readers must go by the count.
  display[count] = (line.flags & kLineHyphenated) ? kHyphen : 0;
}

void PaintLine(OutputContext dc, HDC measuring_dc, const LineFormatRecord& line, TextBlockAccess* access,
               CEditorInstance* instance, CTextBlock* block, uint32_t target, int32_t y_offset,
               const SectionGeometry* geometry, HWND window) {
  const LinePaintContext context =
      MakeLinePaintContext(dc, measuring_dc, line, access, instance, block, target, y_offset, geometry, window);
  const int count = context.shown;
  // A count of 0 goes on, since an empty line still has shading, a closing mark and borders. A
  // block without runs stops here because the cursor would have no run to read.
  if (count < 0 || block->run_count() == 0) return;
  // The buffer is obtained before anything is drawn, so a failed allocation skips the whole line
  // rather than leaving its background without text.
  std::unique_ptr<WCHAR[]> display(new (std::nothrow) WCHAR[static_cast<size_t>(count) + 1]());
  if (!display) return;
  const WCHAR* document = block->chars();
  PaintBehindText(context);
  const int32_t* flags = context.map ? CharFlags(context.map, count) : nullptr;
  BuildDisplayText(document, line, flags, (line.cell_flags & kCellNumber) != 0, display.get());
  RunCursor runs(block, line.first_shown + 1);
  // The first highlight has to be fetched here: Advance reports false while the text stays in the
  // cursor's starting run, and PaintSegments would not fetch one then.
  RunHighlight highlight = GetRunHighlight(window, instance, runs.run());
  if ((line.flags & kLineListLabel) && (line.flags & kLineFirstOfParagraph)) PaintListLabel(context, runs.run());
  PaintPaginationSquare(context);
  const LineText text{document, display.get()};
  if (context.map) PaintSegments(context, text, &runs, &highlight);
  // This follows the segments because the shared cursor only moves forward and the closing
  // character comes after them.
  PaintLineEnd(context, text, &runs, &highlight);
  PaintOverText(context, document);
  if (instance->selected_object_window != nullptr && target == kDrawScreen) PaintAnchorMarkOnLine(context);
  // From here on the display buffer is gone, so nothing below may use text.display.
  display.reset();
  // Table lines take no paragraph borders, even when framed.
  const bool borders = (line.flags & kLineFramed) && !(line.cell_flags & kCellLine);
  if (borders && !IsTrailingRecordOfInnerBlock(context)) {
    PaintParagraphBorders(context, block->paragraphs.data(), block->paragraph_count());
  }
  if (SvgStructure(context)) WriteParagraphEndMarker(context);
}

}  // namespace qd
