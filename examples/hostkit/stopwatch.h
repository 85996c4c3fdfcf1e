// Wall-clock time of one operation, for reports; nothing in the component reads it.
#pragma once

#include <chrono>

namespace host {

class Stopwatch {
 public:
  Stopwatch() : start_(std::chrono::steady_clock::now()) {}
  double Milliseconds() const {
    return MillisecondsUntil(std::chrono::steady_clock::now());
  }
  // From the start to a moment recorded elsewhere (0 for one before the start).
  double MillisecondsUntil(std::chrono::steady_clock::time_point end) const {
    return end > start_ ? std::chrono::duration<double, std::milli>(end - start_).count() : 0.0;
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace host
