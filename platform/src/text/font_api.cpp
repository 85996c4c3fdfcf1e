// The exported font object calls: CreateFontIndirectW, CreateFontW.
#include "qdwin/gdi.h"
#include "text/c_boundary.h"
#include "text/font_object.h"

using namespace qdwin::text;

// Turns font requests into handles: CreateFontW packs its arguments into a LOGFONTW and hands it
// to CreateFontIndirectW, so both calls share one path into CreateFontObject, run inside Guarded.
QDWIN_API HFONT CreateFontIndirectW(const LOGFONTW* logfont) {
  if (logfont == nullptr) return nullptr;
  return Guarded<HFONT>(nullptr, [&] { return CreateFontObject(*logfont); });
}

QDWIN_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                            DWORD underline, DWORD strike_out, DWORD charset, DWORD out_precision,
                            DWORD clip_precision, DWORD quality, DWORD pitch_and_family, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWidth = width;
  lf.lfEscapement = escapement;
  lf.lfOrientation = orientation;
  lf.lfWeight = weight;
  // The record holds these as BYTE, so only the low eight bits of each DWORD are kept.
  lf.lfItalic = static_cast<BYTE>(italic);
  lf.lfUnderline = static_cast<BYTE>(underline);
  lf.lfStrikeOut = static_cast<BYTE>(strike_out);
  lf.lfCharSet = static_cast<BYTE>(charset);
  lf.lfOutPrecision = static_cast<BYTE>(out_precision);
  lf.lfClipPrecision = static_cast<BYTE>(clip_precision);
  lf.lfQuality = static_cast<BYTE>(quality);
  lf.lfPitchAndFamily = static_cast<BYTE>(pitch_and_family);
  // A null face leaves the zeroed name empty. At most LF_FACESIZE - 1 units are copied, so the
  // last one stays zero as terminator.
  for (int i = 0; face != nullptr && face[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}
