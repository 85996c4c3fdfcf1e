// EnumFontFamiliesExW over the catalogue. An empty face lists every family once per
// character set it covers (filtered by lfCharSet unless DEFAULT_CHARSET); a face lists each of
// its styles per character set, and a bitmap face each of its sizes. Metrics are those of the
// font realised on the enumerating DC, in its logical units: outline faces at 12 points,
// bitmap faces at each size. No lock is held while the callback runs, so it may create,
// select and measure fonts.
#include <cstring>
#include <vector>

#include "qdwin/gdi.h"
#include "text/c_boundary.h"
#include "text/font_description.h"
#include "text/rounding.h"
#include "text/selected_font.h"

using namespace qdwin::text;

namespace {

struct Enumerated {
  ENUMLOGFONTEXW logfont{};
  NEWTEXTMETRICEXW metrics{};
  DWORD type = 0;
};

Enumerated Describe(const FontFamily& family, const CatalogueFont& font, const SizedFont& sized,
                    const DeviceScale& scale, uint8_t charset) {
  const FontFile& file = *font.file;
  const FaceTables& t = file.Tables();
  Enumerated e;
  const TEXTMETRICW tm = MakeTextMetrics({&sized, &scale, charset, font.weight, font.italic, false, false});
  static_assert(sizeof(TEXTMETRICW) <= sizeof(NEWTEXTMETRICW), "NEWTEXTMETRICW starts with TEXTMETRICW");
  std::memcpy(&e.metrics.ntmTm, &tm, sizeof(tm));
  NEWTEXTMETRICW& ntm = e.metrics.ntmTm;
  ntm.ntmFlags = (font.italic ? NTM_ITALIC : 0) | (font.weight >= FW_SEMIBOLD ? NTM_BOLD : 0);
  if (!font.italic && font.weight < FW_SEMIBOLD) ntm.ntmFlags |= NTM_REGULAR;
  ntm.ntmSizeEM = static_cast<UINT>(t.units_per_em);
  ntm.ntmCellHeight = static_cast<UINT>(t.win_ascent + t.win_descent);
  ntm.ntmAvgWidth = static_cast<UINT>(t.avg_char_width);
  for (int i = 0; i < 4; ++i) e.metrics.ntmFontSig.fsUsb[i] = t.unicode_ranges[i];
  e.metrics.ntmFontSig.fsCsb[0] = t.code_pages[0] | (file.IsSymbol() ? 0x80000000u : 0);
  e.metrics.ntmFontSig.fsCsb[1] = t.code_pages[1];

  LOGFONTW& lf = e.logfont.elfLogFont;
  lf.lfHeight = tm.tmHeight;
  lf.lfWidth = tm.tmAveCharWidth;
  lf.lfWeight = font.weight;
  lf.lfItalic = font.italic ? 255 : 0;
  lf.lfCharSet = charset;
  lf.lfOutPrecision = file.IsBitmap() ? 1 : 3;   // OUT_STRING_PRECIS, OUT_STROKE_PRECIS
  lf.lfClipPrecision = 2;                        // CLIP_STROKE_PRECIS
  lf.lfQuality = file.IsBitmap() ? PROOF_QUALITY : DRAFT_QUALITY;
  lf.lfPitchAndFamily = LogFontPitchAndFamily(file);
  CopyName(lf.lfFaceName, LF_FACESIZE, family.name);
  CopyName(e.logfont.elfFullName, LF_FULLFACESIZE, FullNameOf(family.name, font.weight, font.italic));
  CopyName(e.logfont.elfStyle, LF_FACESIZE, StyleNameOf(font.weight, font.italic));
  CopyName(e.logfont.elfScript, LF_FACESIZE, ScriptNameOf(charset));
  e.type = file.IsBitmap() ? RASTER_FONTTYPE : TRUETYPE_FONTTYPE;
  return e;
}

// The sizes at which one font of a family is listed.
std::vector<const SizedFont*> SizesOf(const CatalogueFont& font, const DeviceScale& scale, bool every_size) {
  std::vector<const SizedFont*> sizes;
  const FontFile& file = *font.file;
  if (file.IsBitmap()) {
    for (const BitmapStrike& strike : file.Strikes()) {
      sizes.push_back(&SizedFont::Get(font, strike.ppem, strike.ppem, false));
      if (!every_size) break;
    }
    return sizes;
  }
  const int ppem = static_cast<int>(ScaleRounded(12, scale.dpi_y, 72));
  sizes.push_back(&SizedFont::Get(font, static_cast<int>(ScaleRounded(ppem, scale.dpi_x, scale.dpi_y)), ppem, false));
  return sizes;
}

std::vector<Enumerated> Collect(const LOGFONTW& request, const DeviceScale& scale) {
  const FontCatalogue& catalogue = FontCatalogue::Get();
  std::vector<Enumerated> list;
  size_t n = 0;
  while (n < LF_FACESIZE && request.lfFaceName[n] != 0) ++n;
  const std::u16string_view face(request.lfFaceName, n);
  auto wanted = [&](uint8_t charset) { return request.lfCharSet == DEFAULT_CHARSET || request.lfCharSet == charset; };
  if (face.empty()) {
    for (const FontFamily& family : catalogue.Families()) {
      const CatalogueFont& font = family.First();
      for (uint8_t charset : font.file->Charsets()) {
        if (!wanted(charset)) continue;
        list.push_back(Describe(family, font, *SizesOf(font, scale, false).front(), scale, charset));
      }
    }
    return list;
  }
  const FontFamily* family = catalogue.FindFamily(face);
  if (family == nullptr) return list;
  for (const CatalogueFont* font : family->fonts) {
    for (uint8_t charset : font->file->Charsets()) {
      if (!wanted(charset)) continue;
      for (const SizedFont* sized : SizesOf(*font, scale, true)) {
        list.push_back(Describe(*family, *font, *sized, scale, charset));
      }
    }
  }
  return list;
}

}  // namespace

QDWIN_API int EnumFontFamiliesExW(HDC dc, LOGFONTW* logfont, FONTENUMPROCW proc, LPARAM lparam, DWORD) {
  if (logfont == nullptr || proc == nullptr) return 1;
  qdwin::gdi::DeviceContext* context = qdwin::gdi::LookupDC(dc);
  if (context == nullptr) return 1;  // nothing enumerated, which callers take as "not found"
  const DeviceScale scale = ScaleOf(*context);
  const LOGFONTW request = *logfont;
  std::vector<Enumerated> list;
  if (!Guarded<bool>(false, [&] {
        list = Collect(request, scale);
        return true;
      })) {
    return 1;
  }
  int result = 1;
  for (const Enumerated& e : list) {
    result = proc(&e.logfont.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&e.metrics), e.type, lparam);
    if (result == 0) break;
  }
  return result;
}
