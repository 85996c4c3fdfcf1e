/*
 * Paints one segment of equally formatted characters and works out the highlight a field's run
 * gets. PaintTextSegment resolves the text colour once and hands it to the text, tab leader, lines
 * and control marks. It also computes one snapped baseline for them, so they stay aligned with
 * each other. The tracked change found at the segment's first character feeds both that colour and
 * the line bits. Later steps draw over earlier ones, so their order decides what stays visible.
 */
#include "render/text_segment.h"

#include "core/active_edit_window.h"
#include "fields/range_field_queries.h"
#include "layout/layout_requests.h"
#include "qdwin/gdi.h"
#include "qdwin/user.h"
#include "render/control_marks.h"
#include "render/draw_primitives.h"
#include "render/pixel_step.h"
#include "render/run_lines.h"
#include "store/font_table.h"

namespace qd {
namespace {

constexpr uint8_t kFieldFirstFormType = 14;
constexpr uint8_t kFieldLastFormType = 17;
constexpr uint8_t kFieldFlagHighlighted = 0x8;
constexpr uint8_t kFieldExtraHighlighted = 0x2;
constexpr uint8_t kFieldExtraVeiled = 0x4;
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr BYTE kHebrewCharset = 177;
constexpr BYTE kArabicCharset = 178;
constexpr int kViewColourActiveField = 5;
constexpr int kViewColourFieldShading = 6;

// Both colour resolvers ask this, so a print without kRequestPrintInColour comes out as black text
// on white fills.
bool PrintsInBlack(const LinePaintContext& context) {
  return context.target == kDrawPrinter && !(context.instance->layout_request_bits & kRequestPrintInColour);
}

// The order of the tests is the precedence: greying on screen beats a tracked change, and a
// tracked change beats black printing. Revised text therefore keeps its change colour even on a
// printer without the colour request.
COLORREF ResolveTextColour(const LinePaintContext& context, COLORREF colour, bool tracked, COLORREF change_colour) {
  if (context.Grey() && context.screen_marks) return GetSysColor(COLOR_GRAYTEXT);
  if (tracked) return change_colour;
  if (PrintsInBlack(context)) return kBlack;
  if (colour == kAutomaticColor) return GetSysColor(COLOR_WINDOWTEXT);
  return colour;
}

// Null when the background is already there: the text's own (beneath) or the control's.
bool FillsBackground(const LinePaintContext& context, COLORREF colour) {
  if (colour == kBackgroundBeneath) return false;
  const bool opaque = (context.instance->style_options & kStyleOpaque) != 0;
  // Compares the raw values before kAutomaticColor is resolved, so an automatic background matches
  // only a control whose stored colour is that same value.
  return !(opaque && colour == context.instance->background_color);
}

COLORREF ResolveBackground(const LinePaintContext& context, COLORREF colour) {
  if (PrintsInBlack(context)) return kWhite;
  if (colour == kAutomaticColor) return GetSysColor(COLOR_WINDOW);
  return colour;
}

// The first matching bit wins, so a list label that also carries a hyphen bit is still reported as
// a list label.
uint16_t TextRole(uint32_t flags) {
  if (flags & kSegmentListLabel) return SVG_TEXTROLE_LISTLABEL;
  if (flags & kSegmentAddedHyphen) return SVG_TEXTROLE_ADDEDHYPHEN;
  if (flags & kSegmentOptionalHyphen) return SVG_TEXTROLE_OPTIONALHYPHEN;
  return SVG_TEXTROLE_TEXT;
}

// Carriage return (13) and the no-break space (160) are not in the set, so a words-only underline
// continues under them.
bool IsWordSeparator(WCHAR c) {
  return c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 31 || c == 32;
}

// The underline and strike-out bits of the segment's font and its tracked change.
uint32_t SegmentLines(const LOGFONTW& font, const TextSegment& segment, uint32_t shown_change) {
  // lfUnderline is read here as a set of kLine bits, not as a plain boolean. The wavy bit is taken
  // out because PaintTextSegment draws that line itself.
  uint32_t lines = font.lfUnderline & ~kLineWavyUnderline;
  // Only the first character is tested, so a words-only underline depends on separators and words
  // arriving in different segments. The insertion underline is added afterwards and so also runs
  // under separators.
  if ((lines & kLineWordsOnly) && IsWordSeparator(segment.document[0])) lines = 0;
  if (shown_change & kTrackedInsertion) lines |= kLineSingleUnderline;
  // The object painter strikes a deleted object itself: a segment of object characters only
  // takes no second line from its change.
  bool objects_only = segment.count > 0;
  // Stops at the first character other than 1; a segment mixing objects and text is still struck
  // as a whole.
  for (int i = 0; objects_only && i < segment.count; ++i) objects_only = segment.document[i] == 1;
  if (((shown_change & kTrackedDeletion) && !objects_only) || font.lfStrikeOut) lines |= kLineStrikeOut;
  // Drops kLineWordsOnly, which only steers the choice above and is not a line to draw.
  return lines & (kLineSingleUnderline | kLineDoubleUnderline | kLineStrikeOut | kLineDottedUnderline);
}

void DrawText(const LinePaintContext& context, const TextSegment& segment, const LOGFONTW& font, int32_t baseline,
              COLORREF colour) {
  const LineFormatRecord& line = *context.line;
  // The clip is the box of the whole line, not of the segment, so glyphs that overhang the
  // segment's ends are not cut there.
  const RECT clip = {line.box_left, context.Y(line.top), line.box_right, context.Y(line.bottom)};
  TextRun run{};
  run.measuring_dc = context.measuring_dc;
  run.x = segment.start_x;
  run.y = baseline;
  if (context.target == kDrawScreen) run.options |= ETO_CLIPPED;
  if (font.lfCharSet == kHebrewCharset || font.lfCharSet == kArabicCharset) run.options |= ETO_RTLREADING;
  run.clip = &clip;
  run.text = segment.display;
  run.count = segment.count;
  run.advances = segment.advances;
  run.outline = IsSvgTarget(context.target) && (context.instance->layout_request_bits & kRequestExportMarkers);
  run.colour = colour;
  run.alignment = TA_BASELINE;
  run.font_id = segment.font_id;
  run.size_percent = segment.size_percent;
  run.role = TextRole(segment.flags);
  (void)Draw_TextRun(context.out, context.device, run, context.target);
}

}  // namespace

// Form fields (types 14 to 17) take their colour from the view and keep the default alpha; other
// fields bring their own colour and alpha, and only while the caret is in them.
RunHighlight GetRunHighlight(HWND window, const CEditorInstance* instance, const CharRun& run) {
  RunHighlight highlight;
  if (run.field_id == 0) return highlight;
  const bool form_field = run.field_type >= kFieldFirstFormType && run.field_type <= kFieldLastFormType;
  const bool at_caret = run.field_id == instance->caret_field_id;
  if (form_field) {
    const COLORREF active = instance->view_colors[kViewColourActiveField];
    // When one of these conditions fails, the form field falls through to the ordinary field
    // shading instead of losing its highlight.
    if (at_caret && active != kNoColour && !(run.field_extra & kFieldExtraVeiled) &&
        IsActiveEditWindow(window, instance) != 0) {
      highlight.colour = active == kAutomaticColor ? kRed : active;
      return highlight;
    }
    const COLORREF shading = instance->view_colors[kViewColourFieldShading];
    if (shading != kNoColour) highlight.colour = shading == kAutomaticColor ? kBlue : shading;
    return highlight;
  }
  if (at_caret && ((run.field_flags & kFieldFlagHighlighted) || (run.field_extra & kFieldExtraHighlighted))) {
    highlight.colour = run.field_value;
    highlight.alpha = run.field_byte;
  }
  return highlight;
}

void PaintTextSegment(const LinePaintContext& context, const TextSegment& segment) {
  if (segment.count <= 0) return;
  COLORREF change_colour = 0;
  uint32_t change_kind = 0, shown_change = 0;
  // Positions are 1-based and the lookup takes one less; 0 means no document position, so such a
  // segment is never treated as tracked.
  const bool tracked = segment.position != 0 &&
                       GetTrackedChangeAt(context.instance, segment.position - 1, &change_colour, &change_kind,
                                          &shown_change) != 0 &&
                       shown_change != 0;
  const LineFormatRecord& line = *context.line;
  const COLORREF colour = ResolveTextColour(context, segment.text_colour, tracked, change_colour);
  const int32_t p = context.step_y;
  const int32_t text_top = context.Y(line.text_top);
  const int32_t baseline = SnapToStep(text_top + segment.baseline_offset, p);
  const RECT background = {segment.start_x, text_top, segment.end_x, text_top + SnapToStep(line.text_height, p)};
  if (FillsBackground(context, segment.background_colour)) {
    Draw_FillRect(context.out, context.device, ResolveBackground(context, segment.background_colour), background,
                  context.target);
  }
  LOGFONTW font{};
  uint16_t size_percent = 100, width_percent = 100;
  (void)GetFontDescription(segment.font_id, &font, &size_percent, &width_percent);
  DrawText(context, segment, font, baseline, colour);
  // The shift leaves the leader kind in bits 10 to 13: flags of 0x04000000 give 0x0400, and no
  // leader gives 0, which skips the call.
  if (const int32_t leader = static_cast<int32_t>((segment.flags & kSegmentLeaderMask) >> 16)) {
    PaintTabLeader(context, leader, segment.start_x, segment.end_x, baseline, segment.font_id, colour);
  }
  if (const uint32_t lines = SegmentLines(font, segment, tracked ? shown_change : 0)) {
    const int32_t limit = context.y_offset + SnapHeightToPixels(context.MetricsDc(), context.instance, line.top,
                                                                line.bottom);
    PaintRunLines(context, lines, segment.font_id, segment.start_x, segment.end_x, baseline, limit, colour);
  }
  // Tests the font's own bit, since SegmentLines has removed it, and uses a fixed colour instead
  // of the text colour.
  if (context.target == kDrawScreen && (font.lfUnderline & kLineWavyUnderline)) {
    DrawWavyLine(context, segment.start_x, segment.end_x, baseline, kWavyLineColour);
  }
  if (context.screen_marks) {
    PaintControlMarks(context, segment.document, segment.count, segment.advances, segment.start_x, baseline,
                      segment.font_id, colour);
  }
  const bool veiled = (segment.flags & kSegmentVeiled) != 0;
  // Both rectangles go over the finished text, so they must stay last; a veil also covers the
  // highlight.
  if (context.screen_marks && (segment.highlight_colour != kNoHighlight || veiled)) {
    if (segment.highlight_colour != kNoHighlight) {
      (void)Draw_AlphaRect(context.out, context.device, background, segment.highlight_colour,
                           segment.highlight_alpha, context.target);
    }
    if (veiled) (void)Draw_AlphaRect(context.out, context.device, background, kWhite, kVeilAlpha, context.target);
  }
}

}  // namespace qd
