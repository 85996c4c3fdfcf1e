// Loading the catalogue from the project's fontconfig configuration (see font_catalogue.h).
#include "text/font_catalogue.h"

#include <dlfcn.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>

namespace qdwin::text {
namespace {

// Builds the process's font list and answers lookups on it. Load asks fontconfig for the faces,
// AddFontFromPattern opens each one as a FontFile, and GroupFamilies then files them under their
// names. For a request, MatchFamily chooses the family and PickStyle the face within it. The
// families hold plain pointers into fonts_, and the faces depend on library_, so both filling and
// teardown have a fixed order.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Compares folded letters, then length, then raw code units. The last step keeps spellings that
// differ just in case as separate keys, with "ARIAL" ahead of "Arial".
bool LessFaceName(const std::u16string& a, const std::u16string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char16_t x = FoldAscii(a[i]), y = FoldAscii(b[i]);
    if (x != y) return x < y;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

// The folder of the qdwin library, where the build puts fonts.conf.
std::string LibraryFolder() {
  Dl_info info{};
  // dladdr finds the loaded object that contains this function's own address, which is the library
  // itself.
  if (dladdr(reinterpret_cast<void*>(&LibraryFolder), &info) == 0 || info.dli_fname == nullptr) return ".";
  std::string path = info.dli_fname;
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Preferred faces of the mapper, by the pitch and family bits asked for.
constexpr std::u16string_view kSwissFaces[] = {u"Arial", u"Tahoma", u"Times New Roman", u"Courier New"};
constexpr std::u16string_view kRomanFaces[] = {u"Times New Roman", u"Arial", u"Tahoma", u"Courier New"};
constexpr std::u16string_view kModernFaces[] = {u"Courier New", u"Consolas", u"Arial", u"Tahoma"};

}  // namespace

bool SameFaceName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

bool CatalogueFont::HasCharset(uint8_t charset) const {
  if (charset == 1 || charset == 255) return true;  // DEFAULT_CHARSET, OEM_CHARSET: any
  const auto& sets = file->Charsets();
  return std::find(sets.begin(), sets.end(), charset) != sets.end();
}

const FontCatalogue& FontCatalogue::Get() {
  // Built once, thread-safe by the language's static initialisation; immutable afterwards.
  static FontCatalogue catalogue;
  return catalogue;
}

FontCatalogue::FontCatalogue() { Load(); }

FontCatalogue::~FontCatalogue() {
  families_.clear();
  // The faces must be closed while library_ is still alive, because FT_Done_FreeType would free
  // them underneath their FontFile owners.
  fonts_.clear();
  if (library_) FT_Done_FreeType(library_);
}

void FontCatalogue::Load() {
  if (FT_Init_FreeType(&library_) != 0) {
    library_ = nullptr;
    return;
  }
  config_path_ = LibraryFolder() + "/fonts.conf";
  // A configuration of its own, not fontconfig's default one, so the list holds just what
  // fonts.conf leads to.
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) return;
  if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(config_path_.c_str()), FcTrue) ||
      !FcConfigBuildFonts(config)) {
    // An empty path is how ConfigPath reports that the configuration could not be loaded.
    config_path_.clear();
    FcConfigDestroy(config);
    return;
  }
  FcPattern* all = FcPatternCreate();
  // The listed patterns carry just these properties, so whatever AddFontFromPattern reads must be
  // named here. The empty pattern above matches every font.
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
  FcFontSet* set = FcFontList(config, all, objects);
  if (set != nullptr) {
    for (int i = 0; i < set->nfont; ++i) AddFontFromPattern(set->fonts[i]);
    FcFontSetDestroy(set);
  }
  FcObjectSetDestroy(objects);
  FcPatternDestroy(all);
  FcConfigDestroy(config);
  GroupFamilies();
}

void FontCatalogue::AddFontFromPattern(void* raw_pattern) {
  auto* pattern = static_cast<FcPattern*>(raw_pattern);
  FcChar8* file_name = nullptr;
  int index = 0;
  if (FcPatternGetString(pattern, FC_FILE, 0, &file_name) != FcResultMatch) return;
  FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
  auto file = FontFile::Open(library_, reinterpret_cast<const char*>(file_name), index);
  if (!file) return;
  auto font = std::make_unique<CatalogueFont>();
  FcChar8* family = nullptr;
  // A pattern can hold several family values; the index runs until fontconfig reports no further
  // match.
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &family) == FcResultMatch; ++i) {
    std::u16string name = Utf8ToUtf16(reinterpret_cast<const char*>(family));
    // Windows face names hold at most 31 characters.
    if (name.empty() || name.size() >= 32) continue;
    if (std::find(font->family_names.begin(), font->family_names.end(), name) == font->family_names.end()) {
      font->family_names.push_back(std::move(name));
    }
  }
  if (font->family_names.empty()) return;
  FT_Face face = file->LockedFace();  // no other thread knows the file yet
  font->italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  font->weight = file->Tables().weight_class > 0 ? file->Tables().weight_class
                                                   : ((face->style_flags & FT_STYLE_FLAG_BOLD) ? 700 : 400);
  font->file = std::move(file);
  fonts_.push_back(std::move(font));
}

void FontCatalogue::GroupFamilies() {
  // A font with several names is entered under each, so families can share a CatalogueFont. The
  // map's order becomes the order of families_.
  std::map<std::u16string, std::vector<const CatalogueFont*>, decltype(&LessFaceName)> by_name(&LessFaceName);
  for (const auto& font : fonts_) {
    for (const auto& name : font->family_names) by_name[name].push_back(font.get());
  }
  for (auto& [name, fonts] : by_name) {
    std::sort(fonts.begin(), fonts.end(), [](const CatalogueFont* a, const CatalogueFont* b) {
      if (a->weight != b->weight) return a->weight < b->weight;
      if (a->italic != b->italic) return !a->italic;
      return a->file->Path() < b->file->Path();
    });
    // Each key came into being with a push_back, so no family is empty; First and PickStyle rely
    // on that.
    families_.push_back({name, std::move(fonts)});
  }
}

const FontFamily* FontCatalogue::FindFamily(std::u16string_view name) const {
  for (const FontFamily& family : families_) {
    if (SameFaceName(family.name, name)) return &family;
  }
  return nullptr;
}

// Tries in turn the named family, Symbol for the symbol charset, the preferred list and the first
// outline family with the charset. After that coverage no longer counts: the named family is
// taken, then the head of the preferred list, then the first family. The result is null just when
// the catalogue is empty.
const FontFamily* FontCatalogue::MatchFamily(std::u16string_view name, uint8_t charset,
                                             uint8_t pitch_and_family) const {
  if (families_.empty()) return nullptr;
  const FontFamily* named = name.empty() ? nullptr : FindFamily(name);
  if (named != nullptr && named->HasCharset(charset)) return named;
  if (charset == 2) {  // SYMBOL_CHARSET asks for the symbol face
    if (const FontFamily* symbol = FindFamily(u"Symbol")) return symbol;
  }
  const uint8_t family_bits = pitch_and_family & 0xF0;
  // The low two bits are the pitch and the high four the family. Roman is tested last and so beats
  // fixed pitch: 0x31 selects kModernFaces, but 0x11 selects kRomanFaces.
  const bool fixed = (pitch_and_family & 0x03) == 1 || family_bits == 0x30;
  const std::u16string_view* preferred = kSwissFaces;
  if (fixed) preferred = kModernFaces;
  if (family_bits == 0x10) preferred = kRomanFaces;
  // The bound comes from kSwissFaces whichever list was chosen, so the three lists must keep the
  // same length.
  for (size_t i = 0; i < std::size(kSwissFaces); ++i) {
    const FontFamily* family = FindFamily(preferred[i]);
    if (family != nullptr && family->HasCharset(charset)) return family;
  }
  for (const FontFamily& family : families_) {
    if (family.HasCharset(charset) && !family.IsBitmap()) return &family;
  }
  if (named != nullptr) return named;
  const FontFamily* first = FindFamily(preferred[0]);
  return first != nullptr ? first : &families_.front();
}

// Takes the face with the lowest cost. For 400 italic, an upright 400 costs 2000 and an italic 700
// costs 300, so the bold italic wins. On a tie the earlier face stays, which is the lighter one:
// 550 between 400 and 700 gives 400.
const CatalogueFont& FontCatalogue::PickStyle(const FontFamily& family, int weight, bool italic) {
  if (weight == 0) weight = 400;
  const CatalogueFont* best = family.fonts.front();
  int best_cost = 1 << 30;
  for (const CatalogueFont* font : family.fonts) {
    // Slant counts more than any weight difference, as in the Windows mapper.
    const int cost = std::abs(font->weight - weight) + (font->italic != italic ? 2000 : 0);
    if (cost < best_cost) {
      best_cost = cost;
      best = font;
    }
  }
  return *best;
}

}  // namespace qdwin::text
