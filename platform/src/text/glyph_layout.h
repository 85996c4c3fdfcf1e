// Where the glyphs of one ExtTextOutW call go, in device pixels along the baseline from the
// start of the text (x grows to the right on the device, y 0 on the baseline).
//
// Plain text: one nominal glyph per character, each at the sum of the advances before it.
// Advances are the font's (per glyph, rounded) plus the character extra, or the caller's dx
// in logical units, summed in logical units and converted once per character so they never
// drift. Text with right-to-left or joining scripts is split into bidi runs (ICU), shaped
// (HarfBuzz) and laid out in visual order; a caller's dx then gives each cluster its width.
#pragma once

#include <cairo.h>

#include <vector>

#include "text/selected_font.h"

namespace qdwin::text {

struct GlyphLayout {
  std::vector<cairo_glyph_t> glyphs;  // x from the start of the text, y from the baseline
  double width = 0;                   // device pixels from the first glyph's origin to the end
  int logical_width = 0;              // the same in logical units (for TA_UPDATECP)
  bool simple = true;                 // one glyph per character, in logical order
};

struct LayoutRequest {
  const WCHAR* text;
  int count;
  const INT* dx;          // logical advances per character, or null
  bool dx_pairs;          // ETO_PDY: dx holds (dx, dy) pairs
  bool glyph_indices;     // ETO_GLYPH_INDEX: text holds glyph indices
  bool rtl_reading;       // paragraph direction right to left
};

GlyphLayout LayOutGlyphs(const SelectedFont& sel, const LayoutRequest& request);

// Whether text needs bidi reordering or shaping (Hebrew, Arabic and the like).
bool NeedsComplexLayout(const WCHAR* text, int count);

}  // namespace qdwin::text
