// Laying out the glyphs of a text output call (see glyph_layout.h).
#include "text/glyph_layout.h"

#include <unicode/ubidi.h>

#include <algorithm>

#include <hb.h>

#include "text/text_run.h"

namespace qdwin::text {
namespace {

// Device offset of the logical position `logical` from the start (dx summed logically).
int DeviceOffset(const SelectedFont& sel, int64_t logical) { return sel.DeviceX(logical); }

// Keeps the position in both units, one leading the other. With dx the logical sum leads and
// device follows; without it the device sum leads and logical follows.
GlyphLayout LayOutSimple(const SelectedFont& sel, const LayoutRequest& r) {
  GlyphLayout layout;
  // At most one glyph a code unit: one allocation, not one per doubling.
  layout.glyphs.reserve(static_cast<size_t>(r.count));
  const SizedFont& sized = *sel.sized;
  // Converted once and added after each glyph, but only when the font's own advances are used; a
  // caller's dx replaces both.
  const int extra = sel.DeviceX(sel.dc->state.char_extra);
  // With pairs, unit 3 has its dx at index 6 and its dy at index 7.
  const int step = r.dx_pairs ? 2 : 1;
  int64_t logical = 0;
  int64_t device = 0;
  int64_t device_y = 0;
  int64_t logical_y = 0;
  for (int i = 0; i < r.count;) {
    // A surrogate pair is one glyph from two code units; a glyph index is always one unit.
    const int units = r.glyph_indices ? 1 : CodeUnitsAt(r.text, r.count, i);
    const uint32_t glyph = r.glyph_indices ? r.text[i] : sized.File().GlyphOf(CodepointAt(r.text, r.count, i));
    // Pushed before the advance is added, so the first glyph sits at 0.
    layout.glyphs.push_back(cairo_glyph_t{glyph, static_cast<double>(device), static_cast<double>(device_y)});
    if (r.dx != nullptr) {
      // A surrogate pair uses up the dx entries of both its units, which keeps later characters
      // aligned with theirs.
      for (int k = 0; k < units; ++k) {
        logical += r.dx[(i + k) * step];
        if (r.dx_pairs) logical_y += r.dx[(i + k) * step + 1];
      }
      // Converts the whole sum, not the step. If 5 pixels span 4 logical units, four steps of 1
      // end at pixel 5; rounding each step alone would end at 4.
      device = DeviceOffset(sel, logical);
      // Negated because dy counts upwards while cairo's y grows downwards.
      device_y = -static_cast<int64_t>(sel.scale.LogicalToDeviceY(logical_y));
    } else {
      device += (r.glyph_indices ? sized.GlyphAdvance(glyph) : sized.CharAdvance(CodepointAt(r.text, r.count, i))) + extra;
      logical = sel.LogicalX(device);
    }
    i += units;
  }
  layout.width = static_cast<double>(device);
  layout.logical_width = static_cast<int>(logical);
  return layout;
}

// One bidi run, shaped and appended in visual order at the layout's current end.
void LayOutRun(const SelectedFont& sel, const LayoutRequest& r, int start, int length, bool rtl, double& cursor,
               GlyphLayout& layout) {
  const SizedFont& sized = *sel.sized;
  const FontFile& file = sized.File();
  hb_buffer_t* buffer = hb_buffer_create();
  for (int i = start; i < start + length;) {
    // The run's end is the limit, so a pair is not read across it.
    const int units = CodeUnitsAt(r.text, start + length, i);
    // The cluster value is the index in the whole text, not in the run, because device_at uses it
    // to index dx.
    hb_buffer_add(buffer, file.ShapingCodepoint(CodepointAt(r.text, start + length, i)), static_cast<unsigned>(i));
    i += units;
  }
  // Characters added one by one leave the content type unset, and guessing the properties requires
  // Unicode content.
  hb_buffer_set_content_type(buffer, HB_BUFFER_CONTENT_TYPE_UNICODE);
  // Set before the guess, which fills in only what is unset, so ICU's direction stands.
  hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(file.HbFont(), buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, nullptr);
  // Logical character positions in device pixels when the caller gave advances.
  auto device_at = [&](int character) {
    // Sums from the start of the text, so differences between two results carry no accumulated
    // rounding. The dy of a pair is skipped.
    int64_t logical = 0;
    for (int k = 0; k < character; ++k) logical += r.dx[k * (r.dx_pairs ? 2 : 1)];
    return static_cast<double>(DeviceOffset(sel, logical));
  };
  for (unsigned g = 0; g < n;) {
    // A cluster: consecutive glyphs with one cluster value.
    unsigned end = g;
    while (end < n && info[end].cluster == info[g].cluster) ++end;
    const int first = static_cast<int>(info[g].cluster);
    // The cluster ends at the next higher cluster value, or at the run's end. The whole run is
    // searched because right-to-left clusters descend: with 7, 5, 3 in a run ending at 8, cluster
    // 5 covers characters 5 and 6, and cluster 7 ends at 8.
    int last = start + length;
    for (unsigned k = 0; k < n; ++k) {
      const int c = static_cast<int>(info[k].cluster);
      if (c > first && c < last) last = c;
    }
    // Glyphs inside a cluster follow their natural advances from x; cursor moves once for the
    // whole cluster.
    double x = cursor;
    double natural = 0;
    for (unsigned k = g; k < end; ++k) {
      layout.glyphs.push_back(cairo_glyph_t{info[k].codepoint, x + sized.ScaleX(pos[k].x_offset),
                                            -static_cast<double>(sized.ScaleY(pos[k].y_offset))});
      const double advance = sized.ScaleX(pos[k].x_advance);
      x += advance;
      natural += advance;
    }
    // A given dx decides where the next cluster starts, not how glyphs sit within this one.
    cursor += r.dx != nullptr ? std::abs(device_at(last) - device_at(first)) : natural;
    g = end;
  }
  // info and pos point into the buffer, so it is released only after the last glyph is copied.
  hb_buffer_destroy(buffer);
}

GlyphLayout LayOutComplex(const SelectedFont& sel, const LayoutRequest& r) {
  GlyphLayout layout;
  layout.simple = false;
  UErrorCode status = U_ZERO_ERROR;
  UBiDi* bidi = ubidi_openSized(r.count, 0, &status);
  if (U_SUCCESS(status)) {
    ubidi_setPara(bidi, reinterpret_cast<const UChar*>(r.text), r.count, r.rtl_reading ? 1 : 0, nullptr, &status);
  }
  // Without bidi data the text is still laid out, in logical order with nominal glyphs, and the
  // result is marked simple.
  if (U_FAILURE(status)) {
    if (bidi) ubidi_close(bidi);
    return LayOutSimple(sel, r);
  }
  double cursor = 0;
  const int runs = ubidi_countRuns(bidi, &status);
  // Visual runs come left to right, so one cursor carried through LayOutRun places them all.
  for (int run = 0; run < runs && U_SUCCESS(status); ++run) {
    int32_t start = 0, length = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(bidi, run, &start, &length);
    LayOutRun(sel, r, start, length, direction == UBIDI_RTL, cursor, layout);
  }
  ubidi_close(bidi);
  layout.width = cursor;
  // Adds up the caller's own units, avoiding the rounding of a trip through pixels.
  if (r.dx != nullptr) {
    int64_t logical = 0;
    for (int k = 0; k < r.count; ++k) logical += r.dx[k * (r.dx_pairs ? 2 : 1)];
    layout.logical_width = static_cast<int>(logical);
  } else {
    layout.logical_width = sel.LogicalX(static_cast<int64_t>(cursor));
  }
  return layout;
}

}  // namespace

// Tests single code units: the right-to-left blocks, their presentation forms, the right-to-left
// mark and the embedding and override controls. One hit sends the whole text to the complex path.
bool NeedsComplexLayout(const WCHAR* text, int count) {
  for (int i = 0; i < count; ++i) {
    const WCHAR c = text[i];
    if ((c >= 0x0590 && c < 0x0900) || (c >= 0xFB1D && c < 0xFE00) || (c >= 0xFE70 && c < 0xFF00) ||
        c == 0x200F || (c >= 0x202A && c <= 0x202E)) {
      return true;
    }
  }
  return false;
}

GlyphLayout LayOutGlyphs(const SelectedFont& sel, const LayoutRequest& request) {
  // Glyph indices are no longer characters, so they cannot be reordered or shaped.
  if (!request.glyph_indices && request.count > 0 && NeedsComplexLayout(request.text, request.count)) {
    return LayOutComplex(sel, request);
  }
  return LayOutSimple(sel, request);
}

}  // namespace qdwin::text
