// File-name helpers and the folder of a loaded module.
//
// Names are zero-terminated UTF-16; '\\', '/' and ':' all separate folders, as on Windows.
#pragma once

#include "qdwin/types.h"

namespace qd {

// Ends the name at its extension's '.' and answers that position; the search stops at the
// last folder separator, so a dotted folder is never cut. Without an extension the start of
// the name is answered and nothing changes.
WCHAR* CutFileExtension(WCHAR* name);
// Copies the part after the last separator (one at the very start does not count) into out;
// without a separator the whole path. Answers out.
WCHAR* GetFileNamePart(const WCHAR* path, WCHAR* out);
// The module's file name cut after its last '/' or '\\' (kept); 1 on success, 0 with an
// empty buffer when the name cannot be read or does not fit.
[[nodiscard]] int GetModuleDirectory(HMODULE module, WCHAR* buffer, int capacity);

}  // namespace qd
