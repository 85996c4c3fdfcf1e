// The error code of the calling thread, as GetLastError/SetLastError keep it on Windows.
// Each thread has its own value; it starts at ERROR_SUCCESS and only SetLastError changes it.
#include "qdwin/kernel.h"

namespace {
thread_local DWORD last_error = ERROR_SUCCESS;
}  // namespace

QDWIN_API DWORD GetLastError(void) { return last_error; }
QDWIN_API void SetLastError(DWORD error) { last_error = error; }
