#include "core/arithmetic.h"

#include <cmath>

namespace qd {

int RoundToInt(float value) { return static_cast<int>(std::lround(value)); }

int ComputeGcd(int a, int b) {
  // Unsigned magnitudes: the absolute value of INT_MIN does not fit an int.
  unsigned x = a < 0 ? 0u - static_cast<unsigned>(a) : static_cast<unsigned>(a);
  unsigned y = b < 0 ? 0u - static_cast<unsigned>(b) : static_cast<unsigned>(b);
  while (y != 0) {
    unsigned rest = x % y;
    x = y;
    y = rest;
  }
  return static_cast<int>(x);
}

}  // namespace qd
