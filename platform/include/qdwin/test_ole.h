/* The OLE part of the qdwin test interface: feeding the modal drag loop. */
#ifndef QDWIN_TEST_OLE_H
#define QDWIN_TEST_OLE_H

#include "qdwin/types.h"

QDWIN_BEGIN_DECLS

/* Called by DoDragDrop on the calling thread whenever its queue holds no input; the hook
 * injects the next events (QdTestMouseMove, QdTestMouseButtonUp, QdTestKeyDown). A loop
 * that finds no input after the hook returned cancels the drag. Null removes the hook. */
typedef void (*QD_DRAG_IDLE_PROC)(void* context);
QDWIN_API void QdTestSetDragIdleHook(QD_DRAG_IDLE_PROC hook, void* context);

/* The calling thread's COM initialisation count (CoInitialize less CoUninitialize). */
QDWIN_API int QdTestComInitCount(void);
/* While set, CoCreateInstance fails with REGDB_E_CLASSNOTREG. */
QDWIN_API void QdTestFailCoCreateInstance(BOOL fail);

QDWIN_END_DECLS

#endif
