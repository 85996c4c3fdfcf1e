// The open input-method composition of an editor window.
//
// Least form: input-method composition is not handled yet, so none is ever open.
#pragma once

#include "qdwin/types.h"

namespace qd {

// complete 0 cancels, 1 completes the open composition; nonzero when one was open.
int CompleteImeComposition(HWND window, int complete);

}  // namespace qd
