// Dialog templates, texts and languages: finding a dialog's template for a language (the
// host's resource module first), replacing its font by the system's message font at a
// resolution, running a dialog modally or creating it hosted off-screen, and laying the
// host's texts over a dialog for language 20000.
//
// Two process-wide values live only while a dialog is being created: the owner the dialog
// mirrors on WM_SETFONT and, for a hosted dialog, the resolution it is created for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qdwin/windows.h"

namespace qd {

inline constexpr int16_t kHostTextLanguage = 20000;

// The host's text callback: request, buffer; see LoadLocalizedString for the request form.
using DialogTextCallback = INT (*)(UINT request, WCHAR* buffer);

struct DialogTemplate {
  const DLGTEMPLATE* data = nullptr;
  DWORD size = 0;
};

// The template of `id` for the language: the host module's under the plain id (not for
// 20000), else the module's own under the language's id (German id + 100) or the plain id.
DialogTemplate LoadDialogTemplate(UINT id, int16_t language, HANDLE module);
// A global-memory copy with the message font's face and the point size scaled to the
// resolution, or null when the template is to be used unchanged; the caller frees it.
HGLOBAL SubstituteDialogFont(const DialogTemplate& dialog_template, UINT resolution);
// The dialog's EndDialog value (0 when it could not be made).
INT_PTR RunModalDialog(DLGPROC procedure, UINT id, int16_t language, HANDLE module, HWND owner, void* record);
// The dialog, shown without activation at (-2000, -2000); null when it could not be made.
HWND CreateHostedDialog(DLGPROC procedure, UINT id, int16_t language, HANDLE module, HWND owner, UINT resolution,
                        void* record);
// Caption (when asked) and control texts from the host, positions count down to 1.
void SetDialogTextsFromHost(DialogTextCallback callback, HWND dialog, const int* ids, int count, UINT base,
                            bool with_caption);

// The owner of the dialog being created (for mirroring) and the hosted creation resolution;
// null and 0 outside a creation.
HWND CreationOwner();
UINT CreationResolution();

}  // namespace qd
