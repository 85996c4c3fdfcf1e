/*
 * Matches LOGFONTW records to the fonts a device context can supply, using enumerations that carry
 * their request and answer in one FontQuery. ValidateFontList takes the records in order:
 * ResolveFaceName settles the face, charset and pitch first, the host callback may then name
 * another face, which is resolved again, and SnapFontHeight comes last because the available
 * heights depend on the final face. Records are edited in place, so a failure partway leaves the
 * earlier ones already changed.
 */
#include "format/font_validation.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "format/font_list.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr UINT kRestrictedLicence = 2;

// A font created and selected into a DC for one look; deselected and deleted on exit.
class SelectedFont {
 public:
  SelectedFont(HDC dc, const LOGFONTW& font) : dc_(dc), font_(CreateFontIndirectW(&font)) {
    if (font_ != nullptr) previous_ = SelectObject(dc_, font_);
  }
  // The old font goes back into the DC first, because GDI does not delete a font that is still
  // selected.
  ~SelectedFont() {
    if (previous_ != nullptr) SelectObject(dc_, previous_);
    if (font_ != nullptr) DeleteObject(font_);
  }
  SelectedFont(const SelectedFont&) = delete;
  SelectedFont& operator=(const SelectedFont&) = delete;
  bool ok() const { return font_ != nullptr && previous_ != nullptr; }

 private:
  HDC dc_;
  HFONT font_;
  HGDIOBJ previous_ = nullptr;
};

bool EmbeddingAllowed(HDC dc, const LOGFONTW& font) {
  SelectedFont selected(dc, font);
  if (!selected.ok()) return false;
  OUTLINETEXTMETRICW metrics = {};
  // The call answers 0 for a font without outline metrics, so a bitmap font counts as not
  // embeddable.
  if (GetOutlineTextMetricsW(dc, sizeof(metrics), &metrics) == 0) return false;
  return metrics.otmfsType != kRestrictedLicence;
}

void TakeAnswer(LOGFONTW* font, const FontQuery& q) {
  font->lfPitchAndFamily = q.pitch_and_family;
  font->lfCharSet = q.charset;
}

// CopyFaceName leaves no terminator when the source fills all 32 units, so the last unit is forced
// to 0 and such a name is cut to 31 characters.
void SetFace(LOGFONTW* font, const WCHAR* face) {
  (void)CopyFaceName(font->lfFaceName, face);
  font->lfFaceName[LF_FACESIZE - 1] = 0;
}

// Characters after the terminator do not count, so leftovers from a longer earlier name make no
// difference.
bool SameFace(const WCHAR* a, const WCHAR* b) {
  for (int i = 0; i < LF_FACESIZE; ++i) {
    if (a[i] != b[i]) return false;
    if (a[i] == 0) return true;
  }
  return true;
}

HGLOBAL WriteStringBlock(const std::vector<std::u16string>& items) {
  // One unit is the final extra zero: "ab" and "c" need 1 + 3 + 2 = 6 units, and an empty list
  // gets 2. The zero-filled block supplies the terminators, so the loop copies only characters and
  // steps over them.
  size_t units = 1;
  for (const auto& s : items) units += s.size() + 1;
  if (items.empty()) ++units;
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, units * sizeof(WCHAR));
  if (block == nullptr) return nullptr;
  auto* out = static_cast<WCHAR*>(static_cast<void*>(block));
  size_t at = 0;
  for (const auto& s : items) {
    std::memcpy(out + at, s.data(), s.size() * sizeof(WCHAR));
    at += s.size() + 1;
  }
  return block;
}

}  // namespace

int IsFontAccepted(DWORD font_type, const LOGFONTW* font, HDC dc, uint16_t filter) {
  if ((font_type & (RASTER_FONTTYPE | DEVICE_FONTTYPE | TRUETYPE_FONTTYPE)) == 0) return 0;
  if (font->lfFaceName[0] == u'@') return 0;  // vertical variants never appear in lists
  if (filter == 0) return 1;
  // A TrueType font meets the scalable and TrueType filters by its type alone. Other fonts pass
  // only the scalable filter, and only as device fonts that scale continuously.
  if ((font_type & TRUETYPE_FONTTYPE) == 0) {
    if ((filter & (kFilterEmbeddable | kFilterTrueType)) != 0) return 0;
    const bool device_scalable = (font_type & DEVICE_FONTTYPE) != 0 && (GetDeviceCaps(dc, TEXTCAPS) & TC_SA_CONTIN) != 0;
    if ((filter & kFilterScalable) != 0 && !device_scalable) return 0;
  }
  if ((filter & kFilterEmbeddable) != 0 && !EmbeddingAllowed(dc, *font)) return 0;
  return 1;
}

int ResolveFaceName(HDC dc, LOGFONTW* font, uint16_t filter) {
  FontQuery q = MakeFontQuery('e', filter);
  if (font->lfFaceName[0] != 0 && EnumerateFonts(dc, font->lfFaceName, font->lfCharSet, &q) == 0) {
    TakeAnswer(font, q);
    return 1;
  }
  // With the name cleared, GDI's font mapper picks a face from the remaining fields, such as
  // charset and family. That pick still has to pass the filter below.
  std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
  WCHAR chosen[LF_FACESIZE] = {};
  {
    LOGFONTW probe = *font;
    // Height 0 asks for the default size, so the record's own height does not steer the choice of
    // face.
    probe.lfHeight = 0;
    SelectedFont selected(dc, probe);
    if (selected.ok()) (void)GetTextFaceW(dc, LF_FACESIZE, chosen);
  }
  chosen[LF_FACESIZE - 1] = 0;
  q = MakeFontQuery('e', filter);
  if (chosen[0] != 0 && EnumerateFonts(dc, chosen, font->lfCharSet, &q) == 0) {
    SetFace(font, chosen);
    TakeAnswer(font, q);
    return 2;
  }
  q = MakeFontQuery('i', filter);
  // Last resort: take a face the enumeration itself reports, first in the record's charset, then
  // in DEFAULT_CHARSET. If both find nothing, the record is left with an empty name.
  if (EnumerateFonts(dc, nullptr, font->lfCharSet, &q) != 0) {
    q = MakeFontQuery('i', filter);
    if (EnumerateFonts(dc, nullptr, DEFAULT_CHARSET, &q) != 0) return 0;
  }
  SetFace(font, q.face);
  TakeAnswer(font, q);
  return 2;
}

bool SnapFontHeight(HDC dc, LOGFONTW* font) {
  const LONG before = font->lfHeight;
  // 240 twips are 12 points. A record that came with 0 therefore reports a change.
  if (font->lfHeight == 0) font->lfHeight = -240;
  FontQuery q = MakeFontQuery('j', 0);
  if (font->lfHeight < 0) {
    q.requested = -font->lfHeight;
  } else {
    q.cell_height = font->lfHeight;
  }
  (void)EnumerateFonts(dc, font->lfFaceName, font->lfCharSet, &q);
  // Nothing listed for the face: keep the height asked for.
  if (q.answer == 32000) q.answer = q.requested != 0 ? q.requested : q.cell_height;
  font->lfWidth = 0;
  // The result is stored as a character height even when a positive cell height came in: an
  // unlisted cell height of 300 becomes -300.
  font->lfHeight = -q.answer;
  return font->lfHeight != before;
}

int ValidateFontList(HDC dc, LOGFONTW* fonts, int count, uint16_t filter, FontSubstitutionCallback callback) {
  HGLOBAL faces = callback != nullptr ? ListInstalledFaceNames(dc, nullptr, filter) : nullptr;
  const auto* face_list = static_cast<const WCHAR*>(static_cast<void*>(faces));
  bool calling = callback != nullptr;
  int result = 1;
  for (int i = 0; i < count; ++i) {
    LOGFONTW& font = fonts[i];
    WCHAR old_face[LF_FACESIZE];
    std::memcpy(old_face, font.lfFaceName, sizeof(old_face));
    int answer = ResolveFaceName(dc, &font, filter);
    if (answer == 0) {
      result = 0;
      break;
    }
    if (answer == 2 && calling) {
      WCHAR host_face[LF_FACESIZE];
      std::memcpy(host_face, font.lfFaceName, sizeof(host_face));
      static const WCHAR kNoFaces[2] = {0, 0};
      // An answer of 0 ends the calls for later records, but the name the host left in the buffer
      // this time is still used.
      if (callback(old_face, host_face, face_list != nullptr ? face_list : kNoFaces) == 0) calling = false;
      host_face[LF_FACESIZE - 1] = 0;
      if (!SameFace(host_face, font.lfFaceName)) {
        std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
        SetFace(&font, host_face);
        answer = ResolveFaceName(dc, &font, filter);
        if (answer == 0) {
          result = 0;
          break;
        }
      }
    }
    // The record changed when its face is not the one it came with, whoever chose the new one.
    if (!SameFace(old_face, font.lfFaceName)) result = 2;
    if (SnapFontHeight(dc, &font)) result = 2;
    // The quality is set on each record that gets this far and does not count as a change.
    font.lfQuality = PROOF_QUALITY;
  }
  if (faces != nullptr) GlobalFree(faces);
  return result;
}

HGLOBAL ListInstalledFaceNames(HDC dc, const WCHAR* face, uint16_t filter) {
  FaceNameList list;
  FontQuery q = MakeFontQuery(face == nullptr ? 'o' : 'p', filter);
  q.strings = &list;
  (void)EnumerateFonts(dc, face == nullptr ? u"" : face, DEFAULT_CHARSET, &q);
  // Only names are sorted; sizes stay in the order the enumeration added them.
  if (face == nullptr) std::sort(list.items.begin(), list.items.end());
  return WriteStringBlock(list.items);
}

}  // namespace qd
