// Metrics of the selected font: GetTextFaceW, GetTextMetricsW, GetTextCharset and
// GetOutlineTextMetricsW (the variable-length record with its names after it).
#include <cmath>
#include <cstring>
#include <vector>

#include "qdwin/gdi.h"
#include "text/c_boundary.h"
#include "text/font_description.h"
#include "text/selected_font.h"

using namespace qdwin::text;

namespace {

// The outline record with its four names, laid out as Windows lays it out.
std::vector<uint8_t> BuildOutlineMetrics(const SelectedFont& sel) {
  const SizedFont& sized = *sel.sized;
  const FontObject& object = *sel.object;
  const FaceTables& t = sized.File().Tables();
  const DeviceScale& scale = sel.scale;
  // Two steps on purpose: font units are first rounded to whole device pixels, then turned into
  // logical units, so these values sit on the same pixel grid as the text metrics.
  auto ly = [&](int64_t font_units) { return static_cast<int>(scale.DeviceToLogicalY(sized.ScaleY(font_units))); };
  auto lx = [&](int64_t font_units) { return static_cast<int>(scale.DeviceToLogicalX(sized.ScaleX(font_units))); };

  // Value-initialised, so members not assigned below reach the caller as zero.
  OUTLINETEXTMETRICW otm{};
  otm.otmTextMetrics = MakeTextMetrics(object, sized, scale);
  std::memcpy(&otm.otmPanoseNumber, t.panose.data(), sizeof(PANOSE));
  otm.otmfsSelection = static_cast<UINT>(t.fs_selection);
  otm.otmfsType = static_cast<UINT>(t.fs_type);
  // An upright font has a vertical caret, rise 1 and run 0. A slanted one gets a rise of 1000 and
  // the run that matches its angle: -120 tenths is 12 degrees to the right, tan 12° is 0.2126, so
  // the run is 213.
  otm.otmsCharSlopeRise = 1;
  otm.otmsCharSlopeRun = 0;
  if (t.italic_angle_tenths != 0) {
    otm.otmsCharSlopeRise = 1000;
    otm.otmsCharSlopeRun = static_cast<int>(std::lround(-std::tan(t.italic_angle_tenths * M_PI / 1800.0) * 1000));
  }
  otm.otmItalicAngle = t.italic_angle_tenths;
  otm.otmEMSquare = static_cast<UINT>(t.units_per_em);
  otm.otmAscent = ly(t.typo_ascender);
  otm.otmDescent = ly(t.typo_descender);
  otm.otmLineGap = static_cast<UINT>(ly(t.typo_line_gap));
  otm.otmsCapEmHeight = static_cast<UINT>(ly(t.cap_height));
  otm.otmsXHeight = static_cast<UINT>(ly(t.x_height));
  // Font y grows upwards, so y_max goes into top and y_min into bottom; top is the larger number
  // here, unlike in a device rectangle.
  otm.otmrcFontBox = RECT{lx(t.x_min), ly(t.y_max), lx(t.x_max), ly(t.y_min)};
  otm.otmMacAscent = ly(t.hhea_ascender);
  otm.otmMacDescent = ly(t.hhea_descender);
  otm.otmMacLineGap = static_cast<UINT>(ly(t.hhea_line_gap));
  otm.otmusMinimumPPEM = static_cast<UINT>(t.min_ppem);
  otm.otmptSubscriptSize = POINT{lx(t.subscript_x_size), ly(t.subscript_y_size)};
  otm.otmptSubscriptOffset = POINT{lx(t.subscript_x_offset), ly(t.subscript_y_offset)};
  otm.otmptSuperscriptSize = POINT{lx(t.superscript_x_size), ly(t.superscript_y_size)};
  otm.otmptSuperscriptOffset = POINT{lx(t.superscript_x_offset), ly(t.superscript_y_offset)};
  otm.otmsStrikeoutSize = static_cast<UINT>(ly(t.strikeout_size));
  otm.otmsStrikeoutPosition = ly(t.strikeout_position);
  otm.otmsUnderscoreSize = ly(t.underline_thickness);
  otm.otmsUnderscorePosition = ly(t.underline_position);

  // A synthetic bold is named by the weight that was asked for, since the face itself has no such
  // weight; otherwise the face's own weight counts. Italic holds if either the request or the face
  // says so.
  const int weight = object.synthetic_bold ? object.logfont.lfWeight : object.face->weight;
  const bool italic = object.logfont.lfItalic != 0 || object.face->italic;
  const std::u16string& family = object.family->name;
  // The order matters: entry i is what offsets[i] points at, and the four pointer members below
  // take them as family, face, style and full name. Face name and full name are the same text.
  const std::u16string names[4] = {family, FullNameOf(family, weight, italic), StyleNameOf(weight, italic),
                                   FullNameOf(family, weight, italic)};
  size_t total = sizeof(OUTLINETEXTMETRICW);
  size_t offsets[4];
  for (int i = 0; i < 4; ++i) {
    // Each name starts where the one before it ended, terminator included. A family name of 5
    // characters takes (5 + 1) * 2 = 12 bytes, so the face name starts 12 bytes after it.
    offsets[i] = total;
    total += (names[i].size() + 1) * sizeof(WCHAR);
  }
  otm.otmSize = static_cast<UINT>(total);
  // These members hold byte offsets from the start of the record, not addresses, so the block can
  // be copied into the caller's buffer without adjusting them.
  otm.otmpFamilyName = reinterpret_cast<char*>(offsets[0]);
  otm.otmpFaceName = reinterpret_cast<char*>(offsets[1]);
  otm.otmpStyleName = reinterpret_cast<char*>(offsets[2]);
  otm.otmpFullName = reinterpret_cast<char*>(offsets[3]);
  // The zero fill supplies the terminators, because the copies below take only the characters of
  // each name.
  std::vector<uint8_t> bytes(total, 0);
  std::memcpy(bytes.data(), &otm, sizeof(otm));
  for (int i = 0; i < 4; ++i) std::memcpy(bytes.data() + offsets[i], names[i].data(), names[i].size() * sizeof(WCHAR));
  return bytes;
}

}  // namespace

QDWIN_API int GetTextFaceW(HDC dc, int capacity, LPWSTR face) {
  SelectedFont sel;
  if (!GetSelectedFont(dc, &sel)) return 0;
  const std::u16string& name = sel.object->family->name;
  // A null buffer is a size query; the answer counts the terminator.
  if (face == nullptr) return static_cast<int>(name.size() + 1);
  if (capacity <= 0) return 0;
  // Leaves room for the terminator. With capacity 4 the name "Arial" gives n = 3, so "Ari" is
  // stored and 4 is returned.
  const int n = std::min(capacity - 1, static_cast<int>(name.size()));
  std::memcpy(face, name.data(), static_cast<size_t>(n) * sizeof(WCHAR));
  face[n] = 0;
  return n + 1;
}

QDWIN_API BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics) {
  if (metrics == nullptr) return FALSE;
  SelectedFont sel;
  if (!GetSelectedFont(dc, &sel)) return FALSE;
  *metrics = MakeTextMetrics(*sel.object, *sel.sized, sel.scale);
  return TRUE;
}

QDWIN_API int GetTextCharset(HDC dc) {
  SelectedFont sel;
  // Without a selected font the answer is DEFAULT_CHARSET, so a caller cannot tell this failure
  // from a font that has that charset.
  if (!GetSelectedFont(dc, &sel)) return DEFAULT_CHARSET;
  return sel.object->charset;
}

QDWIN_API UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics) {
  return Guarded<UINT>(0, [&]() -> UINT {
    SelectedFont sel;
    if (!GetSelectedFont(dc, &sel)) return 0;
    if (sel.sized->File().IsBitmap()) return 0;  // only outline fonts have outline metrics
    const std::vector<uint8_t> bytes = BuildOutlineMetrics(sel);
    // The size query builds the whole record, because the length depends on the names of the
    // selected font.
    if (metrics == nullptr || size == 0) return static_cast<UINT>(bytes.size());
    // A smaller buffer receives only the front of the record. otmSize and the name offsets still
    // describe the full one, so names beyond the copied part must not be read.
    const size_t copied = std::min<size_t>(size, bytes.size());
    std::memcpy(metrics, bytes.data(), copied);
    return static_cast<UINT>(copied);
  });
}
