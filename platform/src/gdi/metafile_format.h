// Byte layouts of the enhanced-metafile records this GDI writes and reads (Windows EMR
// layouts; every field 4-byte aligned, every record a multiple of 4 bytes).
//
// The parameter structs below are what follows iType and nSize. Offsets inside records
// (offString, offBmiSrc ...) count from the start of the record, as on Windows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/gdi.h"

namespace qdwin::gdi {

// Character extra has no Windows record; this private type (above EMR_MAX) carries it.
inline constexpr DWORD kEmrSetTextCharacterExtra = 0x00010001;
inline constexpr DWORD kStockSlotFlag = 0x80000000u;
inline constexpr size_t kEmrPrefix = 8;  // iType, nSize

struct EmrLogBrush32 { UINT lbStyle; COLORREF lbColor; ULONG lbHatch; };
static_assert(sizeof(EmrLogBrush32) == 12);

struct EmrCreatePen { DWORD ihPen; LOGPEN lopn; };
static_assert(sizeof(EmrCreatePen) == 20);
struct EmrCreateBrush { DWORD ihBrush; EmrLogBrush32 lb; };
static_assert(sizeof(EmrCreateBrush) == 16);
struct EmrExtCreatePen {
  DWORD ihPen;
  DWORD offBmi, cbBmi, offBits, cbBits;
  DWORD elpPenStyle, elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG elpHatch;
  DWORD elpNumEntries;
  // DWORD elpStyleEntry[elpNumEntries] follow
};
static_assert(sizeof(EmrExtCreatePen) == 44);
struct EmrCreateDibPatternBrush {
  DWORD ihBrush;
  DWORD iUsage;
  DWORD offBmi, cbBmi, offBits, cbBits;
};
static_assert(sizeof(EmrCreateDibPatternBrush) == 24);
struct EmrExtCreateFont { DWORD ihFont; LOGFONTW elfw; };
static_assert(sizeof(EmrExtCreateFont) == 96);

struct EmrRoundRect { RECTL rclBox; SIZEL szlCorner; };
struct EmrPoly { RECTL rclBounds; DWORD cptl; /* POINTL aptl[cptl] */ };
static_assert(sizeof(EmrPoly) == 20);
struct EmrPolyPoly { RECTL rclBounds; DWORD nPolys; DWORD cptl; /* counts, then points */ };
static_assert(sizeof(EmrPolyPoly) == 24);
struct EmrSetPixel { POINTL ptlPixel; COLORREF crColor; };

// Region data as RGNDATA: header then rectangles (device units of the metafile).
struct EmrRgnDataHeader { DWORD dwSize; DWORD iType; DWORD nCount; DWORD nRgnSize; RECTL rcBound; };
static_assert(sizeof(EmrRgnDataHeader) == 32);
struct EmrExtSelectClipRgn { DWORD cbRgnData; DWORD iMode; /* RGNDATA */ };
struct EmrFillRgn { RECTL rclBounds; DWORD cbRgnData; DWORD ihBrush; /* RGNDATA */ };
static_assert(sizeof(EmrFillRgn) == 24);
struct EmrFrameRgn { RECTL rclBounds; DWORD cbRgnData; DWORD ihBrush; SIZEL szlStroke; /* RGNDATA */ };
static_assert(sizeof(EmrFrameRgn) == 32);
struct EmrInvertRgn { RECTL rclBounds; DWORD cbRgnData; /* RGNDATA */ };

struct EmrBitBlt {
  RECTL rclBounds;
  LONG xDest, yDest, cxDest, cyDest;
  DWORD dwRop;
  LONG xSrc, ySrc;
  XFORM xformSrc;
  COLORREF crBkColorSrc;
  DWORD iUsageSrc;
  DWORD offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc;
};
static_assert(sizeof(EmrBitBlt) == 92);
struct EmrStretchBlt {
  EmrBitBlt blt;
  LONG cxSrc, cySrc;
};
static_assert(sizeof(EmrStretchBlt) == 100);
struct EmrStretchDiBits {
  RECTL rclBounds;
  LONG xDest, yDest;
  LONG xSrc, ySrc, cxSrc, cySrc;
  DWORD offBmiSrc, cbBmiSrc, offBitsSrc, cbBitsSrc;
  DWORD iUsageSrc;
  DWORD dwRop;
  LONG cxDest, cyDest;
};
static_assert(sizeof(EmrStretchDiBits) == 72);
struct EmrGradientFill { RECTL rclBounds; DWORD nVer; DWORD nTri; ULONG ulMode; /* TRIVERTEX, then meshes */ };
static_assert(sizeof(EmrGradientFill) == 28);

struct EmrText {
  POINTL ptlReference;
  DWORD nChars;
  DWORD offString;
  DWORD fOptions;
  RECTL rcl;
  DWORD offDx;
};
static_assert(sizeof(EmrText) == 40);
struct EmrExtTextOutW {
  RECTL rclBounds;
  DWORD iGraphicsMode;
  FLOAT exScale, eyScale;
  EmrText emrtext;
};
static_assert(sizeof(EmrExtTextOutW) == 68);

}  // namespace qdwin::gdi
