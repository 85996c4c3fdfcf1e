/* GDI: device contexts, mapping modes, pens, brushes, bitmaps, regions, clipping, drawing,
 * enhanced metafiles, printers and the spooler, with Windows names, values and 64-bit layouts.
 *
 * Records keep the natural alignment of 64-bit Windows (as types.h does for RECT): where a
 * Windows record has padding before a pointer, so does this one. Every record has asserts on
 * its size and on the offsets callers read. Fonts and text live in gdi_text.h, included at
 * the end. */
#ifndef QDWIN_GDI_H
#define QDWIN_GDI_H

#include "qdwin/types.h"

#ifdef __cplusplus
/* Lets C++ and C11 share one spelling for layout checks that fail at compile time. The comma
   inside offsetof stays within that macro's own parentheses, so it does not split the two
   arguments here. */
#define QDWIN_GDI_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define QDWIN_GDI_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

QDWIN_BEGIN_DECLS

/* ---- geometry with Windows names ---- */
typedef struct _POINTL { LONG x; LONG y; } POINTL, *PPOINTL;
/* Has the same four 32-bit fields as RECT but is a separate type, so passing one for the other
   needs a cast or a copy by field. */
typedef struct _RECTL { LONG left; LONG top; LONG right; LONG bottom; } RECTL, *PRECTL, *LPRECTL;
typedef SIZE SIZEL, *PSIZEL, *LPSIZEL;
/* A point maps to x' = x * eM11 + y * eM21 + eDx and y' = x * eM12 + y * eM22 + eDy. With eM11 2,
   eM21 0 and eDx 10, x 5 becomes 20. */
typedef struct tagXFORM { FLOAT eM11; FLOAT eM12; FLOAT eM21; FLOAT eM22; FLOAT eDx; FLOAT eDy; } XFORM, *LPXFORM;
/* Blue comes first, the reverse of COLORREF, whose low byte is red. Pure red is the bytes 00 00 FF
   00 here but FF 00 00 00 for a COLORREF in memory, so a plain cast between them swaps red and
   blue. */
typedef struct tagRGBQUAD { BYTE rgbBlue; BYTE rgbGreen; BYTE rgbRed; BYTE rgbReserved; } RGBQUAD;
QDWIN_GDI_ASSERT(sizeof(RECTL) == 16 && sizeof(XFORM) == 24 && sizeof(RGBQUAD) == 4, "GDI geometry");

/* A real colour has a zero top byte, so even white, 0x00FFFFFF, differs from this failure value. */
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFu
/* Going through LONG_PTR sign-extends -1 to all 64 bits. Casting the 32-bit GDI_ERROR instead
   would give 0x00000000FFFFFFFF, which does not compare equal to this. */
#define HGDI_ERROR ((HGDIOBJ)(LONG_PTR)-1)

/* ---- device contexts ---- */
QDWIN_API HDC CreateCompatibleDC(HDC hdc);
/* driver: null or u"WINSPOOL" (a printer named by device), u"DISPLAY" (the screen). */
typedef struct _devicemodeW DEVMODEW;
QDWIN_API HDC CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode);
QDWIN_API HDC CreateICW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const DEVMODEW* devmode);
/* Ends a context from CreateCompatibleDC, CreateDCW or CreateICW. One borrowed from a window
   through GetDC, GetWindowDC or GetDCEx goes back through ReleaseDC instead. */
QDWIN_API BOOL DeleteDC(HDC hdc);
QDWIN_API HDC GetDC(HWND hwnd);
QDWIN_API HDC GetWindowDC(HWND hwnd);
/* GetDCEx flags. The clip region (screen coordinates) stays the caller's; siblings are cut
 * out by the windows' WS_CLIPSIBLINGS style. */
#define DCX_WINDOW 0x00000001
#define DCX_CACHE 0x00000002
#define DCX_CLIPCHILDREN 0x00000008
#define DCX_CLIPSIBLINGS 0x00000010
#define DCX_PARENTCLIP 0x00000020
#define DCX_EXCLUDERGN 0x00000040
/* This bit and DCX_EXCLUDERGN say how clip_region is used: kept as the visible part, or cut out of
   it. They combine with the other bits by OR, for example DCX_CACHE | DCX_INTERSECTRGN is 0x82. */
#define DCX_INTERSECTRGN 0x00000080
QDWIN_API HDC GetDCEx(HWND hwnd, HRGN clip_region, DWORD flags);
QDWIN_API int ReleaseDC(HWND hwnd, HDC hdc);
QDWIN_API HWND WindowFromDC(HDC hdc);
/* Answers a level that RestoreDC accepts. Restoring an outer level also discards the levels saved
   after it, so nested pairs have to unwind in order. */
QDWIN_API int SaveDC(HDC hdc);
QDWIN_API BOOL RestoreDC(HDC hdc, int saved); /* saved < 0: relative to the top */
QDWIN_API HDC ResetDCW(HDC hdc, const DEVMODEW* devmode);

/* GetDeviceCaps indices */
#define DRIVERVERSION 0
#define TECHNOLOGY 2
#define HORZSIZE 4
#define VERTSIZE 6
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMBRUSHES 16
#define NUMPENS 18
#define NUMMARKERS 20
#define NUMFONTS 22
#define NUMCOLORS 24
#define PDEVICESIZE 26
#define CURVECAPS 28
#define LINECAPS 30
#define POLYGONALCAPS 32
#define TEXTCAPS 34
#define CLIPCAPS 36
#define RASTERCAPS 38
#define ASPECTX 40
#define ASPECTY 42
#define ASPECTXY 44
/* Pixels per logical inch, the usual factor from points to pixels: at 96, a 12-point height is 12
   * 96 / 72 = 16 pixels. HORZSIZE and VERTSIZE are millimetres, a separate measure that need not
   agree with it. */
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define SIZEPALETTE 104
#define NUMRESERVED 106
#define COLORRES 108
/* For a printer this is the whole sheet in device units, while HORZRES covers the printable part
   alone. A sheet 8.5 inches wide at 600 dots an inch is 5100 units; PHYSICALOFFSETX is the
   unprintable margin to subtract when placing something from the paper's edge. */
#define PHYSICALWIDTH 110
#define PHYSICALHEIGHT 111
#define PHYSICALOFFSETX 112
#define PHYSICALOFFSETY 113
#define SCALINGFACTORX 114
#define SCALINGFACTORY 115
#define VREFRESH 116
#define DESKTOPVERTRES 117
#define DESKTOPHORZRES 118
#define BLTALIGNMENT 119
#define SHADEBLENDCAPS 120
#define COLORMGMTCAPS 121
/* TECHNOLOGY answers */
#define DT_PLOTTER 0
#define DT_RASDISPLAY 1
#define DT_RASPRINTER 2
#define DT_RASCAMERA 3
#define DT_CHARSTREAM 4
#define DT_METAFILE 5
#define DT_DISPFILE 6
/* TEXTCAPS bits */
#define TC_OP_CHARACTER 0x00000001
/* The TEXTCAPS answer is a set of bits: test one with AND, since several can be present together.
   The same holds for the RASTERCAPS bits below, but not for TECHNOLOGY, which answers a single
   value. */
#define TC_OP_STROKE 0x00000002
#define TC_CP_STROKE 0x00000004
#define TC_CR_90 0x00000008
#define TC_CR_ANY 0x00000010
#define TC_SF_X_YINDEP 0x00000020
#define TC_SA_DOUBLE 0x00000040
#define TC_SA_INTEGER 0x00000080
#define TC_SA_CONTIN 0x00000100
#define TC_EA_DOUBLE 0x00000200
#define TC_IA_ABLE 0x00000400
#define TC_UA_ABLE 0x00000800
#define TC_SO_ABLE 0x00001000
#define TC_RA_ABLE 0x00002000
#define TC_VA_ABLE 0x00004000
#define TC_RESERVED 0x00008000
#define TC_SCROLLBLT 0x00010000
/* RASTERCAPS bits */
#define RC_BITBLT 0x0001
#define RC_BANDING 0x0002
#define RC_SCALING 0x0004
#define RC_BITMAP64 0x0008
#define RC_GDI20_OUTPUT 0x0010
#define RC_DI_BITMAP 0x0080
#define RC_PALETTE 0x0100
#define RC_DIBTODEV 0x0200
#define RC_STRETCHBLT 0x0800
#define RC_STRETCHDIB 0x2000
/* CLIPCAPS, SHADEBLENDCAPS */
#define CP_NONE 0
#define CP_RECTANGLE 1
#define CP_REGION 2
#define SB_NONE 0x00000000
/* The blend capabilities are bits as well, and SB_NONE is the absence of them, so it has to be
   compared for equality. */
#define SB_CONST_ALPHA 0x00000001
#define SB_PIXEL_ALPHA 0x00000002
#define SB_PREMULT_ALPHA 0x00000004
#define SB_GRAD_RECT 0x00000010
#define SB_GRAD_TRI 0x00000020
QDWIN_API int GetDeviceCaps(HDC hdc, int index);

/* ---- mapping ---- */
#define MM_TEXT 1
/* In the fixed metric, English and twips modes y grows upwards, the opposite of MM_TEXT, so
   heights below the origin are negative there. */
#define MM_LOMETRIC 2
#define MM_HIMETRIC 3
#define MM_LOENGLISH 4
#define MM_HIENGLISH 5
/* A logical unit is 1/1440 inch, that is 20 to the point. A 12-point distance is 240 units. */
#define MM_TWIPS 6
#define MM_ISOTROPIC 7
/* Both axes scale independently here, while MM_ISOTROPIC keeps them equal. The window and viewport
   extents can be chosen freely in these two modes; the others fix them, so the mode has to be set
   before the extents. */
#define MM_ANISOTROPIC 8
QDWIN_API int SetMapMode(HDC hdc, int mode); /* the previous mode, 0 on failure */
QDWIN_API int GetMapMode(HDC hdc);
QDWIN_API BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old);
QDWIN_API BOOL GetWindowExtEx(HDC hdc, LPSIZE size);
/* With the window calls, this gives device = (logical - window origin) * viewport extent / window
   extent + viewport origin. With window extent 1440, viewport extent 600 and both origins 0,
   logical 720 becomes 300. */
QDWIN_API BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old);
QDWIN_API BOOL GetViewportExtEx(HDC hdc, LPSIZE size);
QDWIN_API BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old);
QDWIN_API BOOL GetWindowOrgEx(HDC hdc, LPPOINT point);
QDWIN_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old);
QDWIN_API BOOL GetViewportOrgEx(HDC hdc, LPPOINT point);
QDWIN_API BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
QDWIN_API BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old);
QDWIN_API BOOL ScaleViewportExtEx(HDC hdc, int xnum, int xdenom, int ynum, int ydenom, LPSIZE old);
QDWIN_API BOOL ScaleWindowExtEx(HDC hdc, int xnum, int xdenom, int ynum, int ydenom, LPSIZE old);
/* Converts in place: the caller's points are overwritten, so keep a copy when the logical values
   are needed again. A RECT can be passed as two points. */
QDWIN_API BOOL LPtoDP(HDC hdc, LPPOINT points, int count);
QDWIN_API BOOL DPtoLP(HDC hdc, LPPOINT points, int count);

/* ---- objects ---- */
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_METADC 4
#define OBJ_PAL 5
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_METAFILE 9
#define OBJ_MEMDC 10
#define OBJ_EXTPEN 11
#define OBJ_ENHMETADC 12
#define OBJ_ENHMETAFILE 13
#define OBJ_COLORSPACE 14

#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
/* The same number as NULL_BRUSH, so a switch cannot have a case for both names. */
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define DEFAULT_PALETTE 15
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17
#define DC_BRUSH 18
#define DC_PEN 19
QDWIN_API HGDIOBJ GetStockObject(int index);
QDWIN_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object); /* the previous object; null on failure */
/* A created pen, brush, font or bitmap therefore has to be deselected first, by selecting back the
   object SelectObject returned, or it stays allocated. Stock objects need no deletion. */
QDWIN_API BOOL DeleteObject(HGDIOBJ object);            /* FALSE while selected into a DC */
QDWIN_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type);
/* The buffer is untyped, so its record has to match the kind of object: LOGPEN for a simple pen,
   LOGBRUSH for a brush, BITMAP or DIBSECTION for a bitmap. */
QDWIN_API int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
QDWIN_API DWORD GetObjectType(HGDIOBJ object);
/* Changes the colour that the stock DC_BRUSH paints with in this context, which saves creating and
   deleting a brush for each colour. SetDCPenColor does the same for DC_PEN. */
QDWIN_API COLORREF SetDCBrushColor(HDC hdc, COLORREF color);
QDWIN_API COLORREF SetDCPenColor(HDC hdc, COLORREF color);

/* pens */
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define PS_USERSTYLE 7
#define PS_ALTERNATE 8
/* An extended style packs four fields. PS_GEOMETRIC | PS_JOIN_MITER | PS_ENDCAP_FLAT | PS_DASH is
   0x12201, and masking with this leaves 1, PS_DASH. The zero values, such as PS_SOLID and
   PS_COSMETIC, can be recognised by comparing the masked field, not by an AND with the constant. */
#define PS_STYLE_MASK 0x0000000F
#define PS_ENDCAP_ROUND 0x00000000
#define PS_ENDCAP_SQUARE 0x00000100
#define PS_ENDCAP_FLAT 0x00000200
#define PS_ENDCAP_MASK 0x00000F00
#define PS_JOIN_ROUND 0x00000000
#define PS_JOIN_BEVEL 0x00001000
#define PS_JOIN_MITER 0x00002000
#define PS_JOIN_MASK 0x0000F000
#define PS_COSMETIC 0x00000000
#define PS_GEOMETRIC 0x00010000
#define PS_TYPE_MASK 0x000F0000
/* The width is a POINT of which x counts and y is unused; this keeps the record at 4 + 8 + 4 = 16
   bytes. */
typedef struct tagLOGPEN { UINT lopnStyle; POINT lopnWidth; COLORREF lopnColor; } LOGPEN, *LPLOGPEN;
QDWIN_GDI_ASSERT(sizeof(LOGPEN) == 16, "LOGPEN");
/* A header followed by elpNumEntries dash lengths, of which one is declared. The array starts at
   offset 28, so a pen with three entries needs 28 + 3 * 4 = 40 bytes, more than sizeof gives. */
typedef struct tagEXTLOGPEN {
  DWORD elpPenStyle;
  DWORD elpWidth;
  UINT elpBrushStyle;
  COLORREF elpColor;
  ULONG_PTR elpHatch;
  DWORD elpNumEntries;
  DWORD elpStyleEntry[1];
} EXTLOGPEN;
QDWIN_GDI_ASSERT(sizeof(EXTLOGPEN) == 32 && offsetof(EXTLOGPEN, elpHatch) == 16, "EXTLOGPEN");

/* brushes */
#define BS_SOLID 0
/* These are values of LOGBRUSH.lbStyle. The button styles in controls.h share the BS_ prefix and
   the same small numbers, for example BS_DEFPUSHBUTTON is also 1, so the compiler does not notice
   a mix-up. */
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define BS_PATTERN 3
#define BS_INDEXED 4
#define BS_DIBPATTERN 5
#define BS_DIBPATTERNPT 6
#define BS_PATTERN8X8 7
#define BS_DIBPATTERN8X8 8
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
/* The meaning of lbHatch follows lbStyle: an HS_ value for BS_HATCHED, a bitmap handle for
   BS_PATTERN, and unused for BS_SOLID. It is pointer-sized for the sake of the handle. */
typedef struct tagLOGBRUSH { UINT lbStyle; COLORREF lbColor; ULONG_PTR lbHatch; } LOGBRUSH, *LPLOGBRUSH;
QDWIN_GDI_ASSERT(sizeof(LOGBRUSH) == 16 && offsetof(LOGBRUSH, lbHatch) == 8, "LOGBRUSH");

QDWIN_API HPEN CreatePen(int style, int width, COLORREF color);
QDWIN_API HPEN CreatePenIndirect(const LOGPEN* pen);
/* The entries are the dash and gap lengths of a PS_USERSTYLE pen; other styles take a count of 0
   and null. */
QDWIN_API HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD style_count,
                            const DWORD* style_entries);
QDWIN_API HBRUSH CreateSolidBrush(COLORREF color);
QDWIN_API HBRUSH CreateHatchBrush(int hatch, COLORREF color);
QDWIN_API HBRUSH CreatePatternBrush(HBITMAP bitmap);
QDWIN_API HBRUSH CreateBrushIndirect(const LOGBRUSH* brush);

/* ---- bitmaps ---- */
typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  /* Bytes from one row to the next, padding included. Step through rows with this rather than with
     bmWidth times the pixel size. */
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  /* The fields before it end at byte 20, so four bytes of padding align this pointer at 24, as the
     assert checks. */
  LPVOID bmBits;
} BITMAP, *LPBITMAP;
QDWIN_GDI_ASSERT(sizeof(BITMAP) == 32 && offsetof(BITMAP, bmBits) == 24, "BITMAP");

#define BI_RGB 0
#define BI_RLE8 1
#define BI_RLE4 2
#define BI_BITFIELDS 3
#define BI_JPEG 4
#define BI_PNG 5
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1
#pragma pack(push, 2)
/* Two-byte packing puts bfSize at offset 2 and gives the 14 bytes of the file format. Natural
   alignment would move bfSize to 4 and make the record 16 bytes, so headers read straight from a
   file would be misread. */
typedef struct tagBITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
} BITMAPFILEHEADER;
#pragma pack(pop)
QDWIN_GDI_ASSERT(sizeof(BITMAPFILEHEADER) == 14 && offsetof(BITMAPFILEHEADER, bfOffBits) == 10, "BITMAPFILEHEADER");
typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  /* Code that computes sizes needs the absolute value: a height of -100 still means 100 rows. */
  LONG biHeight; /* > 0: bottom-up rows; < 0: top-down */
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  /* May be 0 for BI_RGB, where the size follows from the rows. Each row is padded to a multiple of
     four bytes: 3 pixels of 24 bits take 9 bytes and occupy 12. */
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  /* For 8 bits a pixel or fewer, 0 means the full table of 2 to the power biBitCount, so 256
     entries at 8 bits. */
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER, *LPBITMAPINFOHEADER;
QDWIN_GDI_ASSERT(sizeof(BITMAPINFOHEADER) == 40 && offsetof(BITMAPINFOHEADER, biCompression) == 16, "BITMAPINFOHEADER");
/* One colour is declared, but the table is as long as the format needs. An 8-bit bitmap with a
   full table takes 40 + 256 * 4 = 1064 bytes, so allocate by that sum and not by sizeof. */
typedef struct tagBITMAPINFO { BITMAPINFOHEADER bmiHeader; RGBQUAD bmiColors[1]; } BITMAPINFO, *LPBITMAPINFO;
QDWIN_GDI_ASSERT(sizeof(BITMAPINFO) == 44, "BITMAPINFO");
/* Starts with a BITMAP, so code that knows the shorter record can read the front of this one. The
   three bit fields end at byte 84, and four bytes of padding bring the handle to 88. */
typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION;
QDWIN_GDI_ASSERT(sizeof(DIBSECTION) == 104 && offsetof(DIBSECTION, dshSection) == 88, "DIBSECTION");

/* Bitmaps are 1 or 32 bits a pixel inside (32: BGRA in memory, as a DIB section). */
QDWIN_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
QDWIN_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
/* On success, bits receives the address of the pixels, which belong to the bitmap: the pointer
   dies with the handle and is not freed separately. */
QDWIN_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits,
                                   HANDLE section, DWORD offset);
QDWIN_API int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits,
                        LPBITMAPINFO info, UINT usage);
QDWIN_API int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int src_x, int src_y,
                                UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT usage);
QDWIN_API int StretchDIBits(HDC hdc, int x, int y, int width, int height, int src_x, int src_y,
                            int src_width, int src_height, const void* bits, const BITMAPINFO* info,
                            UINT usage, DWORD rop);
/* Reads the dimension attached to the bitmap as a note, which is separate from its pixel size; the
   pixel size comes from GetObjectW. */
QDWIN_API BOOL GetBitmapDimensionEx(HBITMAP bitmap, LPSIZE size);

/* ---- raster operations ---- */
#define R2_BLACK 1
/* Each R2 value less one is a four-bit truth table, indexed by pen * 2 + destination. R2_COPYPEN
   is 13, so 12 or binary 1100: set where the pen bit is 1. R2_XORPEN is 7, so 6 or 0110: set where
   the two differ. */
#define R2_NOTMERGEPEN 2
#define R2_MASKNOTPEN 3
#define R2_NOTCOPYPEN 4
#define R2_MASKPENNOT 5
#define R2_NOT 6
#define R2_XORPEN 7
#define R2_NOTMASKPEN 8
#define R2_MASKPEN 9
#define R2_NOTXORPEN 10
#define R2_NOP 11
#define R2_MERGENOTPEN 12
#define R2_COPYPEN 13
#define R2_MERGEPENNOT 14
#define R2_MERGEPEN 15
#define R2_WHITE 16
#define SRCCOPY 0x00CC0020u
/* Bits 16 to 23 of these codes are a truth table indexed by pattern * 4 + source * 2 +
   destination. SRCCOPY has 0xCC, binary 11001100, set where the source is 1; SRCAND has 0x88, set
   where source and destination both are. */
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
/* The codes with no source in their table, this one, PATINVERT, DSTINVERT, BLACKNESS and
   WHITENESS, are the ones that suit PatBlt, which has no source context. */
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u
#define NOMIRRORBITMAP 0x80000000u
/* A modifier and not an operation, like NOMIRRORBITMAP: it sits above the table bits and is added
   by OR. SRCCOPY | CAPTUREBLT is 0x40CC0020, so code that compares the operation has to mask it
   off first. */
#define CAPTUREBLT 0x40000000u
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4
#define STRETCH_ANDSCANS BLACKONWHITE
#define STRETCH_ORSCANS WHITEONBLACK
#define STRETCH_DELETESCANS COLORONCOLOR
#define STRETCH_HALFTONE HALFTONE
QDWIN_API int SetROP2(HDC hdc, int rop2);
QDWIN_API int GetROP2(HDC hdc);
QDWIN_API int SetStretchBltMode(HDC hdc, int mode);
QDWIN_API int GetStretchBltMode(HDC hdc);
/* Patterned brushes repeat from this origin, in device units. Without moving it, the pattern of a
   scrolled or separately painted area does not meet that of its neighbour. */
QDWIN_API BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT old);
QDWIN_API BOOL GetBrushOrgEx(HDC hdc, LPPOINT point);
#define ALTERNATE 1
/* Fills what the outline winds around a nonzero number of times, while ALTERNATE fills by odd and
   even crossings. The middle of a five-pointed star drawn in one stroke is filled here and empty
   there. */
#define WINDING 2
QDWIN_API int SetPolyFillMode(HDC hdc, int mode);
QDWIN_API int GetPolyFillMode(HDC hdc);

/* ---- drawing ---- */
QDWIN_API BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT old);
QDWIN_API BOOL GetCurrentPositionEx(HDC hdc, LPPOINT point);
QDWIN_API BOOL LineTo(HDC hdc, int x, int y); /* the end pixel is not drawn */
QDWIN_API BOOL Polyline(HDC hdc, const POINT* points, int count);
QDWIN_API BOOL PolylineTo(HDC hdc, const POINT* points, DWORD count);
QDWIN_API BOOL Polygon(HDC hdc, const POINT* points, int count);
/* The points of the polygons lie one after another, and counts says how many belong to each:
   counts of 3 and 4 consume 7 points. */
QDWIN_API BOOL PolyPolygon(HDC hdc, const POINT* points, const INT* counts, int polygons);
QDWIN_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom); /* right, bottom excluded */
QDWIN_API BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height);
QDWIN_API BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom);
QDWIN_API int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
QDWIN_API int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush);
QDWIN_API BOOL InvertRect(HDC hdc, const RECT* rect);
QDWIN_API BOOL DrawFocusRect(HDC hdc, const RECT* rect);
QDWIN_API BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
QDWIN_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y, DWORD rop);
QDWIN_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                          int src_width, int src_height, DWORD rop);
/* Answers the colour really set, which can differ from the one asked for where the device has to
   approximate it. */
QDWIN_API COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);
QDWIN_API COLORREF GetPixel(HDC hdc, int x, int y);

/* DrawEdge */
#define BDR_RAISEDOUTER 0x0001
#define BDR_SUNKENOUTER 0x0002
#define BDR_RAISEDINNER 0x0004
#define BDR_SUNKENINNER 0x0008
/* A mask covering both outer styles, for testing the outer part of an edge value; BDR_INNER does
   the same for the inner part. */
#define BDR_OUTER (BDR_RAISEDOUTER | BDR_SUNKENOUTER)
#define BDR_INNER (BDR_RAISEDINNER | BDR_SUNKENINNER)
#define BDR_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define BDR_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
/* An edge is one outer and one inner line. Etched is sunken outside and raised inside, 0x2 | 0x4 =
   6, and bump is the reverse, 0x1 | 0x8 = 9. */
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001
#define BF_TOP 0x0002
#define BF_RIGHT 0x0004
#define BF_BOTTOM 0x0008
#define BF_TOPLEFT (BF_TOP | BF_LEFT)
#define BF_TOPRIGHT (BF_TOP | BF_RIGHT)
#define BF_BOTTOMLEFT (BF_BOTTOM | BF_LEFT)
#define BF_BOTTOMRIGHT (BF_BOTTOM | BF_RIGHT)
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_DIAGONAL 0x0010
#define BF_MIDDLE 0x0800
#define BF_SOFT 0x1000
#define BF_ADJUST 0x2000
#define BF_FLAT 0x4000
#define BF_MONO 0x8000
/* The rectangle is not const because BF_ADJUST shrinks it to the area inside the edge, ready for
   the content. */
QDWIN_API BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags);

/* AlphaBlend, GradientFill */
#define AC_SRC_OVER 0x00
/* Example of premultiplied pixels: red 200 at alpha 128 is stored as 200 * 128 / 255, about 100.
   Unscaled colours would come out too bright. */
#define AC_SRC_ALPHA 0x01
/* SourceConstantAlpha applies to the whole source, on top of its pixel alpha: 255 leaves that
   alpha as it is and 0 makes the source invisible. BlendFlags has to be 0. */
typedef struct _BLENDFUNCTION { BYTE BlendOp; BYTE BlendFlags; BYTE SourceConstantAlpha; BYTE AlphaFormat; } BLENDFUNCTION;
QDWIN_GDI_ASSERT(sizeof(BLENDFUNCTION) == 4, "BLENDFUNCTION");
/* Channels are 16 bits wide with the usual 8-bit value in the high byte, so full red 0xFF is
   written 0xFF00. Storing 0x00FF gives nearly black. */
typedef USHORT COLOR16;
typedef struct _TRIVERTEX { LONG x; LONG y; COLOR16 Red; COLOR16 Green; COLOR16 Blue; COLOR16 Alpha; } TRIVERTEX, *PTRIVERTEX;
QDWIN_GDI_ASSERT(sizeof(TRIVERTEX) == 16, "TRIVERTEX");
/* The two members are indices into the vertex array passed to GradientFill, not coordinates. Two
   corners at positions 0 and 1 are the pair {0, 1}, and meshes can share vertices. */
typedef struct _GRADIENT_RECT { ULONG UpperLeft; ULONG LowerRight; } GRADIENT_RECT;
typedef struct _GRADIENT_TRIANGLE { ULONG Vertex1; ULONG Vertex2; ULONG Vertex3; } GRADIENT_TRIANGLE;
#define GRADIENT_FILL_RECT_H 0x00000000
#define GRADIENT_FILL_RECT_V 0x00000001
#define GRADIENT_FILL_TRIANGLE 0x00000002
/* blend.AlphaFormat AC_SRC_ALPHA expects premultiplied source pixels, as on Windows. */
QDWIN_API BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                          int src_width, int src_height, BLENDFUNCTION blend);
/* The mode decides how meshes is read: GRADIENT_RECT for the two rectangle modes,
   GRADIENT_TRIANGLE for the triangle mode. The pointer is untyped, so the compiler cannot catch a
   mismatch. mesh_count counts meshes, not indices. */
QDWIN_API BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, ULONG vertex_count, void* meshes,
                            ULONG mesh_count, ULONG mode);

/* ---- regions and clipping ---- */
#define ERROR 0
/* An empty result is still a success, so callers check for failure against ERROR (0) and for
   emptiness against this value. */
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
/* A second name for the same 0. ERROR is a plain macro, so an enumerator or variable of that name
   in a file that includes this header would be replaced by 0. */
#define RGN_ERROR ERROR
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5
QDWIN_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
QDWIN_API HRGN CreateRectRgnIndirect(const RECT* rect);
QDWIN_API HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
QDWIN_API HRGN CreateEllipticRgn(int left, int top, int right, int bottom);
QDWIN_API HRGN CreatePolygonRgn(const POINT* points, int count, int fill_mode);
QDWIN_API BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
/* The destination has to be an existing region, which is overwritten; it may also be one of the
   sources. RGN_COPY takes src1 alone, and RGN_DIFF keeps what lies in src1 but not in src2, so
   there the order of the sources matters. */
QDWIN_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
QDWIN_API int OffsetRgn(HRGN region, int dx, int dy);
QDWIN_API BOOL PtInRegion(HRGN region, int x, int y);
QDWIN_API BOOL RectInRegion(HRGN region, const RECT* rect);
QDWIN_API int GetRgnBox(HRGN region, LPRECT rect);
QDWIN_API BOOL EqualRgn(HRGN a, HRGN b);
QDWIN_API BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
QDWIN_API BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height);
QDWIN_API BOOL PaintRgn(HDC hdc, HRGN region);
QDWIN_API BOOL InvertRgn(HDC hdc, HRGN region);
/* Region coordinates are device units, as on Windows. */
QDWIN_API int SelectClipRgn(HDC hdc, HRGN region);
QDWIN_API int ExtSelectClipRgn(HDC hdc, HRGN region, int mode);
/* Takes logical units, unlike the region calls above it. Under a mapping mode other than MM_TEXT
   the same numbers therefore describe different areas in the two families. */
QDWIN_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
QDWIN_API int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
QDWIN_API int OffsetClipRgn(HDC hdc, int dx, int dy);
QDWIN_API int GetClipBox(HDC hdc, LPRECT rect); /* logical units */
QDWIN_API int GetClipRgn(HDC hdc, HRGN region); /* 1 with a clip region, 0 without, -1 on error */
QDWIN_API BOOL PtVisible(HDC hdc, int x, int y);
QDWIN_API BOOL RectVisible(HDC hdc, const RECT* rect);

/* ---- enhanced metafiles ---- */
#define EMR_HEADER 1
#define EMR_POLYBEZIER 2
#define EMR_POLYGON 3
#define EMR_POLYLINE 4
#define EMR_POLYBEZIERTO 5
#define EMR_POLYLINETO 6
#define EMR_POLYPOLYLINE 7
#define EMR_POLYPOLYGON 8
#define EMR_SETWINDOWEXTEX 9
#define EMR_SETWINDOWORGEX 10
#define EMR_SETVIEWPORTEXTEX 11
#define EMR_SETVIEWPORTORGEX 12
#define EMR_SETBRUSHORGEX 13
#define EMR_EOF 14
#define EMR_SETPIXELV 15
#define EMR_SETMAPPERFLAGS 16
#define EMR_SETMAPMODE 17
#define EMR_SETBKMODE 18
#define EMR_SETPOLYFILLMODE 19
#define EMR_SETROP2 20
#define EMR_SETSTRETCHBLTMODE 21
#define EMR_SETTEXTALIGN 22
#define EMR_SETCOLORADJUSTMENT 23
#define EMR_SETTEXTCOLOR 24
#define EMR_SETBKCOLOR 25
#define EMR_OFFSETCLIPRGN 26
#define EMR_MOVETOEX 27
#define EMR_SETMETARGN 28
#define EMR_EXCLUDECLIPRECT 29
#define EMR_INTERSECTCLIPRECT 30
#define EMR_SCALEVIEWPORTEXTEX 31
#define EMR_SCALEWINDOWEXTEX 32
#define EMR_SAVEDC 33
#define EMR_RESTOREDC 34
#define EMR_SETWORLDTRANSFORM 35
#define EMR_MODIFYWORLDTRANSFORM 36
#define EMR_SELECTOBJECT 37
#define EMR_CREATEPEN 38
#define EMR_CREATEBRUSHINDIRECT 39
#define EMR_DELETEOBJECT 40
#define EMR_ANGLEARC 41
#define EMR_ELLIPSE 42
#define EMR_RECTANGLE 43
#define EMR_ROUNDRECT 44
#define EMR_ARC 45
#define EMR_CHORD 46
#define EMR_PIE 47
#define EMR_SELECTPALETTE 48
#define EMR_CREATEPALETTE 49
#define EMR_SETPALETTEENTRIES 50
#define EMR_RESIZEPALETTE 51
#define EMR_REALIZEPALETTE 52
#define EMR_EXTFLOODFILL 53
#define EMR_LINETO 54
#define EMR_ARCTO 55
#define EMR_POLYDRAW 56
#define EMR_SETARCDIRECTION 57
#define EMR_SETMITERLIMIT 58
#define EMR_BEGINPATH 59
#define EMR_ENDPATH 60
#define EMR_CLOSEFIGURE 61
#define EMR_FILLPATH 62
#define EMR_STROKEANDFILLPATH 63
#define EMR_STROKEPATH 64
#define EMR_FLATTENPATH 65
#define EMR_WIDENPATH 66
#define EMR_SELECTCLIPPATH 67
#define EMR_ABORTPATH 68
#define EMR_GDICOMMENT 70
#define EMR_FILLRGN 71
#define EMR_FRAMERGN 72
#define EMR_INVERTRGN 73
#define EMR_PAINTRGN 74
#define EMR_EXTSELECTCLIPRGN 75
#define EMR_BITBLT 76
#define EMR_STRETCHBLT 77
#define EMR_MASKBLT 78
#define EMR_PLGBLT 79
#define EMR_SETDIBITSTODEVICE 80
#define EMR_STRETCHDIBITS 81
#define EMR_EXTCREATEFONTINDIRECTW 82
#define EMR_EXTTEXTOUTA 83
#define EMR_EXTTEXTOUTW 84
#define EMR_POLYBEZIER16 85
/* The types ending in 16 hold the same drawing as their namesakes, EMR_POLYGON for this one, but
   with 16-bit coordinates. A reader has to choose the point size by the type. */
#define EMR_POLYGON16 86
#define EMR_POLYLINE16 87
#define EMR_POLYBEZIERTO16 88
#define EMR_POLYLINETO16 89
#define EMR_POLYPOLYLINE16 90
#define EMR_POLYPOLYGON16 91
#define EMR_POLYDRAW16 92
#define EMR_CREATEMONOBRUSH 93
#define EMR_CREATEDIBPATTERNBRUSHPT 94
#define EMR_EXTCREATEPEN 95
#define EMR_POLYTEXTOUTA 96
#define EMR_POLYTEXTOUTW 97
#define EMR_SETICMMODE 98
#define EMR_CREATECOLORSPACE 99
#define EMR_SETCOLORSPACE 100
#define EMR_DELETECOLORSPACE 101
#define EMR_GLSRECORD 102
#define EMR_GLSBOUNDEDRECORD 103
#define EMR_PIXELFORMAT 104
#define EMR_SETLAYOUT 115
/* Stands after EMR_SETLAYOUT although its number is lower, so the list is not strictly ascending
   here. */
#define EMR_ALPHABLEND 114
#define EMR_TRANSPARENTBLT 116
#define EMR_GRADIENTFILL 118
#define EMR_SETTEXTJUSTIFICATION 120
#define EMR_MIN 1
/* Bounds the type numbers, but not every number below it has a name: 69, 105 to 113, 117, 119, 121
   and 122 have none here. A switch over types needs a default case. */
#define EMR_MAX 122
/* Stored at offset 40 of the header, after the two type and size words and two rectangles, as the
   little-endian bytes 20 45 4D 46. */
#define ENHMETA_SIGNATURE 0x464D4520u

typedef struct tagENHMETAHEADER {
  DWORD iType; /* EMR_HEADER */
  /* Bytes in this header record, description included, and also the step to the next record. Check
     it before reading the last fields: a header of 88 bytes ends just before cbPixelFormat. */
  DWORD nSize;
  RECTL rclBounds;  /* device units, inclusive */
  /* To get pixels on the reference device, multiply by szlDevice and divide by 100 *
     szlMillimeters. A frame 5000 wide (50 mm) on a device of 1920 pixels and 480 mm gives 5000 *
     1920 / 48000 = 200. */
  RECTL rclFrame;   /* .01 mm, inclusive */
  DWORD dSignature; /* ENHMETA_SIGNATURE */
  DWORD nVersion;
  DWORD nBytes;
  DWORD nRecords;
  /* Counts the slots of the handle table, with slot 0 reserved, so a metafile that creates two
     objects has at least 3. */
  WORD nHandles;
  WORD sReserved;
  DWORD nDescription;
  /* A byte offset from the start of the header, while nDescription counts characters. Both are 0
     when there is no description. */
  DWORD offDescription;
  DWORD nPalEntries;
  SIZEL szlDevice;      /* reference device, pixels */
  SIZEL szlMillimeters; /* reference device, millimetres */
  DWORD cbPixelFormat;
  DWORD offPixelFormat;
  DWORD bOpenGL;
  SIZEL szlMicrometers;
} ENHMETAHEADER, *LPENHMETAHEADER;
QDWIN_GDI_ASSERT(sizeof(ENHMETAHEADER) == 108 && offsetof(ENHMETAHEADER, rclFrame) == 24 &&
                     offsetof(ENHMETAHEADER, szlDevice) == 72 && offsetof(ENHMETAHEADER, szlMillimeters) == 80,
                 "ENHMETAHEADER");
/* The common front of every record. The parameters run on past the one declared entry, up to nSize
   bytes from the start of the record, and the next record begins there. */
typedef struct tagENHMETARECORD { DWORD iType; DWORD nSize; DWORD dParm[1]; } ENHMETARECORD, *LPENHMETARECORD;
QDWIN_GDI_ASSERT(sizeof(ENHMETARECORD) == 12, "ENHMETARECORD");
/* The record of a GdiComment: cbData bytes follow at Data. */
typedef struct tagEMRGDICOMMENT { DWORD iType; DWORD nSize; DWORD cbData; BYTE Data[1]; } EMRGDICOMMENT;
/* The struct itself is padded to 16 bytes, so the size of a comment comes from this offset and not
   from sizeof: 5 bytes of data end at 17, and the record is rounded up to 20. */
QDWIN_GDI_ASSERT(offsetof(EMRGDICOMMENT, Data) == 12, "EMRGDICOMMENT");
typedef struct tagHANDLETABLE { HGDIOBJ objectHandle[1]; } HANDLETABLE, *LPHANDLETABLE;
/* Called once for each record; a nonzero answer goes on and 0 stops the enumeration. The table and
   the object count are passed on to PlayEnhMetaFileRecord, so that records which create, select
   and delete objects find the same handles. */
typedef int (*ENHMFENUMPROC)(HDC hdc, HANDLETABLE* table, const ENHMETARECORD* record, int objects, LPARAM data);

/* reference: a DC whose resolution the metafile takes (null: the screen); frame in .01 mm
 * (null: the bounds of what is drawn). */
QDWIN_API HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description);
/* Ends the recording context from CreateEnhMetaFileW, which must not be used afterwards, and hands
   over a metafile that the caller releases with DeleteEnhMetaFile. */
QDWIN_API HENHMETAFILE CloseEnhMetaFile(HDC hdc);
QDWIN_API BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
/* Plays the records, scaling the frame onto rect (logical units of hdc). */
QDWIN_API BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE metafile, const RECT* rect);
QDWIN_API BOOL PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE table, const ENHMETARECORD* record, UINT objects);
QDWIN_API BOOL EnumEnhMetaFile(HDC hdc, HENHMETAFILE metafile, ENHMFENUMPROC callback, LPVOID data, const RECT* rect);
/* The bytes of the metafile (size query with a null buffer); SetEnhMetaFileBits reads them back. */
QDWIN_API UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE buffer);
QDWIN_API HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
QDWIN_API HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE metafile, LPCWSTR file); /* file null: in memory */
QDWIN_API HENHMETAFILE GetEnhMetaFileW(LPCWSTR file);
QDWIN_API UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, LPENHMETAHEADER header);
/* Stores private bytes in the metafile as an EMR_GDICOMMENT record; they draw nothing, and a
   reader that does not know them skips them. */
QDWIN_API BOOL GdiComment(HDC hdc, UINT size, const BYTE* data);

/* ---- printers ---- */
#define CCHDEVICENAME 32
#define CCHFORMNAME 32
#define DM_SPECVERSION 0x0401
#define DM_ORIENTATION 0x00000001
/* These bits go into dmFields and say which members hold a value. Setting dmPaperSize without this
   bit leaves the driver free to ignore it; orientation and paper size together are 0x3. */
#define DM_PAPERSIZE 0x00000002
#define DM_PAPERLENGTH 0x00000004
#define DM_PAPERWIDTH 0x00000008
#define DM_SCALE 0x00000010
#define DM_POSITION 0x00000020
#define DM_NUP 0x00000040
#define DM_DISPLAYORIENTATION 0x00000080
#define DM_COPIES 0x00000100
#define DM_DEFAULTSOURCE 0x00000200
#define DM_PRINTQUALITY 0x00000400
#define DM_COLOR 0x00000800
#define DM_DUPLEX 0x00001000
#define DM_YRESOLUTION 0x00002000
#define DM_TTOPTION 0x00004000
#define DM_COLLATE 0x00008000
#define DM_FORMNAME 0x00010000
#define DM_LOGPIXELS 0x00020000
#define DM_BITSPERPEL 0x00040000
#define DM_PELSWIDTH 0x00080000
#define DM_PELSHEIGHT 0x00100000
#define DM_DISPLAYFLAGS 0x00200000
#define DM_DISPLAYFREQUENCY 0x00400000
#define DM_MEDIATYPE 0x02000000
#define DM_DITHERTYPE 0x04000000
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMPAPER_LETTER 1
#define DMPAPER_LEGAL 5
#define DMPAPER_EXECUTIVE 7
#define DMPAPER_A3 8
#define DMPAPER_A4 9
#define DMPAPER_A5 11
#define DMPAPER_B5 13
#define DMPAPER_ENV_10 20
#define DMPAPER_ENV_DL 27
#define DMPAPER_USER 256
#define DMBIN_UPPER 1
/* Shares the value of DMBIN_UPPER, so a stored 1 does not tell which name was meant. */
#define DMBIN_ONLYONE 1
#define DMBIN_LOWER 2
#define DMBIN_MANUAL 4
#define DMBIN_AUTO 7
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1
/* The qualities are negative to keep them apart from a resolution: a positive dmPrintQuality is
   dots per inch, so 600 and -4 are both valid. */
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)
#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3

struct _devicemodeW {
  WCHAR dmDeviceName[CCHDEVICENAME];
  WORD dmSpecVersion;
  WORD dmDriverVersion;
  WORD dmSize;
  /* A full copy takes dmSize + dmDriverExtra bytes: with 100 driver bytes, 220 + 100 = 320.
     Copying by sizeof or assignment loses the tail while this count still promises it. */
  WORD dmDriverExtra; /* driver bytes that follow the record */
  DWORD dmFields;
  /* Both views share the same 16 bytes. dmPosition lies over the orientation and the three paper
     members, so writing a display position destroys them; dmFields tells which view is valid. */
  union {
    struct {
      SHORT dmOrientation;
      SHORT dmPaperSize;
      /* A SHORT in tenths of a millimetre: A4 is 2970 long and 2100 wide, and the longest
         expressible sheet is 32767, about 3.27 m. */
      SHORT dmPaperLength; /* .1 mm */
      SHORT dmPaperWidth;  /* .1 mm */
      SHORT dmScale;
      SHORT dmCopies;
      SHORT dmDefaultSource;
      SHORT dmPrintQuality;
    } print;
    struct {
      POINTL dmPosition;
      DWORD dmDisplayOrientation;
      DWORD dmDisplayFixedOutput;
    } display;
  } u;
  SHORT dmColor;
  SHORT dmDuplex;
  SHORT dmYResolution;
  SHORT dmTTOption;
  SHORT dmCollate;
  WCHAR dmFormName[CCHFORMNAME];
  WORD dmLogPixels;
  DWORD dmBitsPerPel;
  DWORD dmPelsWidth;
  DWORD dmPelsHeight;
  union {
    DWORD dmDisplayFlags;
    DWORD dmNup;
  } u2;
  DWORD dmDisplayFrequency;
  DWORD dmICMMethod;
  DWORD dmICMIntent;
  DWORD dmMediaType;
  DWORD dmDitherType;
  DWORD dmReserved1;
  DWORD dmReserved2;
  DWORD dmPanningWidth;
  DWORD dmPanningHeight;
};
typedef DEVMODEW *PDEVMODEW, *LPDEVMODEW;
/* The printer members by their Windows names (the unions are named here for C11). */
#define dmOrientation u.print.dmOrientation
/* Defined after the record, so its own member names stay as written, and a macro is not expanded
   again inside itself. From here on these words are rewritten wherever they appear, so a variable
   called dmScale or dmCopies would not compile. */
#define dmPaperSize u.print.dmPaperSize
#define dmPaperLength u.print.dmPaperLength
#define dmPaperWidth u.print.dmPaperWidth
#define dmScale u.print.dmScale
#define dmCopies u.print.dmCopies
#define dmDefaultSource u.print.dmDefaultSource
#define dmPrintQuality u.print.dmPrintQuality
#define dmPosition u.display.dmPosition
#define dmDisplayOrientation u.display.dmDisplayOrientation
#define dmDisplayFixedOutput u.display.dmDisplayFixedOutput
#define dmDisplayFlags u2.dmDisplayFlags
/* Lies over dmDisplayFlags in the same four bytes; DM_NUP or DM_DISPLAYFLAGS in dmFields says
   which one is meant. */
#define dmNup u2.dmNup
QDWIN_GDI_ASSERT(sizeof(DEVMODEW) == 220, "DEVMODEW");
/* Member names such as dmOrientation pass through the macros above, so these checks reach into the
   named unions and also verify the macros. */
QDWIN_GDI_ASSERT(offsetof(DEVMODEW, dmSpecVersion) == 64 && offsetof(DEVMODEW, dmSize) == 68 &&
                     offsetof(DEVMODEW, dmFields) == 72 && offsetof(DEVMODEW, dmOrientation) == 76 &&
                     offsetof(DEVMODEW, dmPaperSize) == 78 && offsetof(DEVMODEW, dmCopies) == 86 &&
                     offsetof(DEVMODEW, dmColor) == 92 && offsetof(DEVMODEW, dmDuplex) == 94 &&
                     offsetof(DEVMODEW, dmCollate) == 100 && offsetof(DEVMODEW, dmFormName) == 102 &&
                     offsetof(DEVMODEW, dmLogPixels) == 166 && offsetof(DEVMODEW, dmBitsPerPel) == 168 &&
                     offsetof(DEVMODEW, dmPanningHeight) == 216,
                 "DEVMODEW offsets");

/* Offsets in WCHARs from the start of the record to three strings that follow it. */
typedef struct tagDEVNAMES { WORD wDriverOffset; WORD wDeviceOffset; WORD wOutputOffset; WORD wDefault; } DEVNAMES, *LPDEVNAMES;
#define DN_DEFAULTPRN 0x0001
QDWIN_GDI_ASSERT(sizeof(DEVNAMES) == 8, "DEVNAMES");

/* The answer decides: FALSE cancels the job and a nonzero value lets it go on. The error argument
   is 0 or one of the SP_ codes below. */
typedef BOOL (*ABORTPROC)(HDC hdc, int error);
typedef struct _DOCINFOW {
  /* Set to sizeof(DOCINFOW), 40, before the call. */
  int cbSize;
  LPCWSTR lpszDocName;
  LPCWSTR lpszOutput; /* the PDF file to write; null: a file in the spool folder */
  LPCWSTR lpszDatatype;
  DWORD fwType;
} DOCINFOW, *LPDOCINFOW;
QDWIN_GDI_ASSERT(sizeof(DOCINFOW) == 40 && offsetof(DOCINFOW, lpszDocName) == 8 && offsetof(DOCINFOW, fwType) == 32, "DOCINFOW");
#define SP_ERROR (-1)
#define SP_APPABORT (-2)
#define SP_USERABORT (-3)
#define SP_OUTOFDISK (-4)
#define SP_OUTOFMEMORY (-5)
QDWIN_API int StartDocW(HDC hdc, const DOCINFOW* info); /* the job id (> 0), SP_ERROR on failure */
/* Closes the sequence StartDocW, then StartPage and EndPage around each page. AbortDoc takes its
   place when the job is to be dropped. */
QDWIN_API int EndDoc(HDC hdc);
QDWIN_API int AbortDoc(HDC hdc);
QDWIN_API int StartPage(HDC hdc);
QDWIN_API int EndPage(HDC hdc);
QDWIN_API int SetAbortProc(HDC hdc, ABORTPROC proc);

/* DeviceCapabilitiesW */
#define DC_FIELDS 1
/* The answers to DC_PAPERS, DC_PAPERSIZE and DC_PAPERNAMES run in parallel: entry i of each
   describes the same paper. The bins pair up in the same way through DC_BINS and DC_BINNAMES. */
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_BINADJUST 19
#define DC_EMF_COMPLIANT 20
#define DC_DATATYPE_PRODUCED 21
#define DC_COLLATE 22
#define DC_MANUFACTURER 23
#define DC_MODEL 24
#define DC_PERSONALITY 25
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_PRINTERMEM 28
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#define DC_NUP 33
#define DC_MEDIATYPENAMES 34
#define DC_MEDIATYPES 35
/* Names stand at fixed steps, so the third starts at WCHAR 128. One that fills its 64 characters
   has no terminating zero, so copy with a limit. */
#define CCHPAPERNAME 64 /* DC_PAPERNAMES: 64 WCHARs a name */
#define CCHBINNAME 24   /* DC_BINNAMES: 24 WCHARs a name */
/* DC_PAPERS: WORDs; DC_PAPERSIZE: POINTs in .1 mm; DC_BINS: WORDs; DC_ENUMRESOLUTIONS: LONG
 * pairs. Answers the count (output null: the count only), -1 on error. */
QDWIN_API int DeviceCapabilitiesW(LPCWSTR device, LPCWSTR port, WORD capability, LPWSTR output,
                                  const DEVMODEW* devmode);

#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
/* The records differ by level and the buffer is untyped, so the level passed to EnumPrintersW has
   to match the struct it is read as: 4 for this one. */
typedef struct _PRINTER_INFO_4W { LPWSTR pPrinterName; LPWSTR pServerName; DWORD Attributes; } PRINTER_INFO_4W;
QDWIN_GDI_ASSERT(sizeof(PRINTER_INFO_4W) == 24, "PRINTER_INFO_4W");
typedef struct _PRINTER_INFO_5W {
  LPWSTR pPrinterName;
  LPWSTR pPortName;
  DWORD Attributes;
  DWORD DeviceNotSelectedTimeout;
  DWORD TransmissionRetryTimeout;
} PRINTER_INFO_5W;
QDWIN_GDI_ASSERT(sizeof(PRINTER_INFO_5W) == 32, "PRINTER_INFO_5W");
typedef struct _PRINTER_INFO_2W {
  LPWSTR pServerName;
  LPWSTR pPrinterName;
  LPWSTR pShareName;
  LPWSTR pPortName;
  LPWSTR pDriverName;
  LPWSTR pComment;
  LPWSTR pLocation;
  LPDEVMODEW pDevMode;
  LPWSTR pSepFile;
  LPWSTR pPrintProcessor;
  LPWSTR pDatatype;
  LPWSTR pParameters;
  void* pSecurityDescriptor;
  /* Thirteen pointers precede it, 13 * 8 = 104 bytes, and eight DWORDs from here bring the record
     to 136. */
  DWORD Attributes;
  DWORD Priority;
  DWORD DefaultPriority;
  DWORD StartTime;
  DWORD UntilTime;
  DWORD Status;
  DWORD cJobs;
  DWORD AveragePPM;
} PRINTER_INFO_2W;
QDWIN_GDI_ASSERT(sizeof(PRINTER_INFO_2W) == 136 && offsetof(PRINTER_INFO_2W, Attributes) == 104, "PRINTER_INFO_2W");
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
/* Fills buffer with the records and their strings (levels 2, 4, 5); needed gets the size. */
QDWIN_API BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size,
                             LPDWORD needed, LPDWORD returned);
QDWIN_API BOOL GetDefaultPrinterW(LPWSTR buffer, LPDWORD size); /* size in WCHARs with the null */
typedef struct _PRINTER_DEFAULTSW { LPWSTR pDatatype; LPDEVMODEW pDevMode; DWORD DesiredAccess; } PRINTER_DEFAULTSW;
QDWIN_API BOOL OpenPrinterW(LPWSTR name, HANDLE* printer, PRINTER_DEFAULTSW* defaults);
/* Each handle that OpenPrinterW stores has to be closed here. */
QDWIN_API BOOL ClosePrinter(HANDLE printer);
/* The mode bits of DocumentPropertiesW reuse the numbers of the dmFields bits: DM_UPDATE equals
   DM_ORIENTATION and DM_COPY equals DM_PAPERSIZE. They are told apart by where they are used. */
#define DM_UPDATE 1
#define DM_COPY 2
#define DM_PROMPT 4
#define DM_MODIFY 8
#define DM_IN_BUFFER DM_MODIFY
#define DM_IN_PROMPT DM_PROMPT
#define DM_OUT_BUFFER DM_COPY
#define DM_OUT_DEFAULT DM_UPDATE
/* mode 0: the size of a DEVMODEW for the printer; DM_OUT_BUFFER: its defaults, merged with
 * the fields of input under DM_IN_BUFFER. IDOK (1) on success, negative on error. */
QDWIN_API LONG DocumentPropertiesW(HWND hwnd, HANDLE printer, LPWSTR device, PDEVMODEW output,
                                   PDEVMODEW input, DWORD mode);

QDWIN_API BOOL GdiFlush(void);

/* Closes the block opened near the top before gdi_text.h is read, so the text header finds the
   types above already declared. */
QDWIN_END_DECLS

#include "qdwin/gdi_text.h"

#endif
