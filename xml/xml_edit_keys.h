// The keys that XML editing takes: Backspace, Tab, paragraph marks and Delete at element
// edges.
//
// Least form: XML editing mode does not take keys yet; every key answers 0.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

// 0 when the key is not XML editing's; else 0x10000 | status (the message ends with it).
uint32_t HandleXmlEditKey(HWND window, CEditorInstance* instance, int code);

}  // namespace qd
