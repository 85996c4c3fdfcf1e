// The colour a control's own background paints with: the host's colour, or the system window
// colour while the host leaves it automatic. The "no background" value is the caller's to test.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

COLORREF ControlBackgroundColour(const CEditorInstance* instance);

// A frame or window colour with the automatic bit: the system colour of system_index.
COLORREF ResolveAutomaticColour(uint32_t colour, int system_index);

}  // namespace qd
