/* The script layer with the Windows script interface: itemising text into runs of one script and
 * one bidirectional level, shaping a run into glyphs with their cluster map, placing them,
 * justification offsets (kashida places in Arabic), line and character break opportunities,
 * and the visual order of runs.
 *
 * Glyphs of a right-to-left run come back in visual order (left to right on the screen), as
 * Windows returns them; the cluster map gives, for each character, the glyph that starts its
 * cluster. Advances are in the logical units of the DC, like text extents. SCRIPT_ANALYSIS
 * eScript values are this layer's own script numbers, meaningful only to it. */
#ifndef QDWIN_SCRIPT_H
#define QDWIN_SCRIPT_H

#include "qdwin/gdi.h"

QDWIN_BEGIN_DECLS

#define SCRIPT_UNDEFINED 0
#define USP_E_SCRIPT_NOT_IN_FONT ((HRESULT)0x80040200)
#define E_PENDING ((HRESULT)0x8000000A)

typedef void* SCRIPT_CACHE;

typedef struct tag_SCRIPT_CONTROL {
  DWORD uDefaultLanguage : 16;
  DWORD fContextDigits : 1;
  DWORD fInvertPreBoundDir : 1;
  DWORD fInvertPostBoundDir : 1;
  DWORD fLinkStringBefore : 1;
  DWORD fLinkStringAfter : 1;
  DWORD fNeutralOverride : 1;
  DWORD fNumericOverride : 1;
  DWORD fLegacyBidiClass : 1;
  DWORD fMergeNeutralItems : 1;
  DWORD fUseStandardBidi : 1;
  DWORD fReserved : 6;
} SCRIPT_CONTROL;

typedef struct tag_SCRIPT_STATE {
  WORD uBidiLevel : 5;
  WORD fOverrideDirection : 1;
  WORD fInhibitSymSwap : 1;
  WORD fCharShape : 1;
  WORD fDigitSubstitute : 1;
  WORD fInhibitLigate : 1;
  WORD fDisplayZWG : 1;
  WORD fArabicNumContext : 1;
  WORD fGcpClusters : 1;
  WORD fReserved : 1;
  WORD fEngineReserved : 2;
} SCRIPT_STATE;

/* fRTL is bit 0x400 and fLayoutRTL bit 0x800 of the first word. */
typedef struct tag_SCRIPT_ANALYSIS {
  WORD eScript : 10;
  WORD fRTL : 1;
  WORD fLayoutRTL : 1;
  WORD fLinkBefore : 1;
  WORD fLinkAfter : 1;
  WORD fLogicalOrder : 1;
  WORD fNoGlyphIndex : 1;
  SCRIPT_STATE s;
} SCRIPT_ANALYSIS;

typedef struct tag_SCRIPT_ITEM {
  int iCharPos;
  SCRIPT_ANALYSIS a;
} SCRIPT_ITEM;

/* uJustification classes */
#define SCRIPT_JUSTIFY_NONE 0
#define SCRIPT_JUSTIFY_ARABIC_BLANK 1
#define SCRIPT_JUSTIFY_CHARACTER 2
#define SCRIPT_JUSTIFY_RESERVED1 3
#define SCRIPT_JUSTIFY_BLANK 4
#define SCRIPT_JUSTIFY_RESERVED2 5
#define SCRIPT_JUSTIFY_RESERVED3 6
#define SCRIPT_JUSTIFY_ARABIC_NORMAL 7
#define SCRIPT_JUSTIFY_ARABIC_KASHIDA 8
#define SCRIPT_JUSTIFY_ARABIC_ALEF 9
#define SCRIPT_JUSTIFY_ARABIC_HA 10
#define SCRIPT_JUSTIFY_ARABIC_RA 11
#define SCRIPT_JUSTIFY_ARABIC_BA 12
#define SCRIPT_JUSTIFY_ARABIC_BARA 13
#define SCRIPT_JUSTIFY_ARABIC_SEEN 14
#define SCRIPT_JUSTIFY_ARABIC_SEEN_M 15

typedef struct tag_SCRIPT_VISATTR {
  WORD uJustification : 4;
  WORD fClusterStart : 1;
  WORD fDiacritic : 1;
  WORD fZeroWidth : 1;
  WORD fReserved : 1;
  WORD fShapeReserved : 8;
} SCRIPT_VISATTR;

typedef struct tagGOFFSET {
  LONG du;
  LONG dv;
} GOFFSET;

typedef struct tag_SCRIPT_LOGATTR {
  BYTE fSoftBreak : 1;
  BYTE fWhiteSpace : 1;
  BYTE fCharStop : 1;
  BYTE fWordStop : 1;
  BYTE fInvalid : 1;
  BYTE fReserved : 3;
} SCRIPT_LOGATTR;

#ifdef __cplusplus
static_assert(sizeof(SCRIPT_CONTROL) == 4 && sizeof(SCRIPT_STATE) == 2 && sizeof(SCRIPT_ANALYSIS) == 4 &&
                  sizeof(SCRIPT_ITEM) == 8 && sizeof(SCRIPT_VISATTR) == 2 && sizeof(GOFFSET) == 8 &&
                  sizeof(SCRIPT_LOGATTR) == 1,
              "script records");
#else
_Static_assert(sizeof(SCRIPT_ITEM) == 8 && sizeof(SCRIPT_ANALYSIS) == 4, "script records");
#endif

/* Items and a terminating item (iCharPos == count) are written to items; max_items counts the
 * terminator, so at most max_items - 1 items fit; E_OUTOFMEMORY when they do not. A null
 * state means a left-to-right paragraph. */
QDWIN_API HRESULT ScriptItemize(const WCHAR* text, int count, int max_items, const SCRIPT_CONTROL* control,
                                const SCRIPT_STATE* state, SCRIPT_ITEM* items, int* item_count);
/* The cache keeps the font of dc; with a filled cache dc may be null. */
QDWIN_API HRESULT ScriptShape(HDC dc, SCRIPT_CACHE* cache, const WCHAR* text, int count, int max_glyphs,
                              SCRIPT_ANALYSIS* analysis, WORD* glyphs, WORD* clusters, SCRIPT_VISATTR* attributes,
                              int* glyph_count);
QDWIN_API HRESULT ScriptPlace(HDC dc, SCRIPT_CACHE* cache, const WORD* glyphs, int glyph_count,
                              const SCRIPT_VISATTR* attributes, SCRIPT_ANALYSIS* analysis, int* advances,
                              GOFFSET* offsets, ABC* abc);
QDWIN_API HRESULT ScriptJustify(const SCRIPT_VISATTR* attributes, const int* advances, int glyph_count, int dx,
                                int min_kashida, int* justified);
QDWIN_API HRESULT ScriptBreak(const WCHAR* text, int count, const SCRIPT_ANALYSIS* analysis, SCRIPT_LOGATTR* attributes);
QDWIN_API HRESULT ScriptLayout(int runs, const BYTE* levels, int* visual_to_logical, int* logical_to_visual);
QDWIN_API HRESULT ScriptFreeCache(SCRIPT_CACHE* cache);

QDWIN_END_DECLS

#endif
