// A catalogue font realised at one pixel size: its metrics in device pixels and a cache of
// character advances, so measuring a line is a table look-up per character.
//
// Rule for widths (GDI's for a hinted font, without hinting): the advance of a character is
// the face's advance of its nominal glyph, in font units, scaled to the horizontal pixel size
// and rounded half away from zero, per glyph. Bitmap faces take the advance of their strike.
// A synthetic bold font (a bold weight asked of a face that has none) adds one pixel.
//
// What stays true: a SizedFont never changes after it is made, except for filling its caches,
// and lives as long as the process (the registry of sizes is a process table guarded by its
// own mutex), so pointers to it may be kept.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "text/font_catalogue.h"

namespace qdwin::text {

// Metrics in device pixels, as TEXTMETRICW wants them.
struct DeviceMetrics {
  int height = 0, ascent = 0, descent = 0;
  int internal_leading = 0, external_leading = 0;
  int average_width = 0, maximum_width = 0;
};

class SizedFont {
 public:
  // The font at (ppem_x, ppem_y); one object per distinct request for the life of the process.
  static const SizedFont& Get(const CatalogueFont& font, int ppem_x, int ppem_y, bool synthetic_bold);

  const CatalogueFont& Font() const { return font_; }
  const FontFile& File() const { return *font_.file; }
  int PpemX() const { return ppem_x_; }
  int PpemY() const { return ppem_y_; }
  bool SyntheticBold() const { return synthetic_bold_; }
  const DeviceMetrics& Metrics() const { return metrics_; }
  // For bitmap faces, the strike in use; -1 for scalable faces.
  int StrikeIndex() const { return strike_index_; }

  // Advance in pixels of a character (a code point), of its nominal glyph.
  int CharAdvance(uint32_t codepoint) const;
  // Advance in pixels of a glyph.
  int GlyphAdvance(uint32_t glyph) const;
  // Font units to pixels along x and y, rounded.
  int ScaleX(int64_t font_units) const;
  int ScaleY(int64_t font_units) const;

  SizedFont(const CatalogueFont& font, int ppem_x, int ppem_y, bool synthetic_bold);
  SizedFont(const SizedFont&) = delete;
  SizedFont& operator=(const SizedFont&) = delete;

 private:
  void ComputeScalableMetrics();
  void ComputeBitmapMetrics();
  int ComputeGlyphAdvance(uint32_t glyph) const;

  static constexpr uint32_t kDirectChars = 0x3000;  // Latin, Greek, Cyrillic, Hebrew, Arabic ...

  const CatalogueFont& font_;
  int ppem_x_, ppem_y_;
  bool synthetic_bold_;
  int strike_index_ = -1;
  int upem_shift_ = 0;  // log2 of the em when it is a power of two, else 0
  DeviceMetrics metrics_;
  // -1 until computed; a race computes the same value twice, which is harmless.
  std::unique_ptr<std::atomic<int32_t>[]> direct_advances_;
  mutable std::mutex other_lock_;
  mutable std::unordered_map<uint32_t, int> other_advances_;
};

// The pixel size a bitmap face snaps to for a requested em or cell height: the largest
// strike not above the request, else the smallest strike.
const BitmapStrike& SnapStrike(const FontFile& file, int requested_pixels, bool by_cell_height);

}  // namespace qdwin::text
