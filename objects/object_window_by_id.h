// CreateObjectWindowById: the window of an object that a document or the clipboard
// describes by its control id.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// The editor draws the object itself: the host's answer 1 to QDN_CREATEOBJECTWINDOW.
inline const HWND kEditorDrawsObject = reinterpret_cast<HWND>(1);

// A chart, barcode or drawing asks the host (its window, kEditorDrawsObject or null); an
// OLE object asks the OLE module; any other id asks the editor's parent, then the editor.
HWND CreateObjectWindowById(HWND editor, int control_id, uint16_t object_id, CEditorInstance* instance);

}  // namespace qd
