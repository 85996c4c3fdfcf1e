/* The input-method part of the qdwin test interface: the test plays the input method of a
 * window's input context (the focus window for a null window). Each call sends what an input
 * method sends, at once. */
#ifndef QDWIN_TEST_IMM_H
#define QDWIN_TEST_IMM_H

#include "qdwin/imm.h"
#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

/* Opens the context (IMN_SETOPENSTATUS when it was closed) and sends WM_IME_STARTCOMPOSITION. */
QDWIN_API BOOL QdTestImeStartComposition(HWND window);
/* The new composition string with one attribute a character (null: none) and the cursor
 * (negative: none); sends WM_IME_COMPOSITION with GCS_COMPSTR and, as given, GCS_COMPATTR
 * and GCS_CURSORPOS. */
QDWIN_API BOOL QdTestImeSetComposition(HWND window, LPCWSTR text, const BYTE* attributes, LONG cursor);
/* Sends the result (WM_IME_COMPOSITION with GCS_RESULTSTR), then WM_IME_ENDCOMPOSITION. */
QDWIN_API BOOL QdTestImeCommit(HWND window, LPCWSTR result);
/* Sends WM_IME_COMPOSITION with 0, then WM_IME_ENDCOMPOSITION. */
QDWIN_API BOOL QdTestImeCancel(HWND window);

typedef struct QD_IME_STATE {
  BOOL open;
  BOOL composing;
  BOOL font_set;
  LOGFONTW font;
  COMPOSITIONFORM composition_form;
  CANDIDATEFORM candidate_form;
  DWORD last_action; /* the last ImmNotifyIME */
  DWORD last_index;
} QD_IME_STATE;
QDWIN_API BOOL QdTestImeGetState(HWND window, QD_IME_STATE* state);
/* While set, ImmGetCompositionStringW answers IMM_ERROR_GENERAL. */
QDWIN_API void QdTestImeFailStrings(BOOL fail);
/* Forgets every input context. */
QDWIN_API void QdTestImeReset(void);

QDWIN_END_DECLS

#endif
