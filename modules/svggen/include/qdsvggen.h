/* The SVG generation module: drawing calls in twips in, SVG text out.
 *
 * A document is made by SVG_Create (or SVG_CreateFromEMF), receives drawing calls, hands
 * its text back through SVG_Close (first with null and 0 for the length in UTF-16
 * characters, then into a buffer of at least that many characters) and is freed by
 * SVG_Delete. Colours are alpha, red, green, blue bytes (alpha 255 opaque). Lengths are
 * in the document's units (twips in the component); rectangles are passed by address,
 * points by value. Every call but SVG_GetVersion and the two creators takes the document
 * first; a call with a handle that is not a live document, or with unusable arguments,
 * does nothing and answers FALSE (0, or null). */
#ifndef QDSVGGEN_H
#define QDSVGGEN_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

/* A document handle: a tagged value, never a heap address nor a qdwin handle. */
QDWIN_DECLARE_HANDLE(HSVGDOC);

/* Text roles of SVG_TEXTOPTIONS. */
#define SVG_TEXTROLE_TEXT 0
#define SVG_TEXTROLE_ADDEDHYPHEN 1
#define SVG_TEXTROLE_OPTIONALHYPHEN 2
#define SVG_TEXTROLE_LISTLABEL 4
#define SVG_TEXTROLE_TABLEADER 5

/* Image kinds of SVG_DrawImageEx. */
#define SVG_IMAGE_FILE 4 /* a picture in a raster or vector file format */
#define SVG_IMAGE_SVG 8  /* SVG text (UTF-8, or UTF-16 as SVG_Close returns it) */

/* Path point types of SVG_DrawPath: one of the three kinds, with SVG_PATH_CLOSE on the
 * last point of a figure. */
#define SVG_PATH_CLOSE 0x01
#define SVG_PATH_LINETO 0x02
#define SVG_PATH_BEZIERTO 0x04
#define SVG_PATH_MOVETO 0x06

#pragma pack(push, 1)
/* The text options record of SVG_DrawTextEx: the text role, then reserved zero bytes. */
typedef struct tagSVG_TEXTOPTIONS {
  WORD role;
  BYTE reserved[28];
} SVG_TEXTOPTIONS;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(SVG_TEXTOPTIONS) == 30, "SVG_TEXTOPTIONS is 30 bytes");
static_assert(offsetof(SVG_TEXTOPTIONS, role) == 0, "role at offset 0");
#else
_Static_assert(sizeof(SVG_TEXTOPTIONS) == 30, "SVG_TEXTOPTIONS is 30 bytes");
#endif

/* The module's version; the component refuses to load with a module older than 200. */
QD_EXPORT int SVG_GetVersion(void);

/* Test hook: makes SVG_GetVersion report another version (0 restores the real one). */
QD_EXPORT void SVG_TestSetVersion(int version);

/* Test hook: the number of live documents (to catch a missing SVG_Delete). */
QD_EXPORT SIZE_T SVG_TestCountDocuments(void);

/* Documents. The view box is the rectangle; null or a failed allocation gives null. */
QD_EXPORT HSVGDOC SVG_Create(const RECT* rect);
/* A document holding the drawing of an enhanced metafile: a global memory block holding
 * the metafile's bytes (the form a host answers). Null when the metafile cannot be read.
 * The option (the host's picture flags) changes nothing in the drawing. */
QD_EXPORT HSVGDOC SVG_CreateFromEMF(HANDLE metafile, WORD option);
/* The document's text length in UTF-16 characters, without a terminator. With a buffer
 * of at least that capacity the text is written into it (and a zero behind it when the
 * capacity allows); a smaller capacity writes nothing. The first call ends the drawing:
 * open brackets are closed and later drawing calls are refused. 0 for a bad handle. */
QD_EXPORT INT SVG_Close(HSVGDOC document, WCHAR* buffer, INT capacity);
QD_EXPORT BOOL SVG_Delete(HSVGDOC document);

/* Drawing state: the fill (also the colour of text), the outline of shapes and lines
 * (width 0 or less: one device pixel), the font of text (height in document units). */
QD_EXPORT BOOL SVG_SetFill(HSVGDOC document, BYTE alpha, BYTE red, BYTE green, BYTE blue);
QD_EXPORT BOOL SVG_SetStroke(HSVGDOC document, BYTE alpha, BYTE red, BYTE green, BYTE blue,
                             INT width);
QD_EXPORT BOOL SVG_ClearStroke(HSVGDOC document);
QD_EXPORT BOOL SVG_SetFont(HSVGDOC document, const WCHAR* face, INT face_length, INT height,
                           BOOL italic, BOOL bold);

/* Clipping: Begin sets the clip to a rectangle, Add joins one, Exclude takes one away, End
 * removes the clip. Get saves the current clip and answers a token (0 on failure); Set
 * restores the clip saved under the token and forgets that save and every later one. */
QD_EXPORT BOOL SVG_BeginClippingRegion(HSVGDOC document, const RECT* rect);
QD_EXPORT BOOL SVG_AddClippingRegion(HSVGDOC document, const RECT* rect);
QD_EXPORT BOOL SVG_ExcludeClippingRegion(HSVGDOC document, const RECT* rect);
QD_EXPORT BOOL SVG_EndClippingRegion(HSVGDOC document);
QD_EXPORT INT SVG_GetCurrentClippingRegion(HSVGDOC document);
QD_EXPORT BOOL SVG_SetCurrentClippingRegion(HSVGDOC document, INT token);

/* Shapes, with the current fill and stroke (lines with the stroke only). The corner
 * option of a rounded rectangle selects the rounded corners: bit 1 top left, 2 top right,
 * 4 bottom right, 8 bottom left; 0 rounds all four, as 15 does. */
QD_EXPORT BOOL SVG_DrawRectangle(HSVGDOC document, const RECT* rect);
QD_EXPORT BOOL SVG_InvertRectangle(HSVGDOC document, const RECT* rect);
QD_EXPORT BOOL SVG_DrawRoundedRectangle(HSVGDOC document, const RECT* rect, INT corner_width,
                                        INT corner_height, WORD option);
QD_EXPORT BOOL SVG_DrawLine(HSVGDOC document, POINT from, POINT to);
QD_EXPORT BOOL SVG_DrawPolygon(HSVGDOC document, const POINT* points, INT count);
QD_EXPORT BOOL SVG_DrawPath(HSVGDOC document, const POINT* points, const BYTE* types, INT count);

/* Text on a baseline point in the current font and fill. Advances (one per character, or
 * null) place every character exactly; the width percentage stretches the glyphs. */
QD_EXPORT BOOL SVG_DrawText(HSVGDOC document, const WCHAR* text, INT length, POINT point,
                            const INT* advances, INT width_percent);
QD_EXPORT BOOL SVG_DrawTextEx(HSVGDOC document, const WCHAR* text, INT count, POINT baseline,
                              const INT* advances, INT width_percent,
                              const SVG_TEXTOPTIONS* options);

/* An image placed in a rectangle; the clip rectangle (or null) limits a kind 4 picture.
 * The quality percent is accepted for the caller's sake: pictures are embedded as given. */
QD_EXPORT BOOL SVG_DrawImageEx(HSVGDOC document, INT kind, const RECT* rect, const BYTE* data,
                               UINT size, INT quality, const RECT* clip);

/* Drawing between these two appears inverted over what lies beneath. */
QD_EXPORT BOOL SVG_BeginInvertPainting(HSVGDOC document);
QD_EXPORT BOOL SVG_EndInvertPainting(HSVGDOC document);

/* Character blocks: each character of a block is drawn as paths between BeginCharacter
 * and EndCharacter, or reuses the paths of an earlier character of the block (0-based
 * index; a reference counts as a character too) moved to a new point. */
QD_EXPORT BOOL SVG_BeginCharacterBlock(HSVGDOC document);
QD_EXPORT BOOL SVG_BeginCharacter(HSVGDOC document, POINT point);
QD_EXPORT BOOL SVG_SetCharacterReference(HSVGDOC document, INT index, POINT point);
QD_EXPORT BOOL SVG_EndCharacter(HSVGDOC document);
QD_EXPORT BOOL SVG_EndCharacterBlock(HSVGDOC document);

/* Structure marks: brackets around the drawing of a document part. */
QD_EXPORT BOOL SVG_BeginParagraph(HSVGDOC document, INT owner, INT structure_level,
                                  INT paragraph_number, BYTE list_level, INT reserved);
QD_EXPORT BOOL SVG_EndParagraph(HSVGDOC document, INT owner, INT paragraph_number);
QD_EXPORT BOOL SVG_BeginLanguage(HSVGDOC document, LANGID language);
QD_EXPORT BOOL SVG_EndLanguage(HSVGDOC document);
/* Field type 1: a link to an address; 2: a link to a target of the document. */
QD_EXPORT BOOL SVG_BeginLinkEx(HSVGDOC document, WORD field_type, const WCHAR* target,
                               INT target_length, const WCHAR* name, INT name_length,
                               INT reserved);
QD_EXPORT BOOL SVG_EndLink(HSVGDOC document);
QD_EXPORT BOOL SVG_BeginFormFieldEx(HSVGDOC document, WORD field_type, BYTE field_flags,
                                    BYTE extra, const RECT* rect, const WCHAR* host_data,
                                    INT host_data_length, const BYTE* type_data,
                                    INT type_data_size, const WCHAR* name, INT name_length,
                                    INT reserved);
QD_EXPORT BOOL SVG_EndFormField(HSVGDOC document);
QD_EXPORT BOOL SVG_SetDocumentTarget(HSVGDOC document, POINT point, const WCHAR* name,
                                     INT length);
QD_EXPORT BOOL SVG_BeginFootnoteReference(HSVGDOC document, const WCHAR* text, INT length);
QD_EXPORT BOOL SVG_EndFootnoteReference(HSVGDOC document);
QD_EXPORT BOOL SVG_BeginSignatureField(HSVGDOC document, const RECT* rect, const WCHAR* name,
                                       INT name_length, const WCHAR* info, INT info_length);
QD_EXPORT BOOL SVG_EndSignatureField(HSVGDOC document);

QDWIN_END_DECLS

#endif
