// Page view painting: page surroundings on the screen, boundaries and labels on every target.
#include "render/page_view_painting.h"

#include <algorithm>

#include "core/localized_strings.h"
#include "format/section_ops.h"
#include "layout/formatting_ic_cache.h"
#include "layout/line_entry.h"
#include "layout/message_font.h"
#include "layout/pages.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "render/control_background.h"
#include "render/footnote_area_drawing.h"
#include "render/draw_fills.h"
#include "render/draw_pens_brushes.h"
#include "render/draw_shapes.h"
#include "render/draw_text.h"
#include "render/header_footer_drawing.h"
#include "render/header_footer_page_view.h"
#include "render/line_paint_context.h"
#include "render/visual_theme.h"
#include "store/block_tops.h"
#include "store/font_table.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "format/char_format_ops.h"

namespace qd {
namespace {

// PaintPageView returns before touching the DC when this bit is set in style_options.
constexpr uint32_t kStyleNoDisplay = 0x80;
constexpr uint32_t kHeaderFooterBoundaryOption = 0x800;
// Stands for a colour not chosen by the user. GetPageViewColour or the border colour lookups
// replace it before drawing.
constexpr uint32_t kAutomatic = 0x40000000;
// A marker for "paint nothing", not an RGB value, so it has to be tested before a colour reaches
// GDI. Fill does this for solid areas, and the gradients are guarded at their callers.
constexpr COLORREF kNone = 0x60000000;
// Characters of a label without its terminator. The working buffers add 24 more, but
// GetBoundaryLabelText never writes past 81 including the terminator.
constexpr int kLabelCapacity = 80;
// Twips of desk painted above a page. With the 283 below the previous one this makes 567 twips,
// about 1 cm.
constexpr int32_t kGapAbove = 284;
constexpr int32_t kGapBelow = 283;

// Kind bits of the page geometry: public kind bits, and 0x10000 << kind for a kind that
// continues the previous section's.
constexpr uint32_t kHeaderBits = 0x1 | 0x10000, kFirstHeaderBits = 0x2 | 0x20000, kEvenHeaderBits = 0x80 | 0x100000;
// GetBoundaryLabelId accepts either bit of a pair as proof that the kind exists. The high bit
// alone then decides whether the second label is shown.
constexpr uint32_t kFooterBits = 0x4 | 0x40000, kFirstFooterBits = 0x8 | 0x80000, kEvenFooterBits = 0x8000 | 0x200000;

struct PageBox {  // device pixels
  int left, right, top, bottom;
  // text_top may move for the first line of the document and only decides whether the header area
  // needs painting; header_bottom keeps the section's own value for the rectangles.
  int text_top, text_bottom_less_notes, text_bottom;
  int header_bottom;  // the header area's bottom: the page top and the header height
};

// The page frame in device pixels; widths left, top, right, bottom (0: no line).
struct DeviceFrame {
  // When false, rect and widths are all zero and no frame part may be drawn.
  bool shown;
  RECT rect;
  int widths[4];
};

int ToPixelsX(int32_t twips, const CEditorInstance* instance, int dpi) {
  return MulDiv(twips - instance->scroll_x, dpi * instance->zoom, kTwipsPerInchAtZoom);
}

// Widens to 64 bits before multiplying, because a long document's offset times dpi and zoom does
// not fit in 32 bits. The division truncates toward zero, whereas MulDiv in ToPixelsX rounds to
// the nearest pixel.
int ToPixelsY(int32_t twips, const CEditorInstance* instance, int dpi) {
  const int64_t value = static_cast<int64_t>(twips - instance->scroll_y) * dpi * instance->zoom / kTwipsPerInchAtZoom;
  return value > 0x7FFFFFFF || value < -0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(value);
}

// For lengths, not positions: no scroll offset is taken off. The resolution already contains the
// zoom, so the factor 100 stands in for the zoom percentage that the divisor expects.
int TwipsAt(int32_t twips, int resolution) { return MulDiv(twips, resolution * 100, kTwipsPerInchAtZoom); }

// Empty or inverted rectangles are dropped here, so callers can pass bands that collapse when a
// page edge lies outside the painted area.
void Fill(HDC dc, const RECT& rect, COLORREF colour) {
  if (colour == kNone || rect.right <= rect.left || rect.bottom <= rect.top) return;
  FillSolidRect(dc, rect, colour);
}

// Draws with the pen selected in the DC. LineTo leaves out the end point, which is why callers
// pass an end one pixel past the last one they want.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

bool BoundaryShown(const CEditorInstance* instance, uint32_t header_footer_options) {
  return instance->active_header_footer != nullptr && (header_footer_options & kHeaderFooterBoundaryOption) != 0;
}

// TRIVERTEX channels are 16 bits wide, so each 8-bit channel goes into the high byte: 0xFF becomes
// 0xFF00. Without the shift the gradient would be nearly black.
TRIVERTEX Vertex(int x, int y, COLORREF c) {
  return TRIVERTEX{x, y, COLOR16(GetRValue(c) << 8), COLOR16(GetGValue(c) << 8), COLOR16(GetBValue(c) << 8), 0};
}

// Where the top (left) shadow meets the right (bottom) one: vertex 0 carries shade 1 at the
// page corner, vertex 4 shade 2 where the other shadow begins, the rest fade to the desk.
void PaintShadowTransition(HDC dc, const POINT (&at)[5], COLORREF desk, COLORREF shade1, COLORREF shade2) {
  TRIVERTEX v[5] = {Vertex(at[0].x, at[0].y, shade1), Vertex(at[1].x, at[1].y, desk), Vertex(at[2].x, at[2].y, desk),
                    Vertex(at[3].x, at[3].y, desk), Vertex(at[4].x, at[4].y, shade2)};
  // The five points form a pentagon, cut into a fan of three triangles that all share vertex 0, so
  // the shade fades outward from the page corner.
  GRADIENT_TRIANGLE t[3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
  DrawGradientTriangles(dc, v, 5, t, 3);
}

// Fills the corner squares that the straight shadow strips leave open; f is the reach of the top
// and left shadows, g that of the right and bottom ones. A corner is drawn only if the shades it
// uses exist. The desk colour must be a real one, which the caller checks.
void PaintShadowCorners(HDC dc, const PageBox& page, int f, int g, COLORREF desk, COLORREF shade1, COLORREF shade2) {
  auto vertex = Vertex;
  if (shade1 != kNone) {
    TRIVERTEX v[4] = {vertex(page.left - 1, page.top - 1, shade1), vertex(page.left - f, page.top - 1, desk),
                      vertex(page.left - f, page.top - f, desk), vertex(page.left - 1, page.top - f, desk)};
    GRADIENT_TRIANGLE t[2] = {{0, 1, 2}, {0, 2, 3}};
    DrawGradientTriangles(dc, v, 4, t, 2);
  }
  if (shade1 != kNone && shade2 != kNone) {
    // The last point lies at page.top + f, the height where the right shadow strip starts, so
    // shade 2 here joins that strip without a step. The bottom left corner does the same at
    // page.left + f.
    const POINT top_right[5] = {{page.right + 1, page.top - 1},
                                {page.right + 1, page.top - f},
                                {page.right + g, page.top - f},
                                {page.right + g, page.top + f},
                                {page.right + 1, page.top + f}};
    PaintShadowTransition(dc, top_right, desk, shade1, shade2);
    const POINT bottom_left[5] = {{page.left - 1, page.bottom + 1},
                                  {page.left - f, page.bottom + 1},
                                  {page.left - f, page.bottom + g},
                                  {page.left + f, page.bottom + g},
                                  {page.left + f, page.bottom + 1}};
    PaintShadowTransition(dc, bottom_left, desk, shade1, shade2);
  }
  if (shade2 != kNone) {
    TRIVERTEX v[4] = {vertex(page.right + 1, page.bottom + 1, shade2), vertex(page.right + g, page.bottom + 1, desk),
                      vertex(page.right + g, page.bottom + g, desk), vertex(page.right + 1, page.bottom + g, desk)};
    GRADIENT_TRIANGLE t[2] = {{0, 1, 2}, {0, 2, 3}};
    DrawGradientTriangles(dc, v, 4, t, 2);
  }
}

struct SurroundColours {
  COLORREF desk, shade1, shade2;
  bool theme;
  PageShadowSizes shadow;
};

// Without a theme both shades come back as kNone and both shadow sizes as 0, which leaves
// PaintPageSurround with its plain line shadow.
SurroundColours ColoursOf(const CEditorInstance* instance) {
  SurroundColours c{};
  c.theme = instance->visual_theme != nullptr;
  c.desk = GetPageViewColour(instance, 0);
  c.shade1 = GetPageViewColour(instance, 1);
  c.shade2 = GetPageViewColour(instance, 2);
  c.shadow = GetPageShadowSizes(instance->zoom, c.theme);
  return c;
}

DeviceFrame DeviceFrameOf(const CEditorInstance* instance, HDC dc, const SectionGeometry& g, int dpi_x, int dpi_y) {
  DeviceFrame frame{};
  const int16_t* w = g.border_widths;
  // A frame that is switched off for this page, or has no side with a width, returns with shown
  // still false.
  if (!PageFrameShown(g) || !(w[0] || w[1] || w[2] || w[3])) return frame;
  RECT twips{};
  int32_t widths[4] = {};
  SectionGeometryToDevice(instance, g, dc, false, &twips, widths);
  frame.shown = true;
  // The vertical frame positions are relative to the page, so page_top is added before scrolling
  // is applied; the horizontal ones are used as they come.
  frame.rect = RECT{ToPixelsX(twips.left, instance, dpi_x), ToPixelsY(g.page_top + twips.top, instance, dpi_y),
                    ToPixelsX(twips.right, instance, dpi_x), ToPixelsY(g.page_top + twips.bottom, instance, dpi_y)};
  for (int side = 0; side < 4; ++side) {
    // Sides 0 and 2 are the vertical bars, whose thickness runs along x. A side with a width keeps
    // at least one pixel, so that a thin border does not vanish at low zoom, while 0 stays 0 and
    // means no line.
    const int dpi = side % 2 == 0 ? dpi_x : dpi_y;
    frame.widths[side] = widths[side] > 0 ? std::max(1, MulDiv(widths[side], dpi * instance->zoom, kTwipsPerInchAtZoom)) : 0;
  }
  return frame;
}

// The frame's top line and side bars down to limit_y (part 0, the header area), or its
// bottom line and the side bars from limit_y (part 1, the footer area); kept to the area.
void PaintPageFramePart(const CEditorInstance* instance, const SectionGeometry& g, HDC dc, const DeviceFrame& frame,
                        const RECT& area, int limit_y, int part) {
  auto colour = [&](int side) -> COLORREF {
    // Grey drawing overrides the section's border colours, including those set explicitly.
    if (instance->state_bits & kStateGreyDrawing) return GetSysColor(COLOR_GRAYTEXT);
    return g.border_colors[side] == kAutomatic ? GetSysColor(COLOR_WINDOWTEXT) : g.border_colors[side];
  };
  // Clips each bar to the area, since the caller later takes exactly that area out of the clip and
  // paint outside it would land on text or desk.
  auto bar = [&](int side, RECT rect) {
    RECT kept{};
    if (frame.widths[side] == 0 || rect.bottom <= rect.top || !IntersectRect(&kept, &rect, &area)) return;
    Fill(dc, kept, colour(side));
  };
  const RECT& r = frame.rect;
  const int left = frame.widths[0], top = frame.widths[1], right = frame.widths[2], bottom = frame.widths[3];
  // The top line takes the full width and the side bars begin beneath it, so the corners belong to
  // one bar only. Part 1 mirrors this with the bottom line.
  if (part == 0) {
    bar(1, RECT{r.left, r.top, r.right, r.top + top});
    bar(0, RECT{r.left, r.top + top, r.left + left, limit_y});
    bar(2, RECT{r.right - right, r.top + top, r.right, limit_y});
  } else {
    bar(3, RECT{r.left, r.bottom - bottom, r.right, r.bottom});
    bar(0, RECT{r.left, limit_y, r.left + left, r.bottom - bottom});
    bar(2, RECT{r.right - right, limit_y, r.right, r.bottom - bottom});
  }
}

// The marker band a boundary label needs beside the text, in pixels: 0 unless a header or
// footer is being edited with the boundary shown.
int MarkerHeight(const CEditorInstance* instance, HDC dc, int resolution, uint32_t header_footer_options) {
  // PaintPageSurround widens its tests by this height, because the label hangs into the text area
  // and would otherwise stay unpainted when only that strip is redrawn.
  if (!BoundaryShown(instance, header_footer_options)) return 0;
  return GetMessageFontLineHeight(dc, static_cast<UINT>(resolution));
}

// One page's surroundings in device pixels; the painted rectangles leave the clip.
void PaintPageSurround(CEditorInstance* instance, HDC dc, const RECT& paint, const CTextBlock* block, int32_t line,
                       const SectionGeometry& g, int dpi_x, int dpi_y, bool first_page, bool last_page,
                       uint32_t header_footer_options) {
  const SurroundColours colours = ColoursOf(instance);
  const int f = colours.shadow.top_left, gs = colours.shadow.bottom_right;
  PageBox page{ToPixelsX(g.page_left, instance, dpi_x),
               ToPixelsX(g.page_right, instance, dpi_x),
               ToPixelsY(g.page_top, instance, dpi_y),
               ToPixelsY(g.page_bottom, instance, dpi_y),
               ToPixelsY(g.text_top, instance, dpi_y),
               ToPixelsY(g.text_bottom_less_footnotes, instance, dpi_y),
               ToPixelsY(g.text_bottom, instance, dpi_y),
               ToPixelsY(g.text_top, instance, dpi_y)};
  // The document's first line may start above the section's text top (its own spacing).
  const LineEntry& first_line = block->lines[line - 1];
  // Applies only to the block line holding the document's first character on page 1; other pages
  // keep the section's text top.
  if (g.page_number == 1 && first_line.first_char == 0) {
    page.text_top = ToPixelsY(BlockTop(instance, block) + first_line.top, instance, dpi_y);
  }
  // The first page painted fills the desk up to the edge of the paint area, and the last one fills
  // it down to the bottom. Between pages the extra pixel on each side covers rounding, so that no
  // unpainted row remains between two gaps.
  const int gap_above = first_page ? paint.top : ToPixelsY(g.page_top - kGapAbove, instance, dpi_y) - 1;
  const int gap_below = last_page ? paint.bottom : ToPixelsY(g.page_bottom + kGapBelow, instance, dpi_y) + 1;
  const DeviceFrame frame = DeviceFrameOf(instance, dc, g, dpi_x, dpi_y);
  const int resolution = dpi_y * instance->zoom / 100;
  const int marker = MarkerHeight(instance, dc, resolution, header_footer_options);
  // Bands that are not painted stay all zero and are skipped by the clip loop at the end.
  RECT excluded[6] = {};
  const COLORREF background = ControlBackgroundColour(instance);
  // Width 0 gives a one-pixel pen whatever the mapping.
  HPEN pen = CreatePen(PS_SOLID, 0, GetSysColor(COLOR_WINDOWTEXT));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  // Within this branch order matters: the background goes first, then the frame, the header text
  // and the boundary, each on top of the one before.
  if (paint.top < page.text_top + marker) {
    excluded[0] = RECT{paint.left, gap_above, paint.right, page.top};
    Fill(dc, excluded[0], colours.desk);
    excluded[1] = RECT{page.left, page.top, page.right, page.header_bottom};
    Fill(dc, excluded[1], background);
    if (frame.shown && excluded[1].bottom > frame.rect.top) {
      PaintPageFramePart(instance, g, dc, frame, excluded[1], excluded[1].bottom, 0);
    }
    (void)PaintHeaderFooterInPageView(dc, instance, g, false, excluded[1]);
    if (g.header_kind >= 0 && BoundaryShown(instance, header_footer_options)) {
      PaintHeaderFooterBoundary(instance, dc, nullptr, excluded[1], g, 0, resolution, kDrawScreen);
    }
    Line(dc, page.left, page.top - 1, page.right, page.top - 1);
    // The top strip fades from desk to shade 1 toward the page. It needs real colours at both
    // ends, as kNone would be read as an RGB value.
    if (colours.theme && colours.desk != kNone && colours.shade1 != kNone) {
      DrawGradientRect(dc, RECT{page.left - 1, page.top - f, page.right + 1, page.top - 1}, colours.desk,
                       colours.shade1, 0);
    }
  }
  // The marker is subtracted because a footer label stands above its line, inside the text area.
  if (page.text_bottom_less_notes - marker < paint.bottom) {
    // Starts above the footnotes, so the one fill covers both the footnote band and the footer
    // area before either is drawn.
    excluded[2] = RECT{page.left, page.text_bottom_less_notes, page.right, page.bottom};
    Fill(dc, excluded[2], background);
    if (frame.shown && frame.rect.bottom > excluded[2].top) {
      PaintPageFramePart(instance, g, dc, frame, excluded[2], excluded[2].top, 1);
    }
    (void)PaintHeaderFooterInPageView(dc, instance, g, true, excluded[2]);
    if (g.first_footnote != 0) {
      const RECT area = FootnoteAreaOf(g);
      PaintFootnoteAreaOnScreen(instance, dc, g,
                                RECT{ToPixelsX(area.left, instance, dpi_x), page.text_bottom_less_notes,
                                     ToPixelsX(area.right, instance, dpi_x), page.text_bottom},
                                paint);
    }
    if (g.footer_kind >= 0 && BoundaryShown(instance, header_footer_options)) {
      // The boundary belongs below the footnotes, so its area starts at text_bottom rather than at
      // the top of the filled band.
      PaintHeaderFooterBoundary(instance, dc, nullptr, RECT{page.left, page.text_bottom, page.right, page.bottom}, g,
                                1, resolution, kDrawScreen);
    }
    excluded[3] = RECT{paint.left, page.bottom, paint.right, gap_below};
    Fill(dc, excluded[3], colours.desk);
    Line(dc, page.left, page.bottom, page.right, page.bottom);
    if (colours.theme) {
      if (colours.shade2 != kNone) {
        // Starts f pixels in from the left edge, leaving the space where PaintShadowCorners blends
        // the left shadow into this one.
        DrawGradientRect(dc, RECT{page.left + f, page.bottom + 1, page.right + 1, page.bottom + gs}, colours.shade2,
                         colours.desk, 0);
      }
    } else {
      // Without a theme the shadow is two solid lines, shifted one pixel to the right of the page
      // edge; the right side below adds the matching two.
      Line(dc, page.left + 1, page.bottom + 1, page.right + 1, page.bottom + 1);
      Line(dc, page.left + 1, page.bottom + 2, page.right + 1, page.bottom + 2);
    }
  }
  if (paint.left < page.left) {
    // Covers the page's height only. The desk rows above and below were filled across the whole
    // paint width by the gap bands.
    excluded[4] = RECT{paint.left, page.top, page.left, page.bottom};
    Fill(dc, excluded[4], colours.desk);
    Line(dc, page.left - 1, page.top - 1, page.left - 1, page.bottom + 1);
    if (colours.theme) {
      DrawGradientRect(dc, RECT{page.left - f, page.top - 1, page.left - 1, page.bottom + 1}, colours.desk,
                       colours.shade1, 1);
    }
  }
  if (paint.right > page.right) {
    excluded[5] = RECT{page.right, page.top, paint.right, page.bottom};
    Fill(dc, excluded[5], colours.desk);
    Line(dc, page.right, page.top - 1, page.right, page.bottom + 1);
    if (colours.theme) {
      DrawGradientRect(dc, RECT{page.right + 1, page.top + f, page.right + gs, page.bottom + 1}, colours.shade2,
                       colours.desk, 1);
    } else {
      Line(dc, page.right + 1, page.top + 1, page.right + 1, page.bottom + 3);
      Line(dc, page.right + 2, page.top + 1, page.right + 2, page.bottom + 3);
    }
  }
  // Corners come last because the desk fills above would paint over them.
  if (colours.theme && colours.desk != kNone && !(colours.shade1 == kNone && colours.shade2 == kNone)) {
    PaintShadowCorners(dc, page, f, gs, colours.desk, colours.shade1, colours.shade2);
  }
  // Excluded only after all drawing is done, since removing a band earlier would clip this
  // function's own later painting in it. From here on, painting in the same DC leaves these areas
  // alone, including the next page's overlapping gap.
  for (const RECT& r : excluded) {
    if (r.right > r.left && r.bottom > r.top) ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  // The pen has to leave the DC before it is deleted, because GDI does not free an object that is
  // still selected.
  SelectObject(dc, old_pen);
  DeleteObject(pen);
}

// The label's extent and advances in the label font's pixels, on the formatting device's
// context; the context's mapping goes back as it was (other borrowers share it).
bool MeasureLabel(const CEditorInstance* instance, const LOGFONTW& font, const WCHAR* text, int length, SIZE* extent,
                  int32_t* advances) {
  HDC ic = GetFormattingIC(instance);
  if (!ic) return false;
  HFONT measuring = CreateFontIndirectW(&font);
  // Saved before the font is selected, so that RestoreDC also puts the old font back and the
  // measuring font can be deleted afterwards.
  const int saved = SaveDC(ic);
  SetMapMode(ic, MM_TEXT);
  if (measuring) SelectObject(ic, measuring);
  int ends[kLabelCapacity + 24] = {};
  int fit = 0;
  const int count = std::min(length, kLabelCapacity + 24);
  // The extent limit is the largest int, so no character is cut off for width; ends receives the
  // running width after each character.
  const bool ok = GetTextExtentExPointW(ic, text, count, 0x7FFFFFFF, &fit, ends, extent) != FALSE;
  RestoreDC(ic, saved);
  if (measuring) DeleteObject(measuring);
  (void)ReleaseFormattingIC(ic);
  if (!ok) return false;
  // Turns running widths into single advances: ends of 7, 12 and 20 give 7, 5 and 8.
  for (int i = 0; i < count; ++i) advances[i] = ends[i] - (i > 0 ? ends[i - 1] : 0);
  return true;
}

// The label box at y (below it for a header, above for a footer), at the left or the right.
void PaintBoundaryLabel(CEditorInstance* instance, OutputContext out, const OutputDevice* device,
                        const WCHAR* text, int length, const RECT& area, int y, int part, bool at_right,
                        int resolution, uint32_t target) {
  const int margin_x = TwipsAt(90, resolution), margin_y = TwipsAt(30, resolution);
  const int pen_width = TwipsAt(15, resolution), side = TwipsAt(150, resolution), corner = TwipsAt(60, resolution);
  LOGFONTW font{};
  GetMessageFontLogFont(&font, static_cast<UINT>(resolution));
  // The id holds a reference on the font table entry, so each path after this check must reach the
  // ReleaseFont at the end.
  const int16_t font_id = InternFontByName(font.lfHeight, font.lfWeight, font.lfFaceName);
  if (font_id < 0) return;
  SIZE extent{};
  int32_t advances[kLabelCapacity + 24] = {};
  const bool measured = MeasureLabel(instance, font, text, length, &extent, advances);
  const int width = extent.cx + 2 * margin_x, height = extent.cy + 2 * margin_y;
  // A label as wide as half the area or wider is left out altogether, as on a narrow page or at a
  // small zoom; the font is still released.
  if (width < (area.right - area.left) / 2) {
    // A header label starts a small margin below y, while a footer label ends exactly at y, the
    // top of its line.
    const int top = part == 0 ? y + margin_y : y - height;
    const int left = at_right ? area.right - side - width : area.left + side;
    const RECT box{left, top, left + width, top + height};
    const COLORREF frame = GetPageViewColour(instance, 3);
    const COLORREF fill = GetPageViewColour(instance, 4);
    HPEN old_pen = Draw_SelectPen(out, frame, pen_width, target);
    // With no fill colour no brush is selected, and the null old_brush then skips the restore.
    HBRUSH old_brush = fill == kNone ? nullptr : Draw_SelectBrush(out, fill, target);
    (void)Draw_RoundRect(out, device, box, corner, corner, 15, target);
    if (old_brush) Draw_RestoreBrush(out, old_brush, target);
    Draw_RestorePen(out, old_pen, target);
    // Taking the margins off again leaves exactly the measured text extent, which also serves as
    // the clip of the text.
    const RECT inner{box.left + margin_x, box.top + margin_y, box.right - margin_x, box.bottom - margin_y};
    TextRun run{};
    run.measuring_dc = nullptr;
    run.x = inner.left;
    run.y = inner.top;
    run.options = ETO_CLIPPED;
    run.clip = &inner;
    run.text = text;
    run.count = length;
    // Other targets get explicit advances so that the text keeps the measured width that the box
    // was built for. The screen, or a failed measurement, uses the font's own spacing.
    run.advances = target != kDrawScreen && measured ? advances : nullptr;
    run.colour = 0;
    run.alignment = TA_TOP | TA_LEFT;
    run.font_id = font_id;
    run.size_percent = 100;
    (void)Draw_TextRun(out, device, run, target);
    if (target == kDrawScreen) {
      // Regions are in device units; the box is in the DC's pixels from its viewport origin.
      POINT origin{};
      GetViewportOrgEx(out.dc(), &origin);
      // Taking the rounded shape out of the clip keeps later text painting from covering the
      // label, while the pixels outside its round corners can still be painted.
      HRGN round = CreateRoundRectRgn(box.left, box.top, box.right, box.bottom, corner, corner);
      if (round) {
        OffsetRgn(round, origin.x, origin.y);
        (void)ExtSelectClipRgn(out.dc(), round, RGN_DIFF);
        // The clip keeps its own copy of the region, so this one can be deleted at once.
        DeleteObject(round);
      }
    }
  }
  ReleaseFont(font_id, false);
}

}  // namespace

PageShadowSizes GetPageShadowSizes(int zoom, bool with_theme) {
  if (!with_theme) return {0, 0};
  // Sizes follow the zoom but never drop below one pixel: zoom 100 gives 6 and 8, zoom 50 gives 3
  // and 4, and zoom 10 gives 1 and 1.
  const int f = zoom * 6 >= 200 ? (zoom * 6) / 100 : 1;
  return {f, std::max(1, (zoom * 8) / 100)};
}

// Picks the string id by precedence: first page, then the even and odd pair, then the plain kind.
// It returns 0 when the part has none of them. same_as_previous receives the single bit the caller
// must test to see whether that kind continues the previous section's.
int GetBoundaryLabelId(uint32_t kind_bits, int32_t page_in_section, int32_t page_number, int part,
                       uint32_t* same_as_previous) {
  *same_as_previous = 0;
  const bool first = page_in_section == 1;
  if (part == 0) {
    // The comma expression stores the bit and returns the id after it.
    if (first && (kind_bits & kFirstHeaderBits)) return *same_as_previous = 0x20000, 181;
    if ((kind_bits & kHeaderBits) && (kind_bits & kEvenHeaderBits)) {
      *same_as_previous = 0x100000;
      // The low bit of the page number selects the string: page 4 gives 182 and page 3 gives 183.
      // This needs both the plain and the even kind; an even kind alone yields no label.
      return 182 + (page_number & 1);
    }
    if (kind_bits & kHeaderBits) return *same_as_previous = 0x10000, 180;
    return 0;
  }
  if (first && (kind_bits & kFirstFooterBits)) return *same_as_previous = 0x80000, 185;
  if ((kind_bits & kFooterBits) && (kind_bits & kEvenFooterBits)) {
    *same_as_previous = 0x200000;
    return 186 + (page_number & 1);
  }
  if (kind_bits & kFooterBits) return *same_as_previous = 0x40000, 184;
  return 0;
}

int GetBoundaryLabelText(const CEditorInstance* instance, const SectionGeometry& geometry, int part,
                         int section_count, WCHAR* text, int capacity, bool* show_same) {
  *show_same = false;
  // With no room, not even the terminator is written; otherwise text is a valid empty string on
  // the return for id 0.
  if (capacity <= 0) return 0;
  text[0] = 0;
  uint32_t same_bit = 0;
  const int id = GetBoundaryLabelId(geometry.header_footer_flags, geometry.page_in_section, geometry.page_number,
                                    part, &same_bit);
  if (id == 0) return 0;
  const int limit = std::min(capacity, kLabelCapacity + 1);
  int length = LoadInstanceString(instance, static_cast<UINT>(id), text, limit);
  // The section suffix and number appear only if there is more than one section to tell apart.
  if (section_count > 1) {
    length += LoadInstanceString(instance, 188, text + length, limit - length);
    WCHAR digits[12];
    int n = 0;
    // Digits are collected from the lowest up and copied out in reverse: section 12 is stored as
    // 2, 1 and written as 12. The n == 0 test makes a zero still produce one digit.
    for (uint32_t v = static_cast<uint32_t>(std::max(0, geometry.section_number)); n == 0 || v; v /= 10) {
      digits[n++] = static_cast<WCHAR>(u'0' + v % 10);
    }
    while (n > 0 && length < limit - 1) text[length++] = digits[--n];
    // The copy loop stops at limit - 1, so there is always a place for this terminator.
    text[length] = 0;
  }
  *show_same = (geometry.header_footer_flags & same_bit) != 0 && geometry.section_number > 1;
  return length;
}

// Resolves a stored view colour to the one to paint with. The index is used on view_colors before
// the switch, so it must be valid for that array even in the default case. Indexes 1 to 3 can
// return kNone, which callers must test for.
COLORREF GetPageViewColour(const CEditorInstance* instance, int index) {
  const uint32_t set = instance->view_colors[index];
  const CVisualTheme* theme = instance->visual_theme;
  switch (index) {
    case 0:
      // Without a theme the user's desk colour is not consulted, and the shades below are switched
      // off whatever was set.
      if (!theme) return kDeskWithoutThemeColour;
      return set == kAutomatic ? theme->desk_colour : set;
    case 1:
      if (!theme) return kNone;
      return set == kAutomatic ? theme->shade_colour : set;
    case 2:
      if (!theme) return kNone;
      return set == kAutomatic ? kBottomShadeColour : set;
    case 3: return set == kAutomatic ? kBoundaryLineColour : set;
    case 4:
      if (set == kAutomatic) return kBoundaryLabelFill;
      // A label with no fill of its own takes the control's background, so the text behind it does
      // not show through.
      return set == kNone ? ControlBackgroundColour(instance) : set;
    default: return set;
  }
}

void PaintHeaderFooterBoundary(CEditorInstance* instance, OutputContext out, const OutputDevice* device,
                               const RECT& area, const SectionGeometry& geometry, int part, int resolution,
                               uint32_t target) {
  const int dash = MulDiv(300, resolution * 100, kTwipsPerInchAtZoom);
  const int gap = MulDiv(100, resolution * 100, kTwipsPerInchAtZoom);
  // At least one pixel, so the line survives a small zoom.
  const int thickness = std::max(1, TwipsAt(30, resolution));
  // Both lines lie just outside the area on the text side: under a header area and above a footer
  // area.
  const int y = part == 0 ? area.bottom : area.top - thickness;
  const COLORREF line = GetPageViewColour(instance, 3);
  // The dash test also protects the loop, which would never advance if the resolution were so low
  // that dash and gap both came to 0.
  if (line != kNone && dash > 0) {
    // A background of none leaves the gaps as they are: the sentinel is no colour to fill with.
    const bool fill_gaps = instance->background_color != kNone;
    const COLORREF gap_colour = ControlBackgroundColour(instance);
    // The last dash is cut at the right edge. With an area of 0 to 100, a dash of 30 and a gap of
    // 10, dashes cover 0 to 30, 40 to 70 and 80 to 100, and only the two gaps between them are
    // filled.
    for (int x = area.left; x < area.right; x += dash + gap) {
      Draw_FillRect(out, device, line, RECT{x, y, std::min(x + dash, static_cast<int>(area.right)), y + thickness},
                    target);
      if (fill_gaps && x + dash < area.right) {
        Draw_FillRect(out, device, gap_colour,
                      RECT{x + dash, y, std::min(x + dash + gap, static_cast<int>(area.right)), y + thickness}, target);
      }
    }
    // The line lies in the text area, so it is taken out of the clip to keep text painted
    // afterwards from erasing it. The other targets are not clipped.
    if (target == kDrawScreen) ExcludeClipRect(out.dc(), area.left, y, area.right, y + thickness);
  }
  WCHAR text[kLabelCapacity + 24];
  bool show_same = false;
  const int length =
      GetBoundaryLabelText(instance, geometry, part, CountSections(instance), text, kLabelCapacity + 24, &show_same);
  // A page without a header or footer kind has no label, but its line has been drawn by now.
  if (length <= 0) return;
  PaintBoundaryLabel(instance, out, device, text, length, area, y, part, false, resolution, target);
  // The second label goes at the right end of the same line and depends on its own string being
  // loaded.
  if (show_same) {
    WCHAR same[kLabelCapacity + 1];
    const int n = LoadInstanceString(instance, 189, same, kLabelCapacity + 1);
    if (n > 0) PaintBoundaryLabel(instance, out, device, same, n, area, y, part, true, resolution, target);
  }
}

// The first page of a section and the pages after it have separate bits, and a set bit hides the
// frame.
bool PageFrameShown(const SectionGeometry& geometry) {
  if (geometry.page_in_section == 1) return (geometry.border_flags & 0x10) == 0;
  return (geometry.border_flags & 0x8) == 0;
}

// Draws a whole frame through the Draw_ calls for any target, with frame and widths already in
// device pixels. Unlike PaintPageFramePart it neither clips to an area nor greys the colours.
void PaintPageFrame(const SectionGeometry& geometry, OutputContext out, const OutputDevice* device,
                    const RECT& frame, const int32_t widths[4], uint32_t target) {
  auto colour = [&](int side) {
    const uint32_t c = geometry.border_colors[side];
    return c == kAutomatic ? GetSysColor(COLOR_WINDOWTEXT) : c;
  };
  const int32_t left = widths[0], top = widths[1], right = widths[2], bottom = widths[3];
  if (top) Draw_FillRect(out, device, colour(1), RECT{frame.left, frame.top, frame.right, frame.top + top}, target);
  if (left) {
    // The side bars run between the top and bottom lines. With a frame from 0 to 200 and both
    // widths 2, they cover 2 to 198, so no corner is painted twice.
    Draw_FillRect(out, device, colour(0), RECT{frame.left, frame.top + top, frame.left + left, frame.bottom - bottom},
                  target);
  }
  if (right) {
    Draw_FillRect(out, device, colour(2),
                  RECT{frame.right - right, frame.top + top, frame.right, frame.bottom - bottom}, target);
  }
  if (bottom) {
    Draw_FillRect(out, device, colour(3), RECT{frame.left, frame.bottom - bottom, frame.right, frame.bottom}, target);
  }
}

void PaintPageView(HWND window, CEditorInstance* instance, HDC dc, const RECT& paint) {
  if ((instance->style_options & kStyleNoDisplay) || !(instance->view_mode & kViewPage)) return;
  // Has to precede the page loop, which reads the theme's desk and shade colours through
  // GetPageViewColour.
  if (instance->visual_theme) instance->visual_theme->UpdatePageViewColors();
  int32_t line = 0;
  CTextBlock* block = FindBlockLineAtPoint(instance, POINT{0, instance->scroll_y}, &line, 1);
  if (!block || line < 1) return;
  // The line at the scroll position may be in the middle of a page. Going back to the page's first
  // line lets the loop treat whole pages from there.
  SeekFirstLineOfPage(&block, &line);
  MappingState saved{};
  SaveMapping(dc, &saved);
  // All rectangles below are computed in pixels with scrolling already taken off, so the DC must
  // map units one to one from a zero window origin.
  SetMapMode(dc, MM_TEXT);
  SetWindowOrgEx(dc, 0, 0, nullptr);
  const int dpi_x = GetEffectiveDpi(dc, instance, LOGPIXELSX);
  const int dpi_y = GetEffectiveDpi(dc, instance, LOGPIXELSY);
  const uint32_t options = instance->header_footer_options;
  // Means the topmost page being painted, not page 1 of the document.
  bool first = true;
  for (;;) {
    SectionGeometry geometry{};
    const int offset = block->lines[line - 1].first_char;
    const bool ok = GetSectionGeometry(instance, block, offset, 0,
                                       kGeometryHorizontal | kGeometryVertical | kGeometryColumnFromLine, line, 0,
                                       &geometry) == kOk;
    // The search moves copies, because the current page still has to be painted, and whether a
    // next one exists decides how far its desk reaches.
    CTextBlock* next_block = block;
    int32_t next_line = line;
    const bool has_next = SeekNextPage(&next_block, &next_line) != 0;
    if (ok) PaintPageSurround(instance, dc, paint, block, line, geometry, dpi_x, dpi_y, first, !has_next, options);
    if (!has_next) break;
    // Stops once the gap below this page passes the paint area. A page whose geometry failed is
    // not painted and cannot end the loop here, so the walk goes on to the next page.
    if (ok && ToPixelsY(geometry.page_bottom + kGapBelow, instance, dpi_y) > paint.bottom) break;
    block = next_block;
    line = next_line;
    first = false;
  }
  RestoreMapping(dc, saved);
  (void)window;
}

}  // namespace qd
