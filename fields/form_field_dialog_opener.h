// QDM_FORMFIELDDIALOG: the form field dialog for one form field, filled from the field and,
// after a modal OK, applied to it as one properties record.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

// 0 when the field is no form field or its data cannot be read, else the dialog's answer
// (1 cancelled, 2 applied) or, hosted, its window.
LRESULT OpenFormFieldDialog(HWND window, CEditorInstance* instance, uint16_t field_id, bool hosted);

}  // namespace qd
