#include "render/control_marks.h"

#include <memory>
#include <new>

#include "format/char_format_ops.h"
#include "layout/line_entry.h"
#include "layout/line_measuring.h"
#include "layout/line_position_map.h"
#include "qdwin/gdi.h"
#include "render/draw_text.h"
#include "store/font_table.h"

namespace qd {
namespace {

constexpr int32_t kHyphenMarkRaise = 30;
constexpr int32_t kTabArrowMinimumAdvance = 200;
constexpr int32_t kTabArrowInset = 100;
constexpr int32_t kLowAscent = 76;
constexpr int32_t kAscentRaise = 40;
constexpr COLORREF kBlack = 0x000000;

struct FontMetrics {
  TEXTMETRICW text{};
  bool valid = false;
};

// The previous font is selected again before returning, so the DC leaves as it came. If the
// metrics can't be read, valid stays false and the caller must not use the text member.
FontMetrics ReadMetrics(HDC dc, int16_t font_id) {
  FontMetrics metrics;
  HGDIOBJ old = SelectObject(dc, GetFontHandle(font_id));
  metrics.valid = GetTextMetricsW(dc, &metrics.text) != 0;
  if (old) SelectObject(dc, old);
  return metrics;
}

// The run refers to `mark` rather than holding the character, so the caller's variable must live
// until the run has been drawn.
TextRun OneCharacter(const LinePaintContext& context, const WCHAR* mark, int32_t x, int32_t y, int16_t font_id,
                     COLORREF colour, UINT alignment) {
  TextRun run{};
  run.measuring_dc = context.measuring_dc;
  run.x = x;
  run.y = y;
  run.text = mark;
  run.count = 1;
  run.colour = colour;
  run.alignment = alignment;
  run.font_id = font_id;
  run.size_percent = 100;
  return run;
}

// The optional-hyphen mark sits above its place, centred and clipped to the character cell.
void PaintHyphenMark(const LinePaintContext& context, const WCHAR* mark, int32_t x, int32_t baseline,
                     int16_t font_id, COLORREF colour) {
  const FontMetrics metrics = ReadMetrics(context.measuring_dc, font_id);
  if (!metrics.valid) return;
  const int32_t half = metrics.text.tmMaxCharWidth;
  // With a baseline of 500 and an internal leading of 40, top is 430. The run is aligned by
  // TA_TOP, so this is where the cell of the mark begins, not its baseline.
  const int32_t top = baseline - metrics.text.tmInternalLeading - kHyphenMarkRaise;
  const RECT clip = {x - half, top, x + half, baseline + metrics.text.tmDescent};
  TextRun run = OneCharacter(context, mark, x, top, font_id, colour, TA_CENTER | TA_TOP);
  run.options = ETO_CLIPPED;
  run.clip = &clip;
  (void)Draw_TextRun(context.out, context.device, run, context.target);
}

}  // namespace

WCHAR ControlMarkFor(WCHAR character, uint16_t display_bits, bool line_ends_cell) {
  switch (character) {
    case 10:
      // In a line that ends a cell the character 10 counts as the cell's end. If cell marks are
      // off nothing is shown, even when paragraph marks are on.
      if (line_ends_cell) return (display_bits & kShowCellMarks) ? kMarkCellEnd : 0;
      return (display_bits & kShowParagraphMarks) ? kMarkParagraph : 0;
    case 11: return (display_bits & kShowLineBreaks) ? kMarkLineBreak : 0;
    case 29:
    case 30:
    case 31: return (display_bits & kShowOptionalHyphens) ? kMarkOptionalHyphen : 0;
    case 32: return (display_bits & kShowSpaces) ? kMarkSpace : 0;
    case 160: return (display_bits & kShowNoBreakSpaces) ? kMarkNoBreakSpace : 0;
    default: return 0;
  }
}

void PaintControlMarks(const LinePaintContext& context, const WCHAR* document, int count, const int32_t* advances,
                       int32_t start_x, int32_t baseline, int16_t font_id, COLORREF colour) {
  const bool ends_cell = (context.line->cell_flags & kCellEnds) != 0;
  int32_t x = start_x;
  for (int i = 0; i < count; ++i) {
    const WCHAR mark = ControlMarkFor(document[i], context.display_bits, ends_cell);
    if (mark == kMarkOptionalHyphen) {
      PaintHyphenMark(context, &mark, x, baseline, font_id, colour);
    } else if (mark) {
      const TextRun run = OneCharacter(context, &mark, x, baseline, font_id, colour, TA_BASELINE);
      (void)Draw_TextRun(context.out, context.device, run, context.target);
    }
    // The position moves on for characters without a mark too; otherwise later marks would drift
    // left of their characters. Without advances every mark lands on start_x, which is why such a
    // call should pass a single character.
    if (advances) x += advances[i];
  }
}

// The line's characters are read from document[first_shown] on, while the map's arrays are indexed
// from 0 for the same characters. Without a map there are no positions, and nothing is drawn.
void PaintTabMarks(const LinePaintContext& context, const WCHAR* document) {
  if (!context.map) return;
  const LineFormatRecord& line = *context.line;
  const int n = context.shown;
  const int16_t font = InternFontByName(kTabMarkFontHeight, kTabMarkFontWeight, u"Symbol");
  if (font == 0) return;
  const int32_t* advances = LogicalAdvances(context.map, n);
  const int32_t* flags = CharFlags(context.map, n);
  // Low lines use the whole ascent, taller ones half of it plus 40: an ascent of 60 gives 60, an
  // ascent of 200 gives 140. This keeps the arrow near the middle of tall lines.
  const int32_t raise = line.ascent < kLowAscent ? line.ascent : line.ascent / 2 + kAscentRaise;
  const int32_t y = context.Y(line.text_top) + raise;
  for (int i = 0; i < n; ++i) {
    if (document[line.first_shown + i] != 9) continue;
    int32_t x = GetVisualCharX(context.map, n, i) + line.text_start;
    // Wide tabs get the arrow near their centre: an advance of 300 moves x by 150 - 100 = 50.
    // Narrower tabs keep it at their visual x.
    if (advances[i] > kTabArrowMinimumAdvance) x += advances[i] / 2 - kTabArrowInset;
    const WCHAR mark = (flags[i] & kCharLeftToRight) ? kMarkTabLeftToRight : kMarkTabRightToLeft;
    const TextRun run = OneCharacter(context, &mark, x, y, font, kBlack, TA_BASELINE);
    (void)Draw_TextRun(context.out, context.device, run, context.target);
  }
  // Gives back the font interned above, so it has to come after the last run that uses it.
  if (CFontTable* table = ProcessFontTable()) (void)table->TryRelease(font, false);
}

WCHAR LeaderCharacter(int32_t leader_kind) {
  switch (leader_kind) {
    case kCharLeader1: return 46;
    case kCharLeader2: return 183;
    case kCharLeader3: return 45;
    case kCharLeaderOther: return 95;
    default: return static_cast<WCHAR>(leader_kind);  // measured as it is; below 32 it is 0 wide
  }
}

void PaintTabLeader(const LinePaintContext& context, int32_t leader_kind, int32_t start_x, int32_t end_x,
                    int32_t baseline, int16_t font_id, COLORREF colour) {
  const WCHAR leader = LeaderCharacter(leader_kind);
  HGDIOBJ old = SelectObject(context.measuring_dc, GetFontHandle(font_id));
  const int32_t width = MeasureCharWidth(context.measuring_dc, leader);
  if (old) SelectObject(context.measuring_dc, old);
  // This also covers a kind that maps to a character below 32, such as 0: it measures 0 wide, and
  // stopping here avoids dividing by zero.
  if (width <= 0 || end_x <= start_x) return;
  const int32_t gap = end_x - start_x;
  const int copies = gap / width;
  if (copies == 0) return;
  std::unique_ptr<WCHAR[]> text(new (std::nothrow) WCHAR[static_cast<size_t>(copies)]);
  std::unique_ptr<int32_t[]> advances(new (std::nothrow) int32_t[static_cast<size_t>(copies) + 1]);
  if (!text || !advances) return;
  for (int i = 0; i < copies; ++i) {
    text[i] = leader;
    advances[i] = width;
  }
  advances[copies] = 0;
  // Only whole copies are drawn. A gap of 1000 with a width of 300 gives 3 copies starting at
  // start_x + 100, so the last one ends exactly at end_x and leaders with the same end line up.
  TextRun run = OneCharacter(context, text.get(), start_x + gap % width, baseline, font_id, colour, TA_BASELINE);
  run.count = copies;
  run.advances = advances.get();
  run.role = SVG_TEXTROLE_TABLEADER;
  if (context.target == kDrawScreen) run.options = ETO_CLIPPED;
  (void)Draw_TextRun(context.out, context.device, run, context.target);
}

int32_t MeasureCharWidth(HDC dc, WCHAR character) {
  if (character < 32) return 0;
  SIZE size{};
  int fit = 0;
  // The extent limit of 0 affects only `fit`; `size` still receives the full extent of the
  // character.
  if (!GetTextExtentExPointW(dc, &character, 1, 0, &fit, nullptr, &size)) return 0;
  return size.cx;
}

}  // namespace qd
