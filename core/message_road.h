// The common road of a message: ProcessControlMessage locks the instance, lets the XML mode
// refuse the message, routes it to an active sub-window, and otherwise dispatches it inside
// the component lock between BeginUndoRecord and EndUndoRecord with the nesting depth raised.
// When the outermost message of the window returns (never after WM_DESTROY) it runs the
// deferred work in its fixed order, outside the lock.
#pragma once

#include "core/editor_instance.h"

namespace qd {

// Behaviour bits of the deferred work.
inline constexpr uint32_t kBehaviourFormFieldsChanged = 0x02000000;
inline constexpr uint32_t kBehaviourRangeFieldsRemoved = 0x10000000;
inline constexpr uint32_t kBehaviourObjectWaitsPlacing = 0x20000000;
inline constexpr uint32_t kBehaviourFieldDataPurge = 0x40000000;
inline constexpr uint32_t kBehaviourObjectsMarkedDeleted = 0x80000000;

LRESULT ProcessControlMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

}  // namespace qd
