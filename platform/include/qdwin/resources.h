/* The compiled form of a module's string table. The resource compiler (tools/qdrc) emits it
 * into the module as the exported function QdStringTable; LoadStringW looks it up with
 * GetProcAddress, so any module loaded through LoadLibraryW can carry strings. A module's
 * cursors are listed the same way by its exported QdCursorTable, which LoadCursorW reads. */
#ifndef QDWIN_RESOURCES_H
#define QDWIN_RESOURCES_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

typedef struct QD_STRING_RESOURCE {
  UINT id;
  UINT length;   /* characters, without the terminator */
  LPCWSTR text;  /* zero-terminated */
} QD_STRING_RESOURCE;

/* Entries sorted by id, no id twice. */
typedef const QD_STRING_RESOURCE* (*QD_STRING_TABLE_PROC)(UINT* count);
#define QD_STRING_TABLE_EXPORT "QdStringTable"

typedef struct QD_CURSOR_RESOURCE {
  UINT id;
  int hotspot_x;
  int hotspot_y;
  LPCWSTR name;  /* what the picture shows, for people reading a test */
} QD_CURSOR_RESOURCE;

/* Entries sorted by id, no id twice. */
typedef const QD_CURSOR_RESOURCE* (*QD_CURSOR_TABLE_PROC)(UINT* count);
#define QD_CURSOR_TABLE_EXPORT "QdCursorTable"

/* A module's binary resources: dialog templates (type 5, the classic form) and bitmaps
 * (type 2, a BITMAPINFOHEADER and its bits), listed by the exported QdResourceTable that the
 * resource compiler emits. FindResourceW looks them up by type and integer id. */
typedef struct QD_BINARY_RESOURCE {
  UINT type;
  UINT id;
  UINT size; /* bytes */
  const BYTE* data;
} QD_BINARY_RESOURCE;

/* Entries sorted by type, then id, no pair twice. */
typedef const QD_BINARY_RESOURCE* (*QD_RESOURCE_TABLE_PROC)(UINT* count);
#define QD_RESOURCE_TABLE_EXPORT "QdResourceTable"

QDWIN_END_DECLS

#endif
