// The formatting-device messages (HandleFormattingDeviceMessage is declared with the other
// families in core/message_families.h) and the font check they run after a device change.
#pragma once

#include "core/editor_instance.h"

namespace qd {

// Re-checks every font of the document against the window's device and redraws: 2 when the
// fonts were validated and applied, else 0; a failure may also be thrown as ErrorException.
using DocumentFontValidator = LRESULT (*)(HWND window, CEditorInstance* instance, LPARAM extents);

// The character-format code installs its validator here; null puts back the plain one, which
// only redraws the window and answers 2.
void SetDocumentFontValidator(DocumentFontValidator validator);

}  // namespace qd
