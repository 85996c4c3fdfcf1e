// What every formatting change that took effect asks of the next layout pass.
#pragma once

#include "core/editor_instance.h"
#include "layout/layout_requests.h"
#include "qdwin/types.h"

namespace qd {

// Style option bit of controls that size themselves to their content.
constexpr uint32_t kStyleAutoSize = 0x40;

// Keep the caret in view after the pass and, unless the control sizes itself, settle a caret
// that may now lie outside the shown text.
inline void RequestLayoutAfterFormatChange(CEditorInstance* instance) {
  instance->layout_request_bits |= kRequestScrollCaretIntoView;
  if ((instance->style_options & kStyleAutoSize) == 0) instance->layout_request_bits |= kRequestSettleCaret;
}

// Lays a change that took effect out on the window, queues QDN_CONTENTCHANGED and answers 2.
LRESULT FinishFormatChange(HWND window, CEditorInstance* instance);

}  // namespace qd
