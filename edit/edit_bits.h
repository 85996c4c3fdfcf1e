// The instance bits that typing, deleting and input handling read and set, and the result
// words of the editing helpers. The selection's bits (modes, read-only, no beep) are named in
// edit/selection_bits.h.
//
// Editing helpers answer (error << 16) | status: status 0 not handled or refused, 1 handled
// with nothing changed, 2 changed.
#pragma once

#include <cstdint>

#include "core/errors.h"

namespace qd {

namespace style_bits {
constexpr uint32_t kKeepSelection = 0x2;
constexpr uint32_t kOverwrite = 0x4;
constexpr uint32_t kNoRepaintRequest = 0x40;  // without it the epilogues also request 0x100
constexpr uint32_t kLayoutChangeRunning = 0x2000000;
}  // namespace style_bits

namespace behaviour_bits {
constexpr uint32_t kEmptyRunCleanup = 0x2000;
constexpr uint32_t kParagraphRecheck = 0x1000000;
constexpr uint32_t kObjectWaitsForPlacing = 0x20000000;
}  // namespace behaviour_bits

// Status words of the editing helpers.
constexpr uint32_t kStatusRefused = 0;
constexpr uint32_t kStatusUnchanged = 1;
constexpr uint32_t kStatusChanged = 2;

constexpr uint32_t EditResult(ErrorCode error, uint32_t status) { return (static_cast<uint32_t>(error) << 16) | status; }
constexpr uint32_t StatusOf(uint64_t result) { return static_cast<uint32_t>(result & 0xFFFF); }
constexpr ErrorCode ErrorOf(uint64_t result) { return static_cast<ErrorCode>((result >> 16) & 0xFFFF); }

}  // namespace qd
