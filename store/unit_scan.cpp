// Vector scans of UTF-16 text (see unit_scan.h). Built twice, for AVX2 and for the
// baseline, and picked when the module loads.
#include "store/unit_scan.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qd {
namespace {

// Sixteen UTF-16 units in one vector (GCC and Clang vector extensions).
using UnitVector = uint16_t __attribute__((vector_size(32)));
using LaneWords = uint64_t __attribute__((vector_size(32)));
static_assert(kScanStretch == 4 * sizeof(UnitVector) / sizeof(uint16_t));

// Text lies at any even address. GCC loads a vector type whose alignment is lowered to 2
// straight from memory; Clang takes the vector alignment of such a type for granted, and
// compiles a copy well.
#if defined(__clang__)
inline void LoadStretch(const WCHAR* at, UnitVector* v) {
  for (int k = 0; k < 4; ++k) std::memcpy(&v[k], at + k * 16, sizeof(UnitVector));
}
#else
using LooseUnitVector = uint16_t __attribute__((vector_size(32), aligned(2), may_alias));
inline void LoadStretch(const WCHAR* at, UnitVector* v) {
  const auto* loose = reinterpret_cast<const LooseUnitVector*>(at);
  for (int k = 0; k < 4; ++k) v[k] = loose[k];
}
#endif

inline bool AnyLane(const UnitVector& v) {
  const auto w = __builtin_bit_cast(LaneWords, v);
  return (w[0] | w[1] | w[2] | w[3]) != 0;
}

}  // namespace

__attribute__((target_clones("avx2", "default"))) size_t FirstStretchBelow(const WCHAR* text, size_t stretches,
                                                                            uint16_t limit) {
  for (size_t s = 0; s < stretches; ++s) {
    UnitVector v[4];
    LoadStretch(text + s * kScanStretch, v);
    const UnitVector low01 = v[0] < v[1] ? v[0] : v[1];
    const UnitVector low23 = v[2] < v[3] ? v[2] : v[3];
    const UnitVector low = low01 < low23 ? low01 : low23;
    if (AnyLane(__builtin_bit_cast(UnitVector, low < limit))) return s;
  }
  return stretches;
}

__attribute__((target_clones("avx2", "default"))) size_t FirstStretchHolding(const WCHAR* text, size_t stretches,
                                                                              uint16_t unit) {
  for (size_t s = 0; s < stretches; ++s) {
    UnitVector v[4];
    LoadStretch(text + s * kScanStretch, v);
    const UnitVector hits = __builtin_bit_cast(UnitVector, v[0] == unit) | __builtin_bit_cast(UnitVector, v[1] == unit) |
                            __builtin_bit_cast(UnitVector, v[2] == unit) | __builtin_bit_cast(UnitVector, v[3] == unit);
    if (AnyLane(hits)) return s;
  }
  return stretches;
}

__attribute__((target_clones("avx2", "default"))) bool IsStorableStretch(const WCHAR* stretch) {
  UnitVector v[4];
  LoadStretch(stretch, v);
  UnitVector refused{};
  for (const UnitVector& u : v) {
    const UnitVector allowed = __builtin_bit_cast(UnitVector, u >= 32) | __builtin_bit_cast(UnitVector, u == 1) |
                               __builtin_bit_cast(UnitVector, u == 2) | __builtin_bit_cast(UnitVector, u == 9) |
                               __builtin_bit_cast(UnitVector, (u - 10) < 3) | __builtin_bit_cast(UnitVector, u == 14) |
                               __builtin_bit_cast(UnitVector, u == 31);
    refused |= ~allowed;
  }
  return !AnyLane(refused);
}

uint64_t StretchUnitMask(const WCHAR* stretch, uint16_t unit) {
  uint64_t mask = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(unit));
  for (int k = 0; k < 4; ++k) {
    const auto* at = reinterpret_cast<const __m128i*>(stretch + 16 * k);
    const __m128i low = _mm_cmpeq_epi16(_mm_loadu_si128(at), wanted);
    const __m128i high = _mm_cmpeq_epi16(_mm_loadu_si128(at + 1), wanted);
    const auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(low, high)));
    mask |= uint64_t{bits} << (16 * k);
  }
#else
  for (size_t i = 0; i < kScanStretch; ++i) mask |= uint64_t{stretch[i] == unit} << i;
#endif
  return mask;
}

__attribute__((target_clones("avx2", "default"))) uint32_t CountUnits(const WCHAR* text, size_t count, uint16_t unit) {
  uint32_t total = 0;
  size_t at = 0;
  // A lane gains at most 4 a stretch: 16-bit lanes are summed every 8192 stretches.
  constexpr size_t kRound = 8192;
  while (at + kScanStretch <= count) {
    UnitVector lanes{};
    for (size_t s = 0; s < kRound && at + kScanStretch <= count; ++s, at += kScanStretch) {
      UnitVector v[4];
      LoadStretch(text + at, v);
      for (const UnitVector& u : v) lanes -= __builtin_bit_cast(UnitVector, u == unit);
    }
    for (int k = 0; k < 16; ++k) total += lanes[k];
  }
  for (; at < count; ++at) total += text[at] == unit ? 1 : 0;
  return total;
}

}  // namespace qd
