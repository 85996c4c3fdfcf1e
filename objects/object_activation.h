// In-place activation of an object: a chart, barcode or drawing whose own window takes the
// mouse while the host edits it. Selection and activation exclude each other.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// 1 when activated; 0 when it already was the activated object or is no live object of the
// editor. QDN_OBJECTACTIVATED, QDN_CANCOPYCHANGED.
int ActivateObject(HWND editor, CEditorInstance* instance, HDC dc, uint16_t id);
// 1 when an object was deactivated, 0 when none was active. QDN_OBJECTDEACTIVATED,
// QDN_CANCOPYCHANGED.
int DeactivateObject(HWND editor, CEditorInstance* instance);
// QDM_ACTIVATEOBJECT: activate (lParam 1) only a drawing whose anchor may be edited, else
// deactivate; 1 when done.
int ActivateObjectByMessage(HWND editor, CEditorInstance* instance, uint16_t id, bool activate);

}  // namespace qd
