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
static_assert(kScanStretch == 4 * kVectorUnits);

// Text lies at any even address. GCC moves a vector type whose alignment is lowered to 2
// straight to and from memory; Clang takes the vector alignment of such a type for granted,
// and compiles a copy well.
#if defined(__clang__)
inline void LoadVector(const WCHAR* at, UnitVector* v) { std::memcpy(v, at, sizeof(UnitVector)); }
inline void StoreVector(WCHAR* at, const UnitVector& v) { std::memcpy(at, &v, sizeof(UnitVector)); }
#else
using LooseUnitVector = uint16_t __attribute__((vector_size(32), aligned(2), may_alias));
inline void LoadVector(const WCHAR* at, UnitVector* v) { *v = *reinterpret_cast<const LooseUnitVector*>(at); }
inline void StoreVector(WCHAR* at, const UnitVector& v) { *reinterpret_cast<LooseUnitVector*>(at) = v; }
#endif

inline bool AnyLane(const UnitVector& v) {
  const auto w = __builtin_bit_cast(LaneWords, v);
  return (w[0] | w[1] | w[2] | w[3]) != 0;
}

// Marks the lanes that hold a control a block may not hold.
inline void AddRefused(const UnitVector& u, UnitVector* refused) {
  const UnitVector allowed = __builtin_bit_cast(UnitVector, u >= 32) | __builtin_bit_cast(UnitVector, u == 1) |
                             __builtin_bit_cast(UnitVector, u == 2) | __builtin_bit_cast(UnitVector, u == 9) |
                             __builtin_bit_cast(UnitVector, (u - 10) < 3) | __builtin_bit_cast(UnitVector, u == 14) |
                             __builtin_bit_cast(UnitVector, u == 31);
  *refused |= ~allowed;
}

// The marks of a stretch, by their offsets (read from the source: the copy's stores may
// still be on their way).
void TakeMarks(const WCHAR* at, size_t offset, std::vector<uint16_t>* marks) {
  for (uint64_t m = StretchUnitMask(at, 10); m != 0; m &= m - 1) {
    marks->push_back(static_cast<uint16_t>(offset + static_cast<size_t>(__builtin_ctzll(m))));
  }
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) bool CopyStorableUnits(WCHAR* to, const WCHAR* from, size_t count,
                                                                          std::vector<uint16_t>* marks) {
  size_t at = 0;
  for (; count - at >= kScanStretch; at += kScanStretch) {
    UnitVector v0, v1, v2, v3;
    LoadVector(from + at, &v0);
    LoadVector(from + at + kVectorUnits, &v1);
    LoadVector(from + at + 2 * kVectorUnits, &v2);
    LoadVector(from + at + 3 * kVectorUnits, &v3);
    StoreVector(to + at, v0);
    StoreVector(to + at + kVectorUnits, v1);
    StoreVector(to + at + 2 * kVectorUnits, v2);
    StoreVector(to + at + 3 * kVectorUnits, v3);
    const UnitVector low01 = v0 < v1 ? v0 : v1;
    const UnitVector low23 = v2 < v3 ? v2 : v3;
    const UnitVector low = low01 < low23 ? low01 : low23;
    if (!AnyLane(__builtin_bit_cast(UnitVector, low < 32))) continue;
    UnitVector refused{};
    AddRefused(v0, &refused);
    AddRefused(v1, &refused);
    AddRefused(v2, &refused);
    AddRefused(v3, &refused);
    if (AnyLane(refused)) return false;
    TakeMarks(from + at, at, marks);
  }
  if (at == count) return true;
  // The tail, padded with spaces to a whole stretch.
  WCHAR tail[kScanStretch];
  for (WCHAR& unit : tail) unit = u' ';
  const size_t left = count - at;
  std::memcpy(tail, from + at, left * sizeof(WCHAR));
  std::memcpy(to + at, tail, left * sizeof(WCHAR));
  if (!IsStorableStretch(tail)) return false;
  TakeMarks(tail, at, marks);
  return true;
}

}  // namespace qd
