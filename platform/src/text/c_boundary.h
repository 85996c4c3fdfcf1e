// The edge between the C interface and C++ inside: no exception crosses it. An exported
// function that may allocate runs its body through Guarded, which turns an exception
// (out of memory) into the function's failure value.
#pragma once

#include <exception>

namespace qdwin::text {

template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

}  // namespace qdwin::text
