// QDM_COLORDIALOG: the colour dialog for a paragraph-frame or table-cell colour or for the
// window's background colour, preset with the current colour and, when confirmed and asked
// for, applied through the message that sets that colour.
#pragma once

#include "core/editor_instance.h"

namespace qd {

// Targets (low word of wParam); the high word 1 only asks.
constexpr uint16_t kColorTargetFrameLine = 128;
constexpr uint16_t kColorTargetBackground = 256;
constexpr uint16_t kColorTargetWindow = 512;

// The dialog's result; 0 without opening it for another target.
LRESULT HandleColorDialog(HWND window, CEditorInstance* instance, WPARAM wparam);

}  // namespace qd
