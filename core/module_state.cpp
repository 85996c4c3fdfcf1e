/*
 * Hands out the one process-wide state and brackets work with its critical section, which is
 * skipped while lock_initialised is zero.
 */
#include "core/module_state.h"

namespace qd {

ModuleState& GetModuleState() {
  static ModuleState state;
  return state;
}

void EnterComponentLock() {
  ModuleState& state = GetModuleState();
  if (state.lock_initialised) EnterCriticalSection(&state.lock);
}

void LeaveComponentLock() {
  ModuleState& state = GetModuleState();
  if (state.lock_initialised) LeaveCriticalSection(&state.lock);
}

}  // namespace qd
