// The colour a control's own background paints with: the host's colour, or the system window
// colour while the host leaves it automatic. The "no background" value is the caller's to test.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

COLORREF ControlBackgroundColour(const CEditorInstance* instance);

}  // namespace qd
