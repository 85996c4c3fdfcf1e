// ExtTextOutW and TextOutW: the opaque rectangle or background, the glyphs and the
// underline and strike-out bars, drawn with cairo at the positions of glyph_layout.h.
// Antialiasing is grey, without hinting, and glyph origins sit on whole device pixels, so the
// same call gives the same pixels on any DC and when played back from a metafile.
#include <cairo.h>

#include <cmath>
#include <string>

#include "gdi/metafile_recorder.h"
#include "gdi/text_output_log.h"
#include "qdwin/gdi.h"
#include "text/c_boundary.h"
#include "text/cairo_faces.h"
#include "text/font_catalogue.h"
#include "text/glyph_layout.h"
#include "text/text_run.h"

using namespace qdwin::text;
using qdwin::gdi::DeviceContext;

namespace {

// Takes device coordinates, so it must run while the context still has no translation or rotation
// of its own. Right and bottom are exclusive. The colour stays set as the source afterwards, so
// later drawing has to choose its own.
void FillDeviceRect(cairo_t* cr, const RECT& r, COLORREF color) {
  qdwin::gdi::SetSourceColor(cr, color);
  cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
  cairo_fill(cr);
}

void SetFont(cairo_t* cr, const SizedFont& sized, const FontObject& object) {
  cairo_set_font_face(cr, CairoFaceFor(sized.File(), object.synthetic_bold, object.synthetic_italic));
  cairo_matrix_t matrix;
  // The horizontal and vertical sizes are scaled separately, so a font asked for with its own
  // width comes out stretched or narrowed.
  cairo_matrix_init_scale(&matrix, sized.PpemX(), sized.PpemY());
  cairo_set_font_matrix(cr, &matrix);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, options);
  // cairo_set_font_options keeps a copy, so the options made here are released at once.
  cairo_font_options_destroy(options);
}

// The character at i (a surrogate pair or one code unit) as UTF-8, an unpaired surrogate as
// U+FFFD: the bytes Utf16ToUtf8 makes of it, without a string per character.
void AppendUtf8(std::string* out, const WCHAR* text, int count, int i) {
  uint32_t c = CodepointAt(text, count, i);
  // CodepointAt hands back an unpaired surrogate as it is, and UTF-8 has no valid form for one.
  if (c >= 0xD800 && c <= 0xDFFF) c = 0xFFFD;
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    // For example U+20AC gives E2 82 AC: the top 4 bits, then two groups of 6.
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The glyphs, with their text where the surface keeps text (PDF), so it can be read back.
void ShowGlyphs(cairo_t* cr, const GlyphLayout& layout, const WCHAR* text, int count, bool glyph_indices) {
  if (layout.glyphs.empty()) return;
  cairo_surface_t* target = cairo_get_target(cr);
  // The clusters below pair one character with one glyph. That holds only for a simple layout, and
  // with glyph indices the input is not characters at all, so these cases draw the bare glyphs.
  if (!layout.simple || glyph_indices || !cairo_surface_has_show_text_glyphs(target)) {
    cairo_show_glyphs(cr, layout.glyphs.data(), static_cast<int>(layout.glyphs.size()));
    return;
  }
  std::string utf8;
  utf8.reserve(static_cast<size_t>(count) + 8);
  std::vector<cairo_text_cluster_t> clusters;
  clusters.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count;) {
    const int units = CodeUnitsAt(text, count, i);
    const size_t before = utf8.size();
    AppendUtf8(&utf8, text, count, i);
    // cairo requires the clusters to add up to exactly the bytes and glyphs passed with them. "aé"
    // gives {1,1} and {2,1}: 3 bytes and 2 glyphs.
    clusters.push_back(cairo_text_cluster_t{static_cast<int>(utf8.size() - before), 1});
    i += units;
  }
  cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), layout.glyphs.data(),
                         static_cast<int>(layout.glyphs.size()), clusters.data(), static_cast<int>(clusters.size()),
                         static_cast<cairo_text_cluster_flags_t>(0));
}

// Expects the origin at the start of the baseline and the text colour as source, both left in
// place by Output, so the bars turn with rotated text.
void DrawBars(cairo_t* cr, const SizedFont& sized, const LOGFONTW& lf, double width) {
  const FaceTables& t = sized.File().Tables();
  auto bar = [&](int position, int thickness) {
    // At least one pixel, or the bar would vanish at small sizes.
    const int height = std::max(1, sized.ScaleY(thickness));
    // Font positions grow upwards from the baseline and cairo's y grows downwards, hence the
    // minus. A position of -2 pixels with a height of 3 gives top = 2 - 1 = 1, so the bar covers
    // rows 1 to 3.
    const int top = -sized.ScaleY(position) - height / 2;
    cairo_rectangle(cr, 0, top, std::round(width), height);
    cairo_fill(cr);
  };
  if (lf.lfUnderline) bar(t.underline_position, t.underline_thickness);
  if (lf.lfStrikeOut) bar(t.strikeout_position, t.strikeout_size);
}

// The arguments of one ExtTextOutW call. The pointers are borrowed from the caller and used only
// during the call; x, y and rect are in logical units.
struct OutputCall {
  int x, y;
  UINT options;
  const RECT* rect;
  const WCHAR* text;
  int count;
  const INT* dx;
};

BOOL Output(HDC hdc, const OutputCall& call) {
  SelectedFont sel;
  if (!GetSelectedFont(hdc, &sel)) return FALSE;
  DeviceContext& dc = *sel.dc;
  qdwin::gdi::LogTextOutput(dc.window);
  // Recorded with the caller's own logical arguments, before the current position moves. Drawing
  // on the DC then goes on as usual.
  if (dc.recorder != nullptr) {
    qdwin::gdi::RecordExtTextOutW(dc, call.x, call.y, call.options, call.rect, call.text,
                                  static_cast<UINT>(call.count), call.dx);
  }
  const UINT align = dc.state.text_align;
  const bool update_cp = (align & TA_UPDATECP) != 0;
  // With TA_UPDATECP the x and y of the call are ignored and the text starts at the current
  // position.
  const POINT reference_logical = update_cp ? dc.state.current_position : POINT{call.x, call.y};
  const POINT reference = dc.ToDevice(reference_logical);
  const LayoutRequest request{call.text, call.count, call.dx, (call.options & ETO_PDY) != 0,
                              (call.options & ETO_GLYPH_INDEX) != 0,
                              (call.options & ETO_RTLREADING) != 0 || (align & TA_RTLREADING) != 0};
  const GlyphLayout layout = LayOutGlyphs(sel, request);
  const SizedFont& sized = *sel.sized;
  const DeviceMetrics& m = sized.Metrics();

  cairo_t* cr = qdwin::gdi::BeginCairo(dc);
  cairo_save(cr);
  RECT device_rect{0, 0, 0, 0};
  if (call.rect != nullptr) device_rect = dc.ToDeviceRect(*call.rect);
  // Drawn before the translation below, since the rectangle is in device coordinates. It depends
  // on ETO_OPAQUE alone, not on the background mode.
  if (call.rect != nullptr && (call.options & ETO_OPAQUE)) FillDeviceRect(cr, device_rect, dc.state.bk_color);
  if (call.rect != nullptr && (call.options & ETO_CLIPPED)) {
    cairo_rectangle(cr, device_rect.left, device_rect.top, device_rect.right - device_rect.left,
                    device_rect.bottom - device_rect.top);
    // Stays in force for the background, glyphs and bars until cairo_restore.
    cairo_clip(cr);
  }
  // Local space: origin at the reference point, x along the (possibly rotated) baseline.
  cairo_translate(cr, reference.x, reference.y);
  const LONG escapement = sel.object->logfont.lfEscapement;
  // Escapement is in tenths of a degree, counter-clockwise, while a positive cairo angle turns
  // clockwise on a y-down surface. So 900 becomes -π/2 and the text runs upwards.
  if (escapement != 0) cairo_rotate(cr, -escapement * M_PI / 1800.0);
  double start_x = 0;
  // TA_CENTER contains the TA_RIGHT bit, so it is compared as a whole and tested first. The floor
  // keeps the start on a whole pixel: a width of 15 starts at -7.
  if ((align & TA_CENTER) == TA_CENTER) {
    start_x = -std::floor(layout.width / 2);
  } else if (align & TA_RIGHT) {
    start_x = -layout.width;
  }
  double baseline = 0;
  // TA_BASELINE likewise contains the TA_BOTTOM bit and has to be tested first.
  if ((align & TA_BASELINE) == TA_BASELINE) {
    baseline = 0;
  } else if (align & TA_BOTTOM) {
    baseline = -m.descent;
  } else {
    baseline = m.ascent;
  }
  cairo_translate(cr, start_x, baseline);
  if (dc.state.bk_mode == OPAQUE && call.count > 0) {
    qdwin::gdi::SetSourceColor(cr, dc.state.bk_color);
    // Spans from the ascent above the baseline over the full height, in local space, so it rotates
    // with the text. It must precede the glyphs or it would cover them.
    cairo_rectangle(cr, 0, -m.ascent, std::round(layout.width), m.height);
    cairo_fill(cr);
  }
  qdwin::gdi::SetSourceColor(cr, dc.state.text_color);
  SetFont(cr, sized, *sel.object);
  ShowGlyphs(cr, layout, call.text, call.count, request.glyph_indices);
  DrawBars(cr, sized, sel.object->logfont, layout.width);
  cairo_restore(cr);
  qdwin::gdi::EndCairo(dc);

  if (update_cp) {
    int moved = layout.logical_width;
    // Centred text leaves the position alone and right-aligned text moves it left by the width.
    // The sum is in logical units, from the logical starting point, so no device rounding of that
    // point creeps in.
    if ((align & TA_CENTER) == TA_CENTER) moved = 0;
    else if (align & TA_RIGHT) moved = -moved;
    dc.state.current_position.x = reference_logical.x + moved;
  }
  return TRUE;
}

}  // namespace

QDWIN_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                           const INT* dx) {
  // The upper bound makes the cast to int below lossless. A null text with count 0 passes, which
  // allows a call that only fills its rectangle.
  if (count > 0x7FFFFFFF || (text == nullptr && count > 0)) return FALSE;
  return Guarded<BOOL>(FALSE, [&] { return Output(dc, {x, y, options, rect, text, static_cast<int>(count), dx}); });
}

QDWIN_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
  // Refused here because the cast would turn a negative count into a huge unsigned one.
  if (count < 0) return FALSE;
  return ExtTextOutW(dc, x, y, 0, nullptr, text, static_cast<UINT>(count), nullptr);
}
