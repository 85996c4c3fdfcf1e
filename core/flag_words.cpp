/*
 * Combines flag words and change words by pure bit arithmetic, without state; the grouped form
 * sends both exclusive groups through one helper and then replaces the single bit.
 */
#include "core/flag_words.h"

namespace qd {
namespace {

// The lowest bit of the group that the change requests, 0 when none.
uint32_t FirstRequestedBit(uint32_t change, uint32_t group) {
  uint32_t requested = change & group;
  // Keeps the lowest set bit: 0x06 gives 0x02, and 0 gives 0.
  return requested & (0u - requested);
}

uint32_t ApplyGroup(uint32_t flags, uint32_t change, uint32_t group, uint32_t none_bit) {
  // A change that names nothing of the group leaves it as it is; the none bit alone clears it, and
  // a requested bit wins over the none bit.
  if ((change & (group | none_bit)) == 0) return flags;
  return (flags & ~group) | FirstRequestedBit(change, group);
}

}  // namespace

uint16_t ApplyFlagChange(uint16_t flags, uint32_t change) {
  uint32_t set_bits = change & 0xFFFF;
  uint32_t clear_bits = change >> 16;
  // Clearing comes last, so a bit named in both halves ends clear.
  return static_cast<uint16_t>((flags | set_bits) & ~clear_bits);
}

uint16_t ApplyGroupedFlagChange(uint32_t change, uint16_t flags) {
  uint32_t result = ApplyGroup(flags, change, kFlagGroup1, kFlagGroup1None);
  result = ApplyGroup(result, change, kFlagGroup2, kFlagGroup2None);
  // This bit has no leave-alone form: a change without it clears it.
  result = (result & ~kFlagSingleBit) | (change & kFlagSingleBit);
  return static_cast<uint16_t>(result);
}

uint32_t MakeGroupedFlagRequest(uint16_t flags) {
  uint32_t request = flags;
  if ((flags & kFlagGroup1) == 0) request |= kFlagGroup1None;
  if ((flags & kFlagGroup2) == 0) request |= kFlagGroup2None;
  return request;
}

uint32_t MarkMixedFlags(uint32_t common_flags, uint32_t other_flags) {
  // Common 0x3 and other 0x6 give 0x00040003.
  uint32_t differing = other_flags & ~common_flags & 0xFFFF;
  return (common_flags & 0xFFFF) | (differing << 16);
}

}  // namespace qd
