// The document file dialogs: when a load or save request names no file, the open or save
// dialog offers the file types of the request's mask, the user chooses a file, and the file
// is opened (a load) or created (a save) for the request.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "io/file_dialog_result.h"
#include "qd34.h"
#include "qdwin/shell.h"

namespace qd {

struct CEditorInstance;

// Runs the dialog and opens the chosen file: the handle, the format of the chosen type (the
// all-formats type: of the file's extension) and a BSTR of the path go into the request; a
// save of the PDF/A type adds the PDF/A bit to the settings. kOk also after a cancel (with
// result->cancelled); 15565 when the dialog failed, 15566 when the file could not be opened
// (also when no type was left to offer).
[[nodiscard]] ErrorCode RunDocumentFileDialog(HWND window, CEditorInstance* instance, LoadSaveRequest* request,
                                              FileDialogResult* result, bool load);

// Shows one dialog with the request's types (and, with dialog options and a result, the
// custom controls and the event handler); path holds the start name (cleared) and receives
// the chosen path; *type_index the chosen 1-based type. S_OK with an empty path when the mask
// offers no type.
HRESULT ShowFileDialog(HWND owner, CEditorInstance* instance, LoadSaveRequest* request, FileDialogResult* result,
                       bool open_dialog, bool file_must_exist, WCHAR* path, UINT* type_index);

// Adds the custom controls the request's options and mask ask for, in their fixed order.
HRESULT CustomizeFileDialog(HWND owner, CEditorInstance* instance, IFileDialog* dialog, LoadSaveRequest* request,
                            FileDialogResult* result);

}  // namespace qd
