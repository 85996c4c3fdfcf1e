// Raw storage of the text store's arrays, with a switch that makes allocations fail for tests.
//
// Every array of a block grows and shrinks through StoreReallocate, so a test can make the
// nth allocation fail (once or from then on) and check that the store stays whole.
#pragma once

#include <cstddef>

namespace qd {

// Like realloc: null on failure with the old storage untouched. Zero bytes frees and answers null.
[[nodiscard]] void* StoreReallocate(void* storage, size_t bytes);
void StoreFree(void* storage);

// Storage made ahead on another thread (no failure is injected there), for an array that
// takes it over later on the editor thread. The take-over counts as that array's one
// allocation: false (the injected failure) leaves the storage with the caller.
[[nodiscard]] void* StoreAllocateAhead(size_t bytes);
[[nodiscard]] bool StoreTakeOver(void* storage);

namespace store_testing {
// The nth following allocation fails (1 = the next one); persistent: every later one too.
// (0, false) stops injecting.
void FailAllocations(unsigned nth, bool persistent);
}  // namespace store_testing

}  // namespace qd
