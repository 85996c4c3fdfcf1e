// Hooks: per kind a chain, newest first, of procedures for one thread or for all (thread 0).
// The road calls CallHookChain; a procedure passes on with CallNextHookEx.
#pragma once

#include "qdwin/user.h"

namespace qdwin::user {

// True when any hook of this kind is installed (cheap: checked on every message).
bool AnyHooks(int kind);
// Calls the first hook of this kind that applies to the calling thread; 0 when there is none.
LRESULT CallHookChain(int kind, int code, WPARAM wparam, LPARAM lparam);

}  // namespace qdwin::user
