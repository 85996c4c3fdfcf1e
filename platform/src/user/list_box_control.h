// What the list of a combo box says to its combo box.
#pragma once

#include "qdwin/user.h"

namespace qdwin::user {

// Sent by a ComboLBox to its combo box when the user picked an item (wParam its index).
constexpr UINT kListPicked = WM_USER + 0x3F0;

}  // namespace qdwin::user
