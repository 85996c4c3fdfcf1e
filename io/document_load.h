// QDM_LOAD: a document read in one format to replace the window's document, or inserted at
// the selection.
//
// What stays true: the source is read and checked before the document changes, so a load
// that fails leaves the previous document in place (a reader that fails part way has the
// previous document put back). The one failure that empties the document on purpose is
// content that does not fit the control's fixed size (896). An insertion deletes the
// selection only once the data to insert is known to be good.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "qd34.h"

namespace qd {

struct CEditorInstance;

// The message after the request checks: replace, or insert with flag 0x1. *refused: an
// insertion was refused without an error.
[[nodiscard]] ErrorCode LoadDocument(HWND window, CEditorInstance* instance, LoadSaveRequest* request,
                                     bool* refused);
// Replaces the document by the request's source read as the format.
[[nodiscard]] ErrorCode LoadDocumentByFormat(HWND window, CEditorInstance* instance, LoadSaveRequest* request,
                                             uint16_t format);
// Inserts the request's source at the selection; *count gets the characters inserted. A
// refusal (read-only, the maximum length) is *refused with no error.
[[nodiscard]] ErrorCode InsertDocumentAtSelection(HWND window, CEditorInstance* instance, LoadSaveRequest* request,
                                                  uint16_t format, uint32_t* count, bool* refused);

}  // namespace qd
