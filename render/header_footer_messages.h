// The host's header and footer messages (1284..1296, 1367), adding and removing kinds of
// sections, and the relay of a header/footer window's notifications to the host.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "core/errors.h"
#include "qd34.h"
#include "qdwin/types.h"

namespace qd {

// 1 when something changed; the first error in *error.
int AddHeaderFooters(HWND window, CEditorInstance* instance, uint16_t section, uint32_t mask, ErrorCode* error);
int RemoveHeaderFooters(HWND window, CEditorInstance* instance, uint16_t section, uint32_t mask, ErrorCode* error);
// A child's WM_COMMAND (code << 16 | value) passed on with parameter (section << 16) | kind bit.
LRESULT RelayHeaderFooterNotification(HWND window, CEditorInstance* instance, WPARAM wparam, HWND child);

}  // namespace qd
