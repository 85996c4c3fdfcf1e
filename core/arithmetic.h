// Small integer helpers shared by layout and formatting.
#pragma once

#include <cstddef>

namespace qd {

// Rounds half away from zero (2.5 -> 3, -2.5 -> -3).
int RoundToInt(float value);
// Greatest common divisor of the absolute values (Euclid); 0 and 0 give 0.
int ComputeGcd(int a, int b);

}  // namespace qd
