// One face of one font file, opened once for the life of the process: the FreeType face,
// the HarfBuzz face and font (scaled to font units, so advances come back unrounded), and
// the facts of the face's own tables that metrics are made of.
//
// What stays true: a FontFile is immutable after Open except through `Lock()`, which guards
// the FreeType face (FreeType faces are not thread-safe); the HarfBuzz objects are read-only
// and may be used from any thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace qdwin::text {

// One fixed size of a bitmap face, in pixels.
struct BitmapStrike {
  int ppem = 0;         // em height
  int cell_height = 0;  // baseline to baseline
  int index = 0;        // FreeType strike index
};

// Values read from the OS/2, hhea, head and post tables, in font units.
struct FaceTables {
  int units_per_em = 1000;
  int win_ascent = 0, win_descent = 0;
  int typo_ascender = 0, typo_descender = 0, typo_line_gap = 0;
  int hhea_ascender = 0, hhea_descender = 0, hhea_line_gap = 0;
  int advance_width_max = 0;
  int avg_char_width = 0;
  int weight_class = 400;
  int fs_type = 0;
  int fs_selection = 0;
  std::array<uint8_t, 10> panose{};
  uint32_t code_pages[2] = {0, 0};
  uint32_t unicode_ranges[4] = {0, 0, 0, 0};
  int first_char = 0x20, last_char = 0xFFFF;
  int cap_height = 0, x_height = 0;
  int subscript_x_size = 0, subscript_y_size = 0, subscript_x_offset = 0, subscript_y_offset = 0;
  int superscript_x_size = 0, superscript_y_size = 0, superscript_x_offset = 0, superscript_y_offset = 0;
  int strikeout_size = 0, strikeout_position = 0;
  int underline_position = 0, underline_thickness = 0;
  int italic_angle_tenths = 0;  // post.italicAngle in tenths of a degree
  int min_ppem = 0;
  int x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  bool fixed_pitch = false;
};

class FontFile {
 public:
  // Opens the face; null when FreeType cannot read it.
  static std::unique_ptr<FontFile> Open(FT_Library library, const std::string& path, int index);
  ~FontFile();
  FontFile(const FontFile&) = delete;
  FontFile& operator=(const FontFile&) = delete;

  const std::string& Path() const { return path_; }
  int Index() const { return index_; }
  const FaceTables& Tables() const { return tables_; }
  bool IsBitmap() const { return !strikes_.empty(); }
  const std::vector<BitmapStrike>& Strikes() const { return strikes_; }
  // Symbol faces map the codes 0x20..0xFF (and 0xF020..0xF0FF) through their own encoding.
  bool IsSymbol() const { return symbol_; }
  const std::string& StyleName() const { return style_name_; }
  // Windows character sets the face covers, in the order they are enumerated.
  const std::vector<uint8_t>& Charsets() const { return charsets_; }

  hb_face_t* HbFace() const { return hb_face_; }
  hb_font_t* HbFont() const { return hb_font_; }  // scaled to font units

  // The nominal glyph of a character (0 when the face has none), after the symbol mapping.
  uint32_t GlyphOf(uint32_t codepoint) const;
  // The code point to shape for a character: the symbol mapping applied.
  uint32_t ShapingCodepoint(uint32_t codepoint) const;
  // Advance in font units of a glyph of a scalable face.
  int FontUnitAdvance(uint32_t glyph) const { return hb_font_get_glyph_h_advance(hb_font_, glyph); }

  // The FreeType face, with its lock held by the caller.
  FT_Face LockedFace() const { return ft_face_; }
  std::mutex& Lock() const { return ft_lock_; }

 private:
  FontFile() = default;
  void ReadTables();
  void ReadStrikes();
  void ReadSymbolMap();
  void ReadCharsets();
  uint32_t LookUpGlyph(uint32_t codepoint) const;

  std::string path_;
  int index_ = 0;
  FT_Face ft_face_ = nullptr;
  mutable std::mutex ft_lock_;
  hb_blob_t* hb_blob_ = nullptr;
  hb_face_t* hb_face_ = nullptr;
  hb_font_t* hb_font_ = nullptr;
  FaceTables tables_;
  std::vector<BitmapStrike> strikes_;
  bool symbol_ = false;
  // Code (0x20..0xFF) to the Unicode code point whose glyph the symbol encoding names.
  std::array<uint32_t, 256> symbol_to_unicode_{};
  // Names this file in the process-wide cache of GlyphOf answers.
  uint32_t serial_ = 0;
  std::string style_name_;
  std::vector<uint8_t> charsets_;
};

}  // namespace qdwin::text
