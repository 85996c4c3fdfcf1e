// Raw storage of the text store's arrays.
#include "store/store_memory.h"

#include <cstdlib>

namespace qd {
namespace {

// The failure injection of the tests; process-wide, used on the one editor thread only.
struct FailureSwitch {
  unsigned countdown = 0;  // 0: off
  bool persistent = false;
  bool failing = false;
};
FailureSwitch g_failures;

bool ShouldFail() {
  if (g_failures.failing) return true;
  if (g_failures.countdown == 0) return false;
  if (--g_failures.countdown != 0) return false;
  g_failures.failing = g_failures.persistent;
  return true;
}

}  // namespace

void* StoreReallocate(void* storage, size_t bytes) {
  if (bytes == 0) {
    std::free(storage);
    return nullptr;
  }
  if (ShouldFail()) return nullptr;
  return std::realloc(storage, bytes);
}

void StoreFree(void* storage) { std::free(storage); }

void* StoreAllocateAhead(size_t bytes) { return bytes == 0 ? nullptr : std::malloc(bytes); }

bool StoreTakeOver(void* storage) { return storage != nullptr && !ShouldFail(); }

namespace store_testing {
void FailAllocations(unsigned nth, bool persistent) {
  g_failures.countdown = nth;
  g_failures.persistent = persistent;
  g_failures.failing = false;
}
}  // namespace store_testing

}  // namespace qd
