/*
 * Decides, before a window handles a message itself, whether nested windows should get it.
 * Broadcast settings are copied to header and footer windows, the footnote window and text frames,
 * with exceptions for some messages, and the window still applies them itself. For other messages
 * the first present window in a fixed order of candidates answers instead. Focus messages move the
 * focus and are not forwarded.
 */
#include "core/sub_window_routing.h"

#include <initializer_list>

#include "core/hosted_mode.h"
#include "core/message_tables.h"
#include "fields/field_services.h"
#include "objects/object_lifetime.h"
#include "qd34.h"
#include "qdwin/windows.h"
#include "render/header_footer_windows.h"

namespace qd {
namespace {

constexpr uint32_t kBehaviourFocusRedirected = 0x100;
constexpr UINT kBroadcastSettings[] = {1157, 1167, 1169, 1170, 1176, 1212, 1323, 1643, 1652,
                                       1875, 1925, 1943, 1945, 1992, 1993, 2328, 2349};
constexpr WPARAM kStyleOptionsNotBroadcast = 0x40021248;
constexpr WPARAM kProtectionNotBroadcast = 0x10;
// Clears 0xA00A0000 from lparam and, because the mask is positive, also the bits above bit 31
// where LPARAM is 64 bits wide.
constexpr LPARAM kBehaviourBroadcastMask = 0x5FF5FFFF;
constexpr UINT kSetUndoOptions = 1875;
constexpr UINT kSetOptions1170 = 1170;
constexpr uint8_t kLoadSaveRoutedFlags = 0x41;
constexpr size_t kLoadSaveFlagsOffset = 44;

bool IsBroadcastSetting(UINT message) {
  for (UINT m : kBroadcastSettings) {
    if (m == message) return true;
  }
  return false;
}

void BroadcastSetting(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance) {
  if (message == QDM_SETSTYLEOPTIONS) {
    wparam &= ~kStyleOptionsNotBroadcast;
    // When nothing is left after masking, no nested window is told: 0x1208 becomes 0 and stops
    // here, while 0x1209 goes out as 1.
    if (wparam == 0) return;
  }
  if (message == QDM_SETPROTECTION) wparam &= ~kProtectionNotBroadcast;
  if (message == QDM_SETBEHAVIOROPTIONS) lparam &= kBehaviourBroadcastMask;
  BroadcastToHeaderFooters(window, instance, message, wparam, lparam);
  if (message != kSetUndoOptions) {
    HWND footnotes = GetFootnoteEditWindow(instance);
    if (footnotes) SendMessageW(footnotes, message, wparam, lparam);
  }
  if (message != kSetOptions1170 && message != QDM_SETPROTECTION) {
    BroadcastToTextFrames(window, instance, message, wparam, lparam);
  }
}

HWND FirstPresent(std::initializer_list<HWND> candidates) {
  for (HWND candidate : candidates) {
    if (candidate) return candidate;
  }
  return nullptr;
}

bool AnySubWindowActive(const CEditorInstance* instance) {
  return instance->active_header_footer || instance->header_footer_target || instance->focused_text_frame ||
         instance->current_text_frame || GetFootnoteEditWindow(instance);
}

// The target of a message, or null when the window keeps it.
HWND TargetFor(HWND window, UINT message, LPARAM lparam, const CEditorInstance* instance) {
  const HWND footnote = GetFootnoteEditWindow(instance);
  if (message == QDM_LOAD || message == QDM_SAVE) {
    HWND first = FirstPresent({instance->current_text_frame, instance->header_footer_target});
    if (first) return first;
    const auto* request = reinterpret_cast<const uint8_t*>(lparam);
    // Past the first two candidates, only a request with bit 0x01 or 0x40 set in byte 44 leaves
    // this window; a null request stays here unread.
    if (!request || !(request[kLoadSaveFlagsOffset] & kLoadSaveRoutedFlags)) return nullptr;
    return FirstPresent({instance->focused_text_frame, instance->active_header_footer, footnote});
  }
  if (message == QDM_ACTIVATETEXTFRAME) {
    HWND first = FirstPresent({instance->current_text_frame, instance->header_footer_target});
    if (first) return first;
    HWND frame = instance->focused_text_frame;
    // The focused text frame is passed over only when lparam is 0 and IsFocusedWindow already
    // answers true for it.
    if (frame && (lparam != 0 || !IsFocusedWindow(frame, nullptr))) return frame;
    return instance->active_header_footer;
  }
  if ((message >= 2024 && message <= 2027) || message == 2029) {
    return FirstPresent({instance->current_text_frame, instance->header_footer_target});
  }
  (void)window;
  if (!IsRoutedMessage(message)) return nullptr;
  return FirstPresent({instance->current_text_frame, instance->header_footer_target, instance->focused_text_frame,
                       instance->active_header_footer, footnote});
}

int PassFocusOn(CEditorInstance* instance, LRESULT* result) {
  HWND target = FirstPresent({instance->active_header_footer, instance->focused_text_frame,
                              GetFootnoteEditWindow(instance)});
  if (!target) return 0;
  // The flag is raised just for the span of SetControlFocus, so code run by that call can see it.
  // It is clear afterwards even if it was set on entry.
  instance->behaviour_options |= kBehaviourFocusRedirected;
  SetControlFocus(target, instance);
  instance->behaviour_options &= ~kBehaviourFocusRedirected;
  *result = 0;
  return 1;
}

}  // namespace

int RouteToSubWindow(HWND window, UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                     LRESULT* result) {
  // Tested before the check for active sub-windows, so settings are passed on even when none is
  // active.
  if (IsBroadcastSetting(message)) {
    BroadcastSetting(window, message, wparam, lparam, instance);
    return 0;
  }
  // A window that is itself a message target keeps its messages; otherwise a header or footer
  // target would hand them to the current text frame, which ranks before it.
  if (window == instance->header_footer_target || window == instance->current_text_frame) return 0;
  if (!AnySubWindowActive(instance)) return 0;
  if (message == WM_SETFOCUS || message == QDM_SETFOCUS) return PassFocusOn(instance, result);
  HWND target = TargetFor(window, message, lparam, instance);
  if (!target || target == window) return 0;
  *result = SendMessageW(target, message, wparam, lparam);
  return 1;
}

}  // namespace qd
