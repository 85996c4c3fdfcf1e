// MulDiv as Windows computes it: the product in 64 bits, the quotient rounded half away
// from zero; -1 for a zero denominator and for a result that does not fit in 32 bits.
#include <cstdint>
#include <limits>

#include "qdwin/kernel.h"

QDWIN_API int MulDiv(int number, int numerator, int denominator) {
  if (denominator == 0) return -1;
  int64_t product = static_cast<int64_t>(number) * numerator;
  bool negative = (product < 0) != (denominator < 0);
  uint64_t magnitude = product < 0 ? 0 - static_cast<uint64_t>(product) : static_cast<uint64_t>(product);
  uint64_t divisor = denominator < 0 ? 0 - static_cast<uint64_t>(static_cast<int64_t>(denominator))
                                     : static_cast<uint64_t>(denominator);
  uint64_t quotient = magnitude / divisor;
  if (2 * (magnitude % divisor) >= divisor) ++quotient;
  constexpr uint64_t kMaxPositive = std::numeric_limits<int32_t>::max();
  if (quotient > kMaxPositive + (negative ? 1 : 0)) return -1;
  return negative ? static_cast<int>(0 - static_cast<int64_t>(quotient)) : static_cast<int>(quotient);
}
