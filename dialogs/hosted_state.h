// The interaction state of hosted dialogs: one hosted dialog is operated at a time, so the
// control under the relayed pointer (hover), the control that took the last relayed
// button-down (captured) and the last relayed point (in the client coordinates of the dialog
// that received it; (-1, -1) when none) are process-wide; the scroll-thumb grab offset is per
// thread (-1 when no thumb is held). All of it lives on the thread that owns the dialogs.
#pragma once

#include "qdwin/types.h"

namespace qd {

struct HostedInteraction {
  HWND hover = nullptr;
  HWND captured = nullptr;
  POINT last_point{-1, -1};
};

HostedInteraction& Interaction();
int& ThumbGrabOffset();
// The destroy step of every dialog procedure: no hover, no capture, no last point.
void ResetHostedInteraction();

}  // namespace qd
