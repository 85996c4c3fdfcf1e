// Packing and unpacking font records (see native_font_record.h).
#include "io/native_font_record.h"

#include <algorithm>
#include <cstring>

#include "qdwin/kernel.h"

namespace qd {
namespace {

constexpr uint8_t kReadQuality = 2;

int16_t Clamp16(LONG value) { return static_cast<int16_t>(std::clamp<LONG>(value, -0x8000, 0x7FFF)); }

}  // namespace

void PackFontRecord(const LOGFONTW& f, FontRecord* r, FontExtension* e) {
  std::memset(r, 0, sizeof(*r));
  r->height = Clamp16(f.lfHeight);
  r->width = Clamp16(f.lfWidth);
  r->escapement = Clamp16(f.lfEscapement);
  r->orientation = Clamp16(f.lfOrientation);
  r->weight = Clamp16(f.lfWeight);
  r->italic = f.lfItalic;
  r->underline = f.lfUnderline;
  r->strike_out = f.lfStrikeOut;
  r->char_set = f.lfCharSet;
  r->out_precision = f.lfOutPrecision;
  r->clip_precision = f.lfClipPrecision;
  r->quality = f.lfQuality;
  r->pitch_and_family = f.lfPitchAndFamily;
  // All 32 units, even without a terminator; a double-byte code page may need more room
  // than the 32 bytes kept, so convert into a larger buffer and keep the first 32.
  int units = 0;
  while (units < kFaceNameLength && f.lfFaceName[units] != 0) ++units;
  char narrow[2 * kFaceNameLength] = {};
  bool ascii = true;
  for (int i = 0; i < units && ascii; ++i) ascii = f.lfFaceName[i] < 0x80;
  // Every ANSI code page keeps ASCII as it is: the common face names need no converter.
  if (ascii) {
    for (int i = 0; i < units; ++i) narrow[i] = static_cast<char>(f.lfFaceName[i]);
  } else if (units > 0) {
    (void)WideCharToMultiByte(CP_ACP, 0, f.lfFaceName, units, narrow, sizeof(narrow), nullptr, nullptr);
  }
  std::memcpy(r->face_name, narrow, sizeof(r->face_name));
  if (e == nullptr) return;
  std::memset(e, 0, sizeof(*e));
  for (int i = 0; i < std::min(units, kFaceNameLength - 1); ++i) e->face_name[i] = f.lfFaceName[i];
}

void UnpackFontRecord(const FontRecord& r, const FontExtension* e, LOGFONTW* f) {
  *f = LOGFONTW{};
  f->lfHeight = r.height;
  f->lfWidth = r.width;
  f->lfEscapement = r.escapement;
  f->lfOrientation = r.orientation;
  f->lfWeight = r.weight;
  f->lfItalic = r.italic;
  f->lfUnderline = r.underline;
  f->lfStrikeOut = r.strike_out;
  f->lfCharSet = r.char_set;
  f->lfOutPrecision = r.out_precision;
  f->lfClipPrecision = r.clip_precision;
  f->lfQuality = kReadQuality;
  f->lfPitchAndFamily = r.pitch_and_family;
  if (e != nullptr) {
    for (int i = 0; i < kFaceNameLength - 1 && e->face_name[i] != 0; ++i) f->lfFaceName[i] = e->face_name[i];
    return;
  }
  int bytes = 0;
  while (bytes < kFaceNameLength && r.face_name[bytes] != 0) ++bytes;
  WCHAR wide[kFaceNameLength] = {};
  const int units = bytes > 0 ? MultiByteToWideChar(CP_ACP, 0, r.face_name, bytes, wide, kFaceNameLength) : 0;
  for (int i = 0; i < std::min(units, kFaceNameLength - 1); ++i) f->lfFaceName[i] = wide[i];
}

}  // namespace qd
