// ProofingMark: one range that the host's checking callback marked in a text block.
#pragma once

#include <cstdint>

namespace qd {

#pragma pack(push, 1)
struct ProofingMark {
  uint16_t start;  // 1-based
  uint16_t end;
  uint16_t flags;  // kProofingIgnored
};
static_assert(sizeof(ProofingMark) == 6);
#pragma pack(pop)

constexpr uint16_t kProofingIgnored = 1;

}  // namespace qd
