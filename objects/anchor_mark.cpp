/*
 * Draws an anchor glyph beside the line that holds the selected object's paragraph anchor, by two
 * routes that share AnchorLine to find that line. The page route computes the mark's place in
 * twips, moves it by the page's origin, and then draws it in twips on a printer or maps it to
 * device units for an SVG document or another DC. The line route runs for a line being painted and
 * draws only if that line is the anchor's. Both leave without drawing when controls are hidden or
 * the object is not anchored to its paragraph.
 */
#include "objects/anchor_mark.h"

#include <cstdlib>

#include "core/editor_instance.h"
#include "format/char_format_ops.h"
#include "layout/layout_bits.h"
#include "layout/layout_pass.h"
#include "layout/line_entry.h"
#include "objects/object_anchor.h"
#include "objects/object_anchor_edit.h"
#include "objects/object_list.h"
#include "qdsvggen.h"
#include "qdwin/gdi.h"
#include "render/device_mapping.h"
#include "render/draw_text.h"
#include "render/line_paint_context.h"
#include "store/block_tops.h"
#include "store/font_table.h"
#include "store/text_block.h"
#include "tables/row_extent.h"

namespace qd {
namespace {

constexpr WCHAR kAnchor = 0x2693;
constexpr WCHAR kAnchorFace[] = u"Segoe UI Symbol";
// The characters of kAnchorFace without its terminator; the two must change together.
constexpr int kAnchorFaceLength = 15;
// 280 twips are 14 points.
constexpr int kAnchorHeight = 280;  // twips, as a character height
// Twips between the mark and the edge of the line's text.
constexpr int32_t kAnchorGap = 60;

// The negated height asks GDI for a character height rather than a cell height. The caller owns
// the font and must delete it.
HFONT AnchorFont(int height) {
  return CreateFontW(-height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kAnchorFace);
}

// The mark in black with its baseline's left end at `at`, `height` in the DC's units.
void DrawAnchorGlyph(HDC dc, POINT at, int height) {
  // RestoreDC brings back the previous font along with the other settings, so it has to run before
  // DeleteObject: a font still selected into a DC must not be deleted.
  const int saved = SaveDC(dc);
  HFONT font = AnchorFont(height);
  SelectObject(dc, font);
  SetTextAlign(dc, TA_LEFT | TA_BASELINE);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0);
  ExtTextOutW(dc, at.x, at.y, 0, nullptr, &kAnchor, 1, nullptr);
  RestoreDC(dc, saved);
  DeleteObject(font);
}

// The mark's width at its height, measured in the units of that height.
int32_t AnchorWidth() {
  // A new memory DC maps one unit to one pixel, so a font 280 units high gives a width on the same
  // scale, which can be read as twips whatever the screen's resolution.
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT font = AnchorFont(kAnchorHeight);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  // If measuring fails, the mark counts as being as wide as it is high.
  if (!GetTextExtentPoint32W(dc, &kAnchor, 1, &size)) size.cx = kAnchorHeight;
  SelectObject(dc, old);
  DeleteObject(font);
  DeleteDC(dc);
  return size.cx;
}

// The block and 1-based line that hold the object's paragraph anchor; 0 when unknown.
int32_t AnchorLine(const CEditorInstance* instance, uint16_t id, const CTextBlock** block_out) {
  uint16_t position = 0;
  uint16_t kind = 0;
  const CTextBlock* block = FindObjectAnchorBlock(instance, id, &position, &kind);
  // The anchor position counts from 1, hence the lower bound here and the subtraction below.
  if (block == nullptr || kind != kAnchorToParagraph || position < 1 || block->line_count < 1) return 0;
  const int32_t index = LineHolding(block, position - 1, block->line_count);
  // Keeps an index outside the block's lines from reaching Line(). block_out is set only on
  // success.
  if (index < 1 || index > block->line_count) return 0;
  *block_out = block;
  return index;
}

// The mark's baseline start in scroll-relative twips; false when the anchor line is unknown.
bool MarkPlace(const CEditorInstance* instance, uint16_t id, POINT* at) {
  const CTextBlock* block = nullptr;
  const int32_t index = AnchorLine(instance, id, &block);
  if (index == 0) return false;
  const LineEntry& line = block->Line(static_cast<uint32_t>(index));
  // Each term is an offset within the one before: block top 3000, line top 240, text top 0 and
  // ascent 200 give 3440, and a scroll of 1000 leaves 2440.
  const int32_t baseline = BlockTop(instance, block) + line.top + line.text_top + line.ascent - instance->scroll_y;
  // Beside the line's start: left of it, or right of its end for right-to-left lines.
  const int32_t x = (line.flags & kLineRightToLeft) != 0 ? line.text_end + kAnchorGap
                                                         : line.text_start - kAnchorGap - AnchorWidth();
  *at = POINT{x, baseline};
  return true;
}

}  // namespace

void DrawAnchorMarkOnPage(const ObjectPage& page, CEditorInstance* instance, uint16_t id, const ObjectRecord& r) {
  if ((page.flags & kPaintObjectFrames) == 0 || (instance->style_options & layout_bits::kStyleShowControls) == 0) return;
  // The null test comes first because with no object selected a null window could equal the null
  // selection.
  if (r.window == nullptr || r.window != instance->selected_object_window || !IsParagraphAnchored(r)) return;
  POINT at{};
  if (!MarkPlace(instance, id, &at)) return;
  at.x += page.origin.x;
  at.y += page.origin.y;
  if (page.target == kDrawPrinter) {
    // The printer's DC is mapped in twips.
    DrawAnchorGlyph(page.out.dc(), at, kAnchorHeight);
    return;
  }
  // A rectangle without width, standing on the baseline and one character height tall: mapping it
  // once yields both the device baseline, its bottom, and the device height.
  const RECT mapped = MapRectToDevice(instance->output_device, RECT{at.x, at.y - kAnchorHeight, at.x, at.y});
  const int height = std::abs(static_cast<int>(mapped.bottom - mapped.top));
  const POINT baseline{mapped.left, mapped.bottom};
  if (page.target == kDrawSvg) {
    HSVGDOC svg = page.out.svg();
    (void)SVG_BeginInvertPainting(svg);
    (void)SVG_SetFill(svg, 255, 0, 0, 0);
    (void)SVG_SetFont(svg, kAnchorFace, kAnchorFaceLength, height, FALSE, FALSE);
    (void)SVG_DrawText(svg, &kAnchor, 1, baseline, nullptr, 100);
    (void)SVG_EndInvertPainting(svg);
    return;
  }
  DrawAnchorGlyph(page.out.dc(), baseline, height);
}

void PaintAnchorMarkOnLine(const LinePaintContext& context) {
  const CEditorInstance* instance = context.instance;
  if ((instance->style_options & layout_bits::kStyleShowControls) == 0) return;
  const uint16_t id = GetObjectIdFromWindow(instance->selected_object_window);
  ObjectRecord r{};
  if (id == 0 || GetObjectEntry(id, &r) == 0 || !IsParagraphAnchored(r)) return;
  const CTextBlock* block = nullptr;
  const int32_t index = AnchorLine(instance, id, &block);
  // The block and the line index must both match, as line indexes start again in each block.
  if (index == 0 || block != context.block || static_cast<uint32_t>(index) != context.line->line_index) return;
  const int16_t font = InternFontByName(-kAnchorHeight, FW_NORMAL, kAnchorFace);
  if (font == 0) return;
  const LineFormatRecord& line = *context.line;
  const bool right_to_left = (line.flags & kLineRightToLeft) != 0;
  TextRun run{};
  run.measuring_dc = context.measuring_dc;
  // Left of the text, TA_RIGHT makes x the mark's right edge, so no width has to be measured: a
  // text start of 1000 ends the mark at 940. For right-to-left lines x is the mark's left edge.
  run.x = right_to_left ? line.text_start + line.text_width + kAnchorGap : line.text_start - kAnchorGap;
  run.y = context.Y(line.text_top) + line.ascent;
  run.text = &kAnchor;
  run.count = 1;
  run.colour = 0x000000;
  run.alignment = (right_to_left ? TA_LEFT : TA_RIGHT) | TA_BASELINE;
  run.font_id = font;
  run.size_percent = 100;
  (void)Draw_TextRun(context.out, context.device, run, context.target);
  // Released only after drawing, because the run refers to the font by its id.
  if (CFontTable* table = ProcessFontTable()) (void)table->TryRelease(font, false);
}

}  // namespace qd
