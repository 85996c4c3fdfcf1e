// The process's font catalogue: the faces that the project's fontconfig configuration
// (fonts.conf beside the qdwin library) names, grouped into families under every family
// name the configuration gives them, among them the usual Windows names.
//
// What stays true: the catalogue is built once, on first use, and never changes; families are
// sorted by name (ASCII letters folded, then code units) and each family's fonts by weight,
// then upright before italic, so enumeration and matching are the same on every machine that
// ran scripts/setup. One FreeType library serves every face; faces guard themselves.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/unicode_text.h"
#include "text/font_file.h"

namespace qdwin::text {

struct CatalogueFont {
  std::unique_ptr<FontFile> file;
  std::vector<std::u16string> family_names;  // the face's own name first
  int weight = 400;
  bool italic = false;

  bool HasCharset(uint8_t charset) const;
};

struct FontFamily {
  std::u16string name;
  std::vector<const CatalogueFont*> fonts;

  const CatalogueFont& First() const { return *fonts.front(); }
  bool HasCharset(uint8_t charset) const { return First().HasCharset(charset); }
  bool IsBitmap() const { return First().file->IsBitmap(); }
};

class FontCatalogue {
 public:
  // The catalogue of this process (loaded on first call). An empty catalogue when the
  // configuration cannot be read.
  static const FontCatalogue& Get();

  const std::vector<FontFamily>& Families() const { return families_; }
  bool Empty() const { return families_.empty(); }
  // A family by name, letter case ignored; null when none.
  const FontFamily* FindFamily(std::u16string_view name) const;
  // The family the font mapper takes for a face, a character set and pitch and family bits:
  // the named family when it covers the charset, else the first preferred face that does.
  const FontFamily* MatchFamily(std::u16string_view name, uint8_t charset, uint8_t pitch_and_family) const;
  // The style of a family nearest to a weight and slant.
  static const CatalogueFont& PickStyle(const FontFamily& family, int weight, bool italic);
  // Where the configuration was read from ("" when it was not found).
  const std::string& ConfigPath() const { return config_path_; }

  ~FontCatalogue();

 private:
  FontCatalogue();
  void Load();
  void AddFontFromPattern(void* pattern);
  void GroupFamilies();

  FT_Library library_ = nullptr;
  std::string config_path_;
  std::vector<std::unique_ptr<CatalogueFont>> fonts_;
  std::vector<FontFamily> families_;
};

// Letter case folded for ASCII, as family names compare.
bool SameFaceName(std::u16string_view a, std::u16string_view b);
// Font names and text cross into fontconfig and cairo as UTF-8.
inline std::u16string Utf8ToUtf16(std::string_view text) { return kernel::FromUtf8(text); }
inline std::string Utf16ToUtf8(std::u16string_view text) { return kernel::ToUtf8(text); }

}  // namespace qdwin::text
