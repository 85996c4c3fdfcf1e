/* The SVG generation module: drawing calls in twips in, SVG text out. */
#ifndef QDSVGGEN_H
#define QDSVGGEN_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

/* The module's version; the component refuses to load with a module older than 200. */
QD_EXPORT int SVG_GetVersion(void);

/* Test hook: makes SVG_GetVersion report another version (0 restores the real one). */
QD_EXPORT void SVG_TestSetVersion(int version);

QDWIN_END_DECLS

#endif
