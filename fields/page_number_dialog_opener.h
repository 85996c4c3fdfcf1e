// QDM_PAGENUMBERFIELDDIALOG: the page number format dialog for a page-number or page-count
// field of a header or footer window; a modal OK sets the field's type and value and tells
// the section a changed continue choice.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

// 0 when the window or field does not take the dialog; 1 nothing changed, 2 changed; hosted
// the dialog's window.
LRESULT OpenPageNumberFieldDialog(HWND window, CEditorInstance* instance, uint16_t field_id, bool hosted);

}  // namespace qd
