/* The GDI part of the qdwin test interface: what is on the screen and what GDI holds. */
#ifndef QDWIN_TEST_GDI_H
#define QDWIN_TEST_GDI_H

#include "qdwin/gdi.h"

QDWIN_BEGIN_DECLS

/* Writes the window's rectangle of the desktop as PNG (TRUE on success). */
QDWIN_API BOOL QdTestSaveWindowPng(HWND hwnd, const char* path);
/* Writes the whole desktop surface (1920x1080) as PNG. */
QDWIN_API BOOL QdTestSaveDesktopPng(const char* path);
/* The desktop pixel at (x, y) of the window's client area; CLR_INVALID outside the desktop. */
QDWIN_API COLORREF QdTestGetPixel(HWND hwnd, int x, int y);
/* Live objects of one kind, stock objects not counted: OBJ_PEN, OBJ_BRUSH, OBJ_FONT,
 * OBJ_BITMAP, OBJ_REGION, OBJ_DC (all DCs, metafile DCs included), OBJ_ENHMETAFILE. */
QDWIN_API UINT QdTestCountGdiObjects(UINT kind);
/* The UTF-8 path of the PDF the last StartDocW opened (its length; the buffer gets as much
 * as fits, null-terminated). */
QDWIN_API int QdTestGetLastPrintFile(char* buffer, int capacity);
/* The spooler log: one line per job call on a printer DC since the last reset ("StartDoc",
 * "StartDoc failed", "StartPage", "EndPage", "EndDoc", "AbortDoc", "ResetDC orientation=N"),
 * each ended by a newline. Answers its length; the buffer gets as much as fits, null-terminated. */
QDWIN_API int QdTestGetSpoolLog(char* buffer, int capacity);
QDWIN_API void QdTestResetSpoolLog(void);
/* Paints the whole desktop one colour (tests start from a known screen). */
QDWIN_API void QdTestClearDesktop(COLORREF color);
/* Text output calls (ExtTextOutW, TextOutW) into DCs of the window since the last reset;
 * null: all calls, DCs without a window included. */
QDWIN_API UINT QdTestCountTextOutput(HWND hwnd);
/* Bit-block transfers (BitBlt, StretchBlt) into DCs of the window since the same reset: what
 * a repaint through an off-screen bitmap shows. */
QDWIN_API UINT QdTestCountBlits(HWND hwnd);
QDWIN_API void QdTestResetTextOutput(void);
/* While set, GetGlyphIndicesW fails with GDI_ERROR (a font whose character map cannot be read). */
QDWIN_API void QdTestFailGlyphIndices(BOOL fail);

QDWIN_END_DECLS

#endif
