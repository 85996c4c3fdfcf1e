// Sending: a direct, re-entrant call of the window procedure.
#pragma once

#include "user/window.h"

namespace qdwin::user {

// Calls the window's procedure (DefWindowProcW when it has none) with a reference held for
// the call, so the procedure may destroy the window. A dead window answers 0.
LRESULT SendTo(Window* window, UINT message, WPARAM wparam, LPARAM lparam);

// Holds the window for the scope and makes it the thread's innermost delivery, so that the
// sends to it within (a move's messages come in threes) need no reference of their own.
class HeldDelivery {
 public:
  explicit HeldDelivery(Window* window) : hold_(window), outer_(innermost_delivery) { innermost_delivery = window; }
  ~HeldDelivery() { innermost_delivery = outer_; }
  HeldDelivery(const HeldDelivery&) = delete;
  HeldDelivery& operator=(const HeldDelivery&) = delete;
  const WindowRef& ref() const { return hold_; }
  bool alive() const { return hold_.alive(); }

 private:
  WindowRef hold_;
  Window* outer_;
};

}  // namespace qdwin::user
