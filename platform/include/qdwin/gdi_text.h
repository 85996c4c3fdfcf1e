/* GDI fonts and text: logical fonts, the font catalogue and its enumeration, text metrics,
 * outline metrics and glyph outlines, text measuring and text output.
 *
 * Fonts are realised at the pixel size that the device context's mapping gives them, and every
 * metric and width comes back in the logical units of that mapping. Widths are the advances
 * of the face's nominal glyphs (no kerning, no ligatures), scaled to device pixels and rounded
 * per glyph, then converted to logical units. Records have the layout of 64-bit Windows, with
 * natural alignment as there; the asserts below pin sizes and offsets. */
#ifndef QDWIN_GDI_TEXT_H
#define QDWIN_GDI_TEXT_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

#define LF_FACESIZE 32
#define LF_FULLFACESIZE 64

/* ---- character sets ---- */
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define SHIFTJIS_CHARSET 128
#define HANGUL_CHARSET 129
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define OEM_CHARSET 255
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238

/* ---- LOGFONTW fields ---- */
#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY 5
#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
#define FF_SCRIPT 0x40
#define FF_DECORATIVE 0x50
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

/* ---- TEXTMETRICW.tmPitchAndFamily (TMPF_FIXED_PITCH set means variable pitch) ---- */
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04
#define TMPF_DEVICE 0x08

/* ---- font types of the enumeration callback ---- */
#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

/* ---- NEWTEXTMETRICW.ntmFlags ---- */
#define NTM_ITALIC 0x00000001
#define NTM_BOLD 0x00000020
#define NTM_REGULAR 0x00000040
#define NTM_PS_OPENTYPE 0x00020000
#define NTM_TT_OPENTYPE 0x00040000

typedef struct tagLOGFONTW {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  WCHAR lfFaceName[LF_FACESIZE];
} LOGFONTW, *LPLOGFONTW;

typedef struct tagTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICW, *LPTEXTMETRICW;

typedef struct tagNEWTEXTMETRICW {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  WCHAR tmFirstChar;
  WCHAR tmLastChar;
  WCHAR tmDefaultChar;
  WCHAR tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
  DWORD ntmFlags;
  UINT ntmSizeEM;
  UINT ntmCellHeight;
  UINT ntmAvgWidth;
} NEWTEXTMETRICW;

typedef struct tagFONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
} FONTSIGNATURE;

typedef struct tagNEWTEXTMETRICEXW {
  NEWTEXTMETRICW ntmTm;
  FONTSIGNATURE ntmFontSig;
} NEWTEXTMETRICEXW;

typedef struct tagENUMLOGFONTEXW {
  LOGFONTW elfLogFont;
  WCHAR elfFullName[LF_FULLFACESIZE];
  WCHAR elfStyle[LF_FACESIZE];
  WCHAR elfScript[LF_FACESIZE];
} ENUMLOGFONTEXW;

typedef struct tagPANOSE {
  BYTE bFamilyType;
  BYTE bSerifStyle;
  BYTE bWeight;
  BYTE bProportion;
  BYTE bContrast;
  BYTE bStrokeVariation;
  BYTE bArmStyle;
  BYTE bLetterform;
  BYTE bMidline;
  BYTE bXHeight;
} PANOSE;

/* The four name fields hold byte offsets from the start of the record to UTF-16 strings
 * stored after it, as on Windows. */
typedef struct tagOUTLINETEXTMETRICW {
  UINT otmSize;
  TEXTMETRICW otmTextMetrics;
  BYTE otmFiller;
  PANOSE otmPanoseNumber;
  UINT otmfsSelection;
  UINT otmfsType;
  int otmsCharSlopeRise;
  int otmsCharSlopeRun;
  int otmItalicAngle;
  UINT otmEMSquare;
  int otmAscent;
  int otmDescent;
  UINT otmLineGap;
  UINT otmsCapEmHeight;
  UINT otmsXHeight;
  RECT otmrcFontBox;
  int otmMacAscent;
  int otmMacDescent;
  UINT otmMacLineGap;
  UINT otmusMinimumPPEM;
  POINT otmptSubscriptSize;
  POINT otmptSubscriptOffset;
  POINT otmptSuperscriptSize;
  POINT otmptSuperscriptOffset;
  UINT otmsStrikeoutSize;
  int otmsStrikeoutPosition;
  int otmsUnderscoreSize;
  int otmsUnderscorePosition;
  char* otmpFamilyName;
  char* otmpFaceName;
  char* otmpStyleName;
  char* otmpFullName;
} OUTLINETEXTMETRICW, *LPOUTLINETEXTMETRICW;

typedef struct tagABC {
  int abcA;
  UINT abcB;
  int abcC;
} ABC, *LPABC;

typedef struct tagKERNINGPAIR {
  WORD wFirst;
  WORD wSecond;
  int iKernAmount;
} KERNINGPAIR, *LPKERNINGPAIR;

/* ---- glyph outlines ---- */
#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_BEZIER 3
#define GGO_GRAY2_BITMAP 4
#define GGO_GRAY4_BITMAP 5
#define GGO_GRAY8_BITMAP 6
#define GGO_GLYPH_INDEX 0x0080
#define GGO_UNHINTED 0x0100
#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3
#define GDI_ERROR 0xFFFFFFFFu

typedef struct tagFIXED {
  WORD fract;
  SHORT value;
} FIXED;

typedef struct tagMAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
} MAT2;

typedef struct tagPOINTFX {
  FIXED x;
  FIXED y;
} POINTFX;

typedef struct tagTTPOLYGONHEADER {
  DWORD cb;
  DWORD dwType;
  POINTFX pfxStart;
} TTPOLYGONHEADER;

typedef struct tagTTPOLYCURVE {
  WORD wType;
  WORD cpfx;
  POINTFX apfx[1];
} TTPOLYCURVE;

typedef struct tagGLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;
  SHORT gmCellIncX;
  SHORT gmCellIncY;
} GLYPHMETRICS;

#ifdef __cplusplus
static_assert(sizeof(LOGFONTW) == 92 && offsetof(LOGFONTW, lfFaceName) == 28, "LOGFONTW");
static_assert(sizeof(TEXTMETRICW) == 60 && offsetof(TEXTMETRICW, tmFirstChar) == 44 &&
              offsetof(TEXTMETRICW, tmCharSet) == 56, "TEXTMETRICW");
static_assert(sizeof(NEWTEXTMETRICW) == 76 && offsetof(NEWTEXTMETRICW, ntmFlags) == 60, "NEWTEXTMETRICW");
static_assert(sizeof(NEWTEXTMETRICEXW) == 100, "NEWTEXTMETRICEXW");
static_assert(sizeof(ENUMLOGFONTEXW) == 348 && offsetof(ENUMLOGFONTEXW, elfStyle) == 220, "ENUMLOGFONTEXW");
static_assert(sizeof(PANOSE) == 10, "PANOSE");
static_assert(offsetof(OUTLINETEXTMETRICW, otmPanoseNumber) == 65 &&
              offsetof(OUTLINETEXTMETRICW, otmfsSelection) == 76 &&
              offsetof(OUTLINETEXTMETRICW, otmfsType) == 80 &&
              offsetof(OUTLINETEXTMETRICW, otmEMSquare) == 96 &&
              offsetof(OUTLINETEXTMETRICW, otmrcFontBox) == 120 &&
              offsetof(OUTLINETEXTMETRICW, otmptSubscriptSize) == 152 &&
              offsetof(OUTLINETEXTMETRICW, otmsStrikeoutSize) == 184 &&
              offsetof(OUTLINETEXTMETRICW, otmsUnderscorePosition) == 196 &&
              offsetof(OUTLINETEXTMETRICW, otmpFamilyName) == 200 && sizeof(OUTLINETEXTMETRICW) == 232,
              "OUTLINETEXTMETRICW");
static_assert(sizeof(ABC) == 12 && sizeof(KERNINGPAIR) == 8, "ABC, KERNINGPAIR");
static_assert(sizeof(MAT2) == 16 && sizeof(POINTFX) == 8 && sizeof(TTPOLYGONHEADER) == 16 &&
              sizeof(TTPOLYCURVE) == 12 && sizeof(GLYPHMETRICS) == 20, "outline records");
#else
_Static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW");
_Static_assert(sizeof(TEXTMETRICW) == 60, "TEXTMETRICW");
_Static_assert(sizeof(OUTLINETEXTMETRICW) == 232, "OUTLINETEXTMETRICW");
#endif

/* ---- logical fonts ---- */
QDWIN_API HFONT CreateFontIndirectW(const LOGFONTW* logfont);
QDWIN_API HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight,
                            DWORD italic, DWORD underline, DWORD strike_out, DWORD charset,
                            DWORD out_precision, DWORD clip_precision, DWORD quality,
                            DWORD pitch_and_family, LPCWSTR face);

/* ---- the catalogue ----
 * The callback gets an ENUMLOGFONTEXW and a NEWTEXTMETRICEXW; its answer 0 stops the
 * enumeration. The result is the last answer of the callback, or 1 when nothing was
 * enumerated. An empty face lists each family once per character set; a face lists each of
 * its styles (and, for a bitmap face, each size). */
typedef int (CALLBACK* FONTENUMPROCW)(const LOGFONTW* logfont, const TEXTMETRICW* metrics, DWORD font_type,
                                      LPARAM lparam);
QDWIN_API int EnumFontFamiliesExW(HDC dc, LOGFONTW* logfont, FONTENUMPROCW proc, LPARAM lparam, DWORD flags);

/* ---- metrics of the selected font ---- */
QDWIN_API int GetTextFaceW(HDC dc, int capacity, LPWSTR face);
QDWIN_API BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics);
QDWIN_API UINT GetOutlineTextMetricsW(HDC dc, UINT size, OUTLINETEXTMETRICW* metrics);
QDWIN_API int GetTextCharset(HDC dc);
QDWIN_API DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                                 LPVOID buffer, const MAT2* matrix);

/* ---- measuring ---- */
QDWIN_API BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, LPSIZE size);
/* The selected font's glyph of each character, from its character map; a character the face
 * lacks gives 0xFFFF with GGI_MARK_NONEXISTING_GLYPHS, else glyph 0. GDI_ERROR on failure. */
#define GGI_MARK_NONEXISTING_GLYPHS 0x0001
QDWIN_API DWORD GetGlyphIndicesW(HDC dc, LPCWSTR text, int count, LPWORD indices, DWORD flags);
QDWIN_API BOOL GetTextExtentExPointW(HDC dc, LPCWSTR text, int count, int max_extent, LPINT fit,
                                     LPINT partial_extents, LPSIZE size);
QDWIN_API BOOL GetCharWidth32W(HDC dc, UINT first, UINT last, LPINT widths);
QDWIN_API BOOL GetCharABCWidthsW(HDC dc, UINT first, UINT last, LPABC widths);
QDWIN_API DWORD GetKerningPairsW(HDC dc, DWORD count, LPKERNINGPAIR pairs);

/* ---- the text state of a DC (kept with the DC; SaveDC saves it) ---- */
#define TRANSPARENT 1
#define OPAQUE 2
#define TA_NOUPDATECP 0
#define TA_UPDATECP 1
#define TA_LEFT 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_TOP 0
#define TA_BOTTOM 8
#define TA_BASELINE 24
#define TA_RTLREADING 256
#define TA_MASK (TA_BASELINE | TA_CENTER | TA_UPDATECP | TA_RTLREADING)
QDWIN_API COLORREF SetTextColor(HDC dc, COLORREF color);
QDWIN_API COLORREF GetTextColor(HDC dc);
QDWIN_API COLORREF SetBkColor(HDC dc, COLORREF color);
QDWIN_API COLORREF GetBkColor(HDC dc);
QDWIN_API int SetBkMode(HDC dc, int mode);
QDWIN_API int GetBkMode(HDC dc);
QDWIN_API UINT SetTextAlign(HDC dc, UINT align);
QDWIN_API UINT GetTextAlign(HDC dc);
QDWIN_API int SetTextCharacterExtra(HDC dc, int extra);
QDWIN_API int GetTextCharacterExtra(HDC dc);
QDWIN_API BOOL SetTextJustification(HDC dc, int extra, int breaks);

/* ---- text output ----
 * Glyphs are drawn with grey antialiasing at whole device pixels, so a page drawn directly
 * and the same page played back from a metafile give the same pixels. Text with Hebrew or
 * Arabic is reordered and shaped (ETO_RTLREADING or TA_RTLREADING make the paragraph
 * right-to-left); advances (dx) are per character in logical order. */
#define ETO_OPAQUE 0x0002
#define ETO_CLIPPED 0x0004
#define ETO_GLYPH_INDEX 0x0010
#define ETO_RTLREADING 0x0080
#define ETO_NUMERICSLOCAL 0x0400
#define ETO_NUMERICSLATIN 0x0800
#define ETO_IGNORELANGUAGE 0x1000
#define ETO_PDY 0x2000
QDWIN_API BOOL ExtTextOutW(HDC dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                           const INT* dx);
QDWIN_API BOOL TextOutW(HDC dc, int x, int y, LPCWSTR text, int count);

/* DrawTextW: single lines and word-wrapped paragraphs in a rectangle. count -1: up to the
 * terminator. Answers the height of the text drawn (logical units), 0 on failure. */
#define DT_TOP 0x00000000
#define DT_LEFT 0x00000000
#define DT_CENTER 0x00000001
#define DT_RIGHT 0x00000002
#define DT_VCENTER 0x00000004
#define DT_BOTTOM 0x00000008
#define DT_WORDBREAK 0x00000010
#define DT_SINGLELINE 0x00000020
#define DT_EXPANDTABS 0x00000040
#define DT_NOCLIP 0x00000100
#define DT_CALCRECT 0x00000400
#define DT_NOPREFIX 0x00000800
#define DT_HIDEPREFIX 0x00100000
#define DT_END_ELLIPSIS 0x00008000
#define DT_RTLREADING 0x00020000
QDWIN_API int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format);

QDWIN_END_DECLS

#endif
