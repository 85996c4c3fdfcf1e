// Opening a face and reading the facts of its tables (see font_file.h).
#include "text/font_file.h"

#include <array>
#include <atomic>
#include <unordered_map>

#include FT_TRUETYPE_TABLES_H

namespace qdwin::text {
namespace {

// GlyphOf answers, direct-mapped by file and code point: text asks for the same few
// characters of the same few faces over and over. Each entry holds its whole key beside the
// glyph, so a relaxed atomic read either finds its own answer or misses; the table lives in
// static storage, not on the heap.
constexpr size_t kGlyphCacheSize = 4096;
// Marks a filled entry, so a zeroed slot matches no key. Below it lie the serial in bits 38 to 61,
// the code point in bits 17 to 37 and the glyph in bits 0 to 16.
constexpr uint64_t kCachedEntry = uint64_t{1} << 63;
std::array<std::atomic<uint64_t>, kGlyphCacheSize> glyph_cache;
// Each Open takes a new serial, so entries left behind by a closed file do not answer for a later
// one, as they could if the key were an address.
std::atomic<uint32_t> next_serial{1};

uint64_t CacheKey(uint32_t serial, uint32_t codepoint) {
  return kCachedEntry | (uint64_t{serial & 0xFFFFFF} << 38) | (uint64_t{codepoint & 0x1FFFFF} << 17);
}

size_t CacheSlot(uint32_t serial, uint32_t codepoint) {
  // The product wraps at 32 bits and the shift keeps its top 12, enough for 4096 slots. Serial 1
  // gives 0x9E3, so 'A' (0x41) lands in slot 0x9A2. The XOR keeps neighbouring characters of one
  // face in different slots.
  return (codepoint ^ (serial * 0x9E3779B1u >> 20)) & (kGlyphCacheSize - 1);
}

// OS/2 code page bits and the Windows character sets they stand for, in enumeration order.
struct CodePageCharset {
  int bit;
  uint8_t charset;
};
constexpr CodePageCharset kCodePageCharsets[] = {
    {0, 0},     // 1252 Latin 1: ANSI_CHARSET
    {1, 238},   // 1250 Latin 2: EASTEUROPE_CHARSET
    {2, 204},   // 1251 Cyrillic: RUSSIAN_CHARSET
    {3, 161},   // 1253 Greek
    {4, 162},   // 1254 Turkish
    {5, 177},   // 1255 Hebrew
    {6, 178},   // 1256 Arabic
    {7, 186},   // 1257 Baltic
    {8, 163},   // 1258 Vietnamese
    {16, 222},  // 874 Thai
    {17, 128},  // 932 Shift-JIS
    {18, 134},  // 936 GB 2312
    {19, 129},  // 949 Hangul
    {20, 136},  // 950 Big5
};

}  // namespace

std::unique_ptr<FontFile> FontFile::Open(FT_Library library, const std::string& path, int index) {
  std::unique_ptr<FontFile> file(new FontFile());
  file->path_ = path;
  file->index_ = index;
  file->serial_ = next_serial.fetch_add(1, std::memory_order_relaxed);
  if (FT_New_Face(library, path.c_str(), index, &file->ft_face_) != 0) {
    // The destructor runs on the half-built object when this returns, and a null handle keeps it
    // from closing a face that was never opened.
    file->ft_face_ = nullptr;
    return nullptr;
  }
  // HarfBuzz reads the file through its own objects, so glyph lookups do not touch the FreeType
  // face. On failure it returns empty objects rather than null, and lookups then find no glyph.
  file->hb_blob_ = hb_blob_create_from_file(path.c_str());
  file->hb_face_ = hb_face_create(file->hb_blob_, static_cast<unsigned>(index));
  file->hb_font_ = hb_font_create(file->hb_face_);
  file->style_name_ = file->ft_face_->style_name ? file->ft_face_->style_name : "Regular";
  // The order matters: ReadSymbolMap tests the code pages that ReadTables stores, and ReadCharsets
  // needs symbol_ and may call GlyphOf, which uses hb_font_ and the symbol map.
  file->ReadTables();
  file->ReadStrikes();
  file->ReadSymbolMap();
  file->ReadCharsets();
  return file;
}

FontFile::~FontFile() {
  if (hb_font_) hb_font_destroy(hb_font_);
  if (hb_face_) hb_face_destroy(hb_face_);
  if (hb_blob_) hb_blob_destroy(hb_blob_);
  if (ft_face_) FT_Done_Face(ft_face_);
}

void FontFile::ReadTables() {
  FaceTables& t = tables_;
  FT_Face face = ft_face_;
  // Faces that are not scalable have no em size in FreeType; 1000 keeps the value above zero.
  t.units_per_em = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  t.x_min = static_cast<int>(face->bbox.xMin);
  t.y_min = static_cast<int>(face->bbox.yMin);
  t.x_max = static_cast<int>(face->bbox.xMax);
  t.y_max = static_cast<int>(face->bbox.yMax);
  t.hhea_ascender = face->ascender;
  t.hhea_descender = face->descender;
  // height is the distance between baselines and descender is negative: 1200 with 900 and -200
  // leaves a gap of 100. These general values stand unless the sfnt tables below replace them.
  t.hhea_line_gap = face->height - (face->ascender - face->descender);
  t.advance_width_max = face->max_advance_width;
  t.fixed_pitch = FT_IS_FIXED_WIDTH(face);
  t.underline_position = face->underline_position;
  t.underline_thickness = face->underline_thickness;
  if (auto* head = static_cast<TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD))) {
    t.min_ppem = head->Lowest_Rec_PPEM;
  }
  if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
    t.hhea_ascender = hhea->Ascender;
    t.hhea_descender = hhea->Descender;
    t.hhea_line_gap = hhea->Line_Gap;
    t.advance_width_max = hhea->advance_Width_Max;
  }
  if (auto* post = static_cast<TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
    // 16.16 degrees to tenths, rounded.
    const int64_t angle = post->italicAngle;
    // Half a unit is added with the sign of the angle because division truncates toward zero:
    // -12.34 degrees becomes -123.
    t.italic_angle_tenths = static_cast<int>((angle * 10 + (angle >= 0 ? 0x8000 : -0x8000)) / 0x10000);
  }
  auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  // FreeType sets version 0xFFFF when the face has no OS/2 table. The fallbacks come from the
  // values above; win_descent counts downward as positive, hence the changed sign.
  if (os2 == nullptr || os2->version == 0xFFFF) {
    t.win_ascent = t.hhea_ascender;
    t.win_descent = -t.hhea_descender;
    t.avg_char_width = t.advance_width_max / 2;
    t.strikeout_size = t.underline_thickness;
    t.strikeout_position = t.units_per_em * 3 / 10;
    return;
  }
  t.win_ascent = os2->usWinAscent;
  t.win_descent = os2->usWinDescent;
  t.typo_ascender = os2->sTypoAscender;
  t.typo_descender = os2->sTypoDescender;
  t.typo_line_gap = os2->sTypoLineGap;
  t.avg_char_width = os2->xAvgCharWidth;
  t.weight_class = os2->usWeightClass;
  t.fs_type = os2->fsType;
  t.fs_selection = os2->fsSelection;
  for (int i = 0; i < 10; ++i) t.panose[i] = os2->panose[i];
  t.code_pages[0] = static_cast<uint32_t>(os2->ulCodePageRange1);
  t.code_pages[1] = static_cast<uint32_t>(os2->ulCodePageRange2);
  t.unicode_ranges[0] = static_cast<uint32_t>(os2->ulUnicodeRange1);
  t.unicode_ranges[1] = static_cast<uint32_t>(os2->ulUnicodeRange2);
  t.unicode_ranges[2] = static_cast<uint32_t>(os2->ulUnicodeRange3);
  t.unicode_ranges[3] = static_cast<uint32_t>(os2->ulUnicodeRange4);
  t.first_char = os2->usFirstCharIndex;
  t.last_char = os2->usLastCharIndex;
  t.subscript_x_size = os2->ySubscriptXSize;
  t.subscript_y_size = os2->ySubscriptYSize;
  t.subscript_x_offset = os2->ySubscriptXOffset;
  t.subscript_y_offset = os2->ySubscriptYOffset;
  t.superscript_x_size = os2->ySuperscriptXSize;
  t.superscript_y_size = os2->ySuperscriptYSize;
  t.superscript_x_offset = os2->ySuperscriptXOffset;
  t.superscript_y_offset = os2->ySuperscriptYOffset;
  t.strikeout_size = os2->yStrikeoutSize;
  t.strikeout_position = os2->yStrikeoutPosition;
  // The table has these two fields from version 2 on.
  if (os2->version >= 2) {
    t.cap_height = os2->sCapHeight;
    t.x_height = os2->sxHeight;
  }
  // Some faces leave both fields zero, which would give a cell of no height.
  if (t.win_ascent + t.win_descent == 0) {
    t.win_ascent = t.hhea_ascender;
    t.win_descent = -t.hhea_descender;
  }
}

void FontFile::ReadStrikes() {
  // Scalable faces list no strikes, even when they carry embedded bitmaps.
  if (FT_IS_SCALABLE(ft_face_)) return;
  for (int i = 0; i < ft_face_->num_fixed_sizes; ++i) {
    const FT_Bitmap_Size& size = ft_face_->available_sizes[i];
    // y_ppem is in 26.6 fixed point, so adding 32 rounds to the nearest pixel: 800 (12.5) becomes
    // 13. The index i refers back to available_sizes.
    strikes_.push_back({static_cast<int>((size.y_ppem + 32) >> 6), size.height, i});
  }
}

// Marks the face as a symbol face if it has a custom or Microsoft symbol charmap or sets code page
// bit 31. When it has a Unicode charmap too, the two are joined through their glyphs, so that
// ShapingCodepoint can turn a symbol code into the Unicode character with the same glyph.
void FontFile::ReadSymbolMap() {
  FT_CharMap unicode_map = nullptr;
  FT_CharMap custom_map = nullptr;
  for (int i = 0; i < ft_face_->num_charmaps; ++i) {
    FT_CharMap map = ft_face_->charmaps[i];
    if (map->encoding == FT_ENCODING_UNICODE && unicode_map == nullptr) unicode_map = map;
    if (map->encoding == FT_ENCODING_ADOBE_CUSTOM || map->encoding == FT_ENCODING_MS_SYMBOL) custom_map = map;
  }
  const bool symbol_code_page = (tables_.code_pages[0] & 0x80000000u) != 0;
  if (custom_map == nullptr && !symbol_code_page) return;
  symbol_ = true;
  if (custom_map == nullptr || unicode_map == nullptr) return;
  // Glyph -> first Unicode code point that names it, to shape a symbol code as Unicode.
  std::unordered_map<FT_UInt, uint32_t> unicode_of_glyph;
  FT_Set_Charmap(ft_face_, unicode_map);
  FT_UInt glyph = 0;
  for (FT_ULong code = FT_Get_First_Char(ft_face_, &glyph); glyph != 0; code = FT_Get_Next_Char(ft_face_, code, &glyph)) {
    // emplace keeps the first entry, and FreeType walks codes upward, so the lowest code point of
    // a glyph wins.
    unicode_of_glyph.emplace(glyph, static_cast<uint32_t>(code));
  }
  FT_Set_Charmap(ft_face_, custom_map);
  // Microsoft symbol charmaps place their codes in the private-use area, so code 0x41 is looked up
  // as 0xF041; Adobe custom ones use the code itself.
  const FT_ULong base = custom_map->encoding == FT_ENCODING_MS_SYMBOL ? 0xF000 : 0;
  for (uint32_t code = 0x20; code < 0x100; ++code) {
    const FT_UInt g = FT_Get_Char_Index(ft_face_, base + code);
    auto found = unicode_of_glyph.find(g);
    if (g != 0 && found != unicode_of_glyph.end()) symbol_to_unicode_[code] = found->second;
  }
  // The selected charmap is state of the shared face, so the Unicode one is put back for later
  // users.
  FT_Set_Charmap(ft_face_, unicode_map);
}

void FontFile::ReadCharsets() {
  if (symbol_) {
    charsets_.push_back(2);  // SYMBOL_CHARSET only
    return;
  }
  for (const CodePageCharset& entry : kCodePageCharsets) {
    if (tables_.code_pages[0] & (1u << entry.bit)) charsets_.push_back(entry.charset);
  }
  // With no code page bits set, a glyph for 'A' is taken as a sign of Latin text. Together with
  // the next line this ensures that charsets_ is never empty, which the enumeration by charset
  // depends on.
  if (charsets_.empty() && GlyphOf('A') != 0) charsets_.push_back(0);
  if (charsets_.empty()) charsets_.push_back(255);  // OEM: whatever the face holds
}

// Accepts a symbol code as a byte or in its private-use form: 0xF061 and 0x61 both become U+03B1
// where the face's symbol encoding has alpha there. Other code points pass unchanged.
uint32_t FontFile::ShapingCodepoint(uint32_t codepoint) const {
  if (!symbol_) return codepoint;
  const uint32_t code = codepoint >= 0xF000 && codepoint <= 0xF0FF ? codepoint - 0xF000 : codepoint;
  if (code >= 0x100) return codepoint;
  // Without a separate encoding the face's own cmap speaks the symbol codes.
  return symbol_to_unicode_[code] != 0 ? symbol_to_unicode_[code] : code;
}

uint32_t FontFile::GlyphOf(uint32_t codepoint) const {
  // Keys hold 24 bits of serial and 21 of code point; anything wider is looked up each time.
  if (codepoint > 0x10FFFF || serial_ > 0xFFFFFF) return LookUpGlyph(codepoint);
  const uint64_t key = CacheKey(serial_, codepoint);
  std::atomic<uint64_t>& slot = glyph_cache[CacheSlot(serial_, codepoint)];
  const uint64_t entry = slot.load(std::memory_order_relaxed);
  // Clearing the glyph bits leaves the whole key to compare, so a colliding entry counts as a
  // miss. A glyph of 0 is a valid cached answer, which spares repeated lookups of missing
  // characters.
  if ((entry & ~uint64_t{0x1FFFF}) == key) return static_cast<uint32_t>(entry & 0x1FFFF);
  const uint32_t glyph = LookUpGlyph(codepoint);
  // A wider glyph index would spill into the code point bits, so it is returned but not stored.
  // Threads may overwrite each other's entries; each entry is one atomic word, so key and glyph
  // stay together.
  if (glyph <= 0x1FFFF) slot.store(key | glyph, std::memory_order_relaxed);
  return glyph;
}

uint32_t FontFile::LookUpGlyph(uint32_t codepoint) const {
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(hb_font_, ShapingCodepoint(codepoint), &glyph)) return 0;
  return glyph;
}

}  // namespace qdwin::text
