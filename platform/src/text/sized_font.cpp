// Realising a catalogue font at a pixel size (see sized_font.h).
#include "text/sized_font.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "text/rounding.h"

namespace qdwin::text {
namespace {

using SizeKey = std::tuple<const CatalogueFont*, int, int, bool>;

// The process table of realised sizes. Guarded by its mutex; entries are never removed.
struct SizeRegistry {
  std::mutex lock;
  // Each size is held by pointer and never erased, so references returned by SizedFont::Get stay
  // valid as the map grows.
  std::map<SizeKey, std::unique_ptr<SizedFont>> sizes;
};

SizeRegistry& Registry() {
  static SizeRegistry registry;
  return registry;
}

// FreeType's 26.6 values count 64ths of a pixel, so 32 is half a pixel. Negatives are rounded by
// magnitude: 96 (1.5 pixels) gives 2 and -96 gives -2, where adding 32 and shifting directly would
// give -1.
int Round26Dot6(FT_Pos value) { return static_cast<int>(value >= 0 ? (value + 32) >> 6 : -((-value + 32) >> 6)); }

}  // namespace

// Picks the largest strike not above the request, else the smallest there is. With strikes of 12,
// 16 and 20, a request for 18 gets 16 and one for 10 gets 12. The file must have at least one
// strike, and the result refers into its list.
const BitmapStrike& SnapStrike(const FontFile& file, int requested_pixels, bool by_cell_height) {
  const auto& strikes = file.Strikes();
  const BitmapStrike* best = nullptr;
  const BitmapStrike* smallest = &strikes.front();
  for (const BitmapStrike& strike : strikes) {
    const int size = by_cell_height ? strike.cell_height : strike.ppem;
    if (size < (by_cell_height ? smallest->cell_height : smallest->ppem)) smallest = &strike;
    if (size <= requested_pixels &&
        (best == nullptr || size > (by_cell_height ? best->cell_height : best->ppem))) {
      best = &strike;
    }
  }
  return best != nullptr ? *best : *smallest;
}

const SizedFont& SizedFont::Get(const CatalogueFont& font, int ppem_x, int ppem_y, bool synthetic_bold) {
  SizeRegistry& registry = Registry();
  // Held through construction, so two threads asking for one size share a single object. Building
  // a bitmap size takes the file's lock inside this one; code holding a file's lock must therefore
  // not call Get.
  std::lock_guard<std::mutex> guard(registry.lock);
  auto& slot = registry.sizes[SizeKey(&font, ppem_x, ppem_y, synthetic_bold)];
  if (!slot) slot = std::make_unique<SizedFont>(font, ppem_x, ppem_y, synthetic_bold);
  return *slot;
}

SizedFont::SizedFont(const CatalogueFont& font, int ppem_x, int ppem_y, bool synthetic_bold)
    : font_(font), ppem_x_(std::max(1, ppem_x)), ppem_y_(std::max(1, ppem_y)), synthetic_bold_(synthetic_bold) {
  const int upem = font.file->Tables().units_per_em;
  // Only a power of two passes this test: 2048 gets shift 11, while 1000 is left to the division
  // in ScaleX.
  if (upem > 0 && (upem & (upem - 1)) == 0) {
    while ((1 << upem_shift_) < upem) ++upem_shift_;
  }
  direct_advances_ = std::make_unique<std::atomic<int32_t>[]>(kDirectChars);
  // -1 marks an advance not yet computed. The table must be ready before the metrics are, because
  // ComputeScalableMetrics may call CharAdvance.
  for (uint32_t i = 0; i < kDirectChars; ++i) direct_advances_[i].store(-1, std::memory_order_relaxed);
  if (font.file->IsBitmap()) {
    ComputeBitmapMetrics();
  } else {
    ComputeScalableMetrics();
  }
}

int SizedFont::ScaleX(int64_t font_units) const {
  if (upem_shift_ > 0) {
    // The common power-of-two em: the same rounding as ScaleRounded, without a division.
    const int64_t product = font_units * ppem_x_ * 2;
    // Numerator and denominator are both doubled, so half the denominator is exactly one em. For
    // 1229 units at 16 pixels and an em of 2048: 39328 + 2048 = 41376, shifted by 12, gives 10
    // (9.6 rounded).
    const int64_t half = int64_t{1} << upem_shift_;
    return static_cast<int>(product >= 0 ? (product + half) >> (upem_shift_ + 1) : -((-product + half) >> (upem_shift_ + 1)));
  }
  return ScaleRoundedInt(font_units, ppem_x_, File().Tables().units_per_em);
}

int SizedFont::ScaleY(int64_t font_units) const {
  return ScaleRoundedInt(font_units, ppem_y_, File().Tables().units_per_em);
}

void SizedFont::ComputeScalableMetrics() {
  const FaceTables& t = File().Tables();
  DeviceMetrics& m = metrics_;
  m.ascent = ScaleY(t.win_ascent);
  m.descent = ScaleY(t.win_descent);
  // The height is the sum of the rounded parts, not a rounding of the sum, so ascent and descent
  // always add up to it.
  m.height = m.ascent + m.descent;
  m.internal_leading = std::max(0, m.height - ppem_y_);
  // Windows' external leading: what the hhea line gap adds beyond the win metrics.
  const int gap = t.hhea_line_gap - ((t.win_ascent + t.win_descent) - (t.hhea_ascender - t.hhea_descender));
  m.external_leading = std::max(0, ScaleY(gap));
  m.average_width = t.avg_char_width > 0 ? ScaleX(t.avg_char_width) : CharAdvance('x');
  m.maximum_width = ScaleX(t.advance_width_max);
  if (synthetic_bold_) {
    m.average_width += 1;
    m.maximum_width += 1;
  }
}

void SizedFont::ComputeBitmapMetrics() {
  // Strikes are not scaled: the requested size is replaced by the strike's own on both axes.
  // Setting strike_index_ also sends the advance methods down the bitmap path.
  const BitmapStrike& strike = SnapStrike(File(), ppem_y_, false);
  strike_index_ = strike.index;
  ppem_y_ = strike.ppem;
  ppem_x_ = strike.ppem;
  // The selected size and the loaded glyph are state of the shared face, so the lock has to span
  // everything from selection to the last read.
  std::lock_guard<std::mutex> guard(File().Lock());
  FT_Face face = File().LockedFace();
  DeviceMetrics& m = metrics_;
  if (FT_Select_Size(face, strike_index_) == 0) {
    m.ascent = Round26Dot6(face->size->metrics.ascender);
    // FreeType's descender is negative below the baseline, while DeviceMetrics keeps it positive.
    m.descent = -Round26Dot6(face->size->metrics.descender);
    m.maximum_width = Round26Dot6(face->size->metrics.max_advance);
  }
  if (m.ascent + m.descent <= 0) {
    // Without usable face metrics the cell is split four to one: a height of 16 gives ascent 12
    // and descent 4. Subtracting keeps the sum exact.
    m.ascent = strike.cell_height * 4 / 5;
    m.descent = strike.cell_height - m.ascent;
  }
  m.height = m.ascent + m.descent;
  m.internal_leading = std::max(0, m.height - strike.ppem);
  const FT_UInt x_glyph = FT_Get_Char_Index(face, 'x');
  if (x_glyph != 0 && FT_Load_Glyph(face, x_glyph, FT_LOAD_DEFAULT) == 0) {
    m.average_width = Round26Dot6(face->glyph->advance.x);
  }
  if (m.maximum_width < m.average_width) m.maximum_width = m.average_width;
  if (synthetic_bold_) {
    m.average_width += 1;
    m.maximum_width += 1;
  }
}

int SizedFont::ComputeGlyphAdvance(uint32_t glyph) const {
  int advance = 0;
  if (strike_index_ >= 0) {
    std::lock_guard<std::mutex> guard(File().Lock());
    FT_Face face = File().LockedFace();
    // The strike is selected on every call, as another size of the same file may have changed the
    // face's selection since.
    if (FT_Select_Size(face, strike_index_) == 0 && FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) == 0) {
      advance = Round26Dot6(face->glyph->advance.x);
    }
  } else {
    advance = ScaleX(File().FontUnitAdvance(glyph));
  }
  return advance + (synthetic_bold_ ? 1 : 0);
}

int SizedFont::GlyphAdvance(uint32_t glyph) const {
  if (strike_index_ < 0) return ComputeGlyphAdvance(glyph);
  {
    std::lock_guard<std::mutex> guard(other_lock_);
    // Glyph numbers share this map with CharAdvance's codepoints. The top bit, beyond any Unicode
    // codepoint, keeps them apart: glyph 0x1234 is stored as 0x80001234.
    auto found = other_advances_.find(glyph | 0x80000000u);
    if (found != other_advances_.end()) return found->second;
  }
  // Computed with other_lock_ released, so it is not held while waiting for the file's lock. Two
  // threads may both do the work; emplace keeps the first result.
  const int advance = ComputeGlyphAdvance(glyph);
  std::lock_guard<std::mutex> guard(other_lock_);
  other_advances_.emplace(glyph | 0x80000000u, advance);
  return advance;
}

int SizedFont::CharAdvance(uint32_t codepoint) const {
  if (codepoint < kDirectChars) {
    // Relaxed order is enough: the number stands alone, and no other data is published through it.
    const int32_t cached = direct_advances_[codepoint].load(std::memory_order_relaxed);
    if (cached >= 0) return cached;
    const int advance = GlyphAdvance(File().GlyphOf(codepoint));
    direct_advances_[codepoint].store(advance, std::memory_order_relaxed);
    return advance;
  }
  {
    std::lock_guard<std::mutex> guard(other_lock_);
    auto found = other_advances_.find(codepoint);
    if (found != other_advances_.end()) return found->second;
  }
  // other_lock_ must be free here, since GlyphAdvance takes it for bitmap sizes and the mutex is
  // not recursive.
  const int advance = GlyphAdvance(File().GlyphOf(codepoint));
  std::lock_guard<std::mutex> guard(other_lock_);
  other_advances_.emplace(codepoint, advance);
  return advance;
}

}  // namespace qdwin::text
