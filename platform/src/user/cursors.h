// The shared system cursors and icons: one tagged handle per IDC_/IDI_ id, made on first use.
#pragma once

#include "qdwin/user.h"

namespace qdwin::user {

HCURSOR SystemCursor(LPCWSTR id);

}  // namespace qdwin::user
