// The formula module (qd34_xlx.dll), loaded by file name from the component's own folder.
#pragma once

#include "qdwin/types.h"

namespace qd {

// The module's handle (the caller frees it), or null when it cannot be loaded.
HMODULE LoadFormulaModule();

// GetDocumentPartNames(source block, three values the module interprets): a list of
// zero-terminated names ended by an empty one, in one memory block.
using GetDocumentPartNamesProc = const WCHAR* (*)(void* source, ULONG_PTR a, ULONG_PTR b, ULONG_PTR c);

}  // namespace qd
