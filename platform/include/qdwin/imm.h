/* IMM32: the input context of a window and its composition, with Windows names, values and
 * 64-bit layouts.
 *
 * There is one input method, scripted by tests (qdwin/test_imm.h): a keyboard layout whose
 * high word is 0xE0nn is an input method editor. A window's input context keeps the
 * composition string with its clause attributes and cursor, the result string, the open
 * status, the composition font and the composition and candidate window positions. */
#ifndef QDWIN_IMM_H
#define QDWIN_IMM_H

#include "qdwin/types.h"
#include "qdwin/gdi_text.h"

QDWIN_BEGIN_DECLS

/* ImmGetCompositionStringW indexes */
#define GCS_COMPREADSTR 0x0001
#define GCS_COMPSTR 0x0008
#define GCS_COMPATTR 0x0010
#define GCS_CURSORPOS 0x0080
#define GCS_RESULTSTR 0x0800
#define IMM_ERROR_NODATA (-1)
#define IMM_ERROR_GENERAL (-2)

/* composition attributes */
#define ATTR_INPUT 0x00
#define ATTR_TARGET_CONVERTED 0x01
#define ATTR_CONVERTED 0x02
#define ATTR_TARGET_NOTCONVERTED 0x03
#define ATTR_INPUT_ERROR 0x04

/* WM_IME_NOTIFY */
#define IMN_SETOPENSTATUS 0x0008

/* ImmNotifyIME */
#define NI_COMPOSITIONSTR 0x0015
#define CPS_COMPLETE 0x0001
#define CPS_CANCEL 0x0004

/* WM_IME_SETCONTEXT lParam */
#define ISC_SHOWUICOMPOSITIONWINDOW 0x80000000

/* COMPOSITIONFORM and CANDIDATEFORM styles */
#define CFS_DEFAULT 0x0000
#define CFS_RECT 0x0001
#define CFS_POINT 0x0002
#define CFS_FORCE_POSITION 0x0020
#define CFS_CANDIDATEPOS 0x0040
#define CFS_EXCLUDE 0x0080

typedef struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
} COMPOSITIONFORM, *LPCOMPOSITIONFORM;

typedef struct CANDIDATEFORM {
  DWORD dwIndex;
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
} CANDIDATEFORM, *LPCANDIDATEFORM;

#ifdef __cplusplus
static_assert(sizeof(COMPOSITIONFORM) == 28, "COMPOSITIONFORM is 28 bytes");
static_assert(sizeof(CANDIDATEFORM) == 32, "CANDIDATEFORM is 32 bytes");
#endif

/* The window's input context; null for a window that is not alive. */
QDWIN_API HIMC ImmGetContext(HWND window);
QDWIN_API BOOL ImmReleaseContext(HWND window, HIMC context);
/* Bytes of the string (GCS_COMPSTR, GCS_RESULTSTR), of the attributes (GCS_COMPATTR, one a
 * character) or the cursor position in characters (GCS_CURSORPOS); with a buffer too small
 * only the size is answered. IMM_ERROR_GENERAL for a bad context or index. */
QDWIN_API LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes);
QDWIN_API BOOL ImmSetCompositionFontW(HIMC context, const LOGFONTW* font);
QDWIN_API BOOL ImmGetCompositionFontW(HIMC context, LOGFONTW* font);
QDWIN_API BOOL ImmSetCompositionWindow(HIMC context, const COMPOSITIONFORM* form);
QDWIN_API BOOL ImmSetCandidateWindow(HIMC context, const CANDIDATEFORM* form);
/* NI_COMPOSITIONSTR with CPS_COMPLETE sends the open composition as the result
 * (WM_IME_COMPOSITION with GCS_RESULTSTR, then WM_IME_ENDCOMPOSITION); CPS_CANCEL sends
 * WM_IME_COMPOSITION with 0, then WM_IME_ENDCOMPOSITION. */
QDWIN_API BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD value);
QDWIN_API BOOL ImmGetOpenStatus(HIMC context);
/* Sends WM_IME_NOTIFY IMN_SETOPENSTATUS to the context's window when the status changes. */
QDWIN_API BOOL ImmSetOpenStatus(HIMC context, BOOL open);
QDWIN_API BOOL ImmIsIME(HKL layout);

QDWIN_END_DECLS

#endif
