// Behaviour option bits of the instance that several subsystems read.
#pragma once

#include <cstdint>

namespace qd {

// Hosted display: the host draws; messages and update areas go to it instead of the screen.
constexpr uint32_t kBehaviourHostedDisplay = 0x200000;

}  // namespace qd
