/*
 * Keeps hover, capture and last point in one function-local static; the reset leaves the thumb
 * offset alone.
 */
#include "dialogs/hosted_state.h"

namespace qd {

HostedInteraction& Interaction() {
  static HostedInteraction interaction;
  return interaction;
}

int& ThumbGrabOffset() {
  thread_local int offset = -1;
  return offset;
}

void ResetHostedInteraction() { Interaction() = HostedInteraction{}; }

}  // namespace qd
