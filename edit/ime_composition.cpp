// Least form: no composition is ever open.
#include "edit/ime_composition.h"

namespace qd {

int CompleteImeComposition(HWND /*window*/, int /*complete*/) { return 0; }

}  // namespace qd
