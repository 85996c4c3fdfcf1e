// One pass that copies and checks block text (see text_copy_scan.h). Built for AVX2 and for
// the baseline, and picked when the module loads.
#include "store/text_copy_scan.h"

#include <cstring>

#include "store/unit_scan.h"

namespace qd {
namespace {

using UnitVector = uint16_t __attribute__((vector_size(32)));
using LaneWords = uint64_t __attribute__((vector_size(32)));
constexpr size_t kVectorUnits = sizeof(UnitVector) / sizeof(uint16_t);
static_assert(kScanStretch % kVectorUnits == 0);
constexpr size_t kVectorsPerStretch = kScanStretch / kVectorUnits;

// Copies keep the text's own alignment (even, not that of a vector); the compilers turn
// these into plain unaligned vector moves.
inline void LoadVector(const WCHAR* at, UnitVector* v) { std::memcpy(v, at, sizeof(UnitVector)); }
inline void StoreVector(WCHAR* at, const UnitVector& v) { std::memcpy(at, &v, sizeof(UnitVector)); }

inline bool AnyLane(const UnitVector& v) {
  const auto w = __builtin_bit_cast(LaneWords, v);
  return (w[0] | w[1] | w[2] | w[3]) != 0;
}

// The stretch's controls (already copied to `at`), checked and its marks noted.
bool TakeControls(const WCHAR* at, size_t offset, std::vector<uint16_t>* marks) {
  if (!IsStorableStretch(at)) return false;
  for (uint64_t m = StretchUnitMask(at, 10); m != 0; m &= m - 1) {
    marks->push_back(static_cast<uint16_t>(offset + static_cast<size_t>(__builtin_ctzll(m))));
  }
  return true;
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) bool CopyStorableUnits(WCHAR* to, const WCHAR* from, size_t count,
                                                                          std::vector<uint16_t>* marks) {
  size_t at = 0;
  for (; count - at >= kScanStretch; at += kScanStretch) {
    UnitVector v[kVectorsPerStretch];
    for (size_t k = 0; k < kVectorsPerStretch; ++k) {
      LoadVector(from + at + k * kVectorUnits, &v[k]);
      StoreVector(to + at + k * kVectorUnits, v[k]);
    }
    UnitVector low = v[0];
    for (size_t k = 1; k < kVectorsPerStretch; ++k) low = v[k] < low ? v[k] : low;
    if (!AnyLane(__builtin_bit_cast(UnitVector, low < 32))) continue;
    if (!TakeControls(to + at, at, marks)) return false;
  }
  if (at == count) return true;
  // The tail, padded with spaces to a whole stretch.
  WCHAR tail[kScanStretch];
  for (WCHAR& unit : tail) unit = u' ';
  const size_t left = count - at;
  std::memcpy(tail, from + at, left * sizeof(WCHAR));
  std::memcpy(to + at, tail, left * sizeof(WCHAR));
  return TakeControls(tail, at, marks);
}

}  // namespace qd
