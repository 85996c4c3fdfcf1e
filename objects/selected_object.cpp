// The selected object window (least form, see selected_object.h).
#include "objects/selected_object.h"

namespace qd {

HWND GetSelectedObjectWindow(const CEditorInstance* /*instance*/) { return nullptr; }

}  // namespace qd
