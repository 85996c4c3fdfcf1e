// The process-wide count of editor windows and the work done for the first one and after
// the last one. The count lives in the module state (no lock: all editor windows of a
// process run on one thread); only windows whose creation succeeded are counted.
#pragma once

#include <cstdint>

namespace qd {

uint32_t EditorWindowCount();
// Before the first window's instance is filled: the common-control classes it uses.
void PrepareFirstWindow();
void CountCreatedWindow();
// Lowers the count; at 0 releases what the windows shared.
void CountDestroyedWindow();

// The classes of the tab, up-down and date controls. Least form: the platform registers
// its controls itself, so there is nothing to register yet.
void InitCommonControlClasses();

}  // namespace qd
