// The window's resource language: the language code of its texts and the resource module or,
// for code 20000, the host's text callback that supplies them.
//
// What stays true: string_module is a module this window holds one reference to (loaded as
// data only, so no code of it runs), the host's callback for code 20000, or null for the
// core module's own texts.
#pragma once

#include "core/editor_instance.h"

namespace qd {

// QDM_SETRESOURCELANGUAGE: a named module is loaded first; when that fails nothing changes.
// Answers 0.
LRESULT SetResourceLanguage(HWND window, CEditorInstance* instance, WPARAM code, LPARAM module_or_callback);

}  // namespace qd
