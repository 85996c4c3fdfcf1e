// Integer scaling with GDI's rounding (half away from zero), used for every conversion
// between font units, device pixels and logical units, so that a width computed twice comes
// out the same.
#pragma once

#include <cstdint>

namespace qdwin::text {

// value * numerator / denominator, rounded half away from zero; 0 when denominator is 0.
inline int64_t ScaleRounded(int64_t value, int64_t numerator, int64_t denominator) {
  if (denominator == 0) return 0;
  if (denominator < 0) {
    denominator = -denominator;
    numerator = -numerator;
  }
  const int64_t product = value * numerator;
  const int64_t half = denominator / 2;
  return product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
}

inline int ScaleRoundedInt(int64_t value, int64_t numerator, int64_t denominator) {
  return static_cast<int>(ScaleRounded(value, numerator, denominator));
}

}  // namespace qdwin::text
