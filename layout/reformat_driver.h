// ReformatAndDisplay: where every change to text, formatting or geometry ends. It lays out
// and/or paints as the reason says; failures are reported, not returned.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"

namespace qd {

// The reason codes 0 to 16 (5 and 10 unassigned).
enum ReformatReason : int32_t {
  kReformatLocateCaret = 0,
  kReformatChanged = 1,
  kReformatFormatOnly = 7,
};

// For reason 4 the document y of the bottom of the printed band; otherwise no meaning.
int32_t ReformatAndDisplay(HWND window, HDC dc, const void* parameter, CEditorInstance* instance,
                           int32_t reason);

}  // namespace qd
