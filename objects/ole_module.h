// The bridge to the OLE object module qd34_obj.dll (version 149), loaded from the
// component's folder on first use. Only host modes 0 and 2 offer OLE objects. The module's
// window procedure goes in front of the editor window (internal watcher, window slot 8) at
// its first successful call and stays until the window is destroyed.
#pragma once

#include "core/errors.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// Hands one message to the module's procedure on the editor window; 0 with the error set
// when the module or its procedure is missing, 0 without error outside host modes 0 and 2.
LRESULT CallOleObjectModule(HWND editor, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                            ErrorCode* error);
// At WM_NCDESTROY of an editor window with the module's subclass: QD_OleObjDeleteDoc.
void ReleaseOleModuleDocument(HWND editor);

}  // namespace qd
