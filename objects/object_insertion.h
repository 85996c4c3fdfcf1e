// InsertObject: the one road by which an object comes into a document (host messages,
// loading, paste), and DeleteEmbeddedObject, its reverse. A failed insertion leaves the
// document as it was: a window made here is destroyed, an adopted one goes back to its
// former parent and control id.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qd34.h"

namespace qd {

struct CEditorInstance;

// Insertion contexts.
constexpr int kInsertByMessage = 1;
constexpr int kInsertWhileLoading = 2;
constexpr int kInsertPasted = 3;

// kind: an ObjectKind 0, 5, 7, 8, 9 or 10, or the handle of a window to adopt. Returns
// error << 16 | object id (id 0 on failure).
uint32_t InsertObject(HWND owner, uint16_t wanted_id, CEditorInstance* instance, uintptr_t kind,
                      const ObjectInsertRequest& request, int context);
// Always 2; the error (QDERR_NO_OBJECT, QDERR_DELETE_FAILED) goes to *error.
int DeleteEmbeddedObject(HWND owner, CEditorInstance* instance, HWND window, uint16_t id, uint32_t flags,
                         int reformat, ErrorCode* error);

}  // namespace qd
