// 16-bit flag words and the 32-bit change words with which formatting messages change them.
//
// A plain change word sets its low 16 bits and clears its high 16 bits. The grouped form
// (effect words) has two exclusive groups, 0x0F and 0x70, each chosen by its first requested
// bit, with 0x10000 and 0x20000 asking for "none of the group", and the single bit 0x80.
// Results are always 16 bits.
#pragma once

#include <cstdint>

namespace qd {

inline constexpr uint32_t kFlagGroup1 = 0x000F;
inline constexpr uint32_t kFlagGroup2 = 0x0070;
inline constexpr uint32_t kFlagSingleBit = 0x0080;
inline constexpr uint32_t kFlagGroup1None = 0x10000;
inline constexpr uint32_t kFlagGroup2None = 0x20000;

// (flags | low half) without the high half's bits.
uint16_t ApplyFlagChange(uint16_t flags, uint32_t change);
// Each group named in the change is cleared and gets the change's first bit of it; bit 0x80
// comes from the change; bits above 0x80 stay.
uint16_t ApplyGroupedFlagChange(uint32_t change, uint16_t flags);
// The change word that turns any flag word into this one through ApplyGroupedFlagChange.
uint32_t MakeGroupedFlagRequest(uint16_t flags);
// Low half: the common flags; high half: bits set in the other flags but not in the common.
uint32_t MarkMixedFlags(uint32_t common_flags, uint32_t other_flags);

}  // namespace qd
