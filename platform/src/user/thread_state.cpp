// The registry of per-thread USER state.
#include "user/thread_state.h"

#include <memory>
#include <mutex>
#include <unordered_map>

#include "qdwin/kernel.h"

namespace qdwin::user {
namespace {

// Thread id -> state of every thread that has made a USER call. Guarded by `mutex`, which is
// also held while posting, so a state is never freed under a poster.
struct Registry {
  std::mutex mutex;
  std::unordered_map<DWORD, ThreadState*> threads;
};

Registry& Threads() {
  static auto* registry = new Registry();  // never destroyed: threads may end after exit starts
  return *registry;
}

struct ThreadSlot {
  std::unique_ptr<ThreadState> state;
  ~ThreadSlot() {
    if (!state) return;
    Registry& registry = Threads();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.threads.erase(state->thread_id);
  }
};

thread_local ThreadSlot slot;

}  // namespace

ThreadState& CurrentThread() {
  if (!slot.state) {
    slot.state = std::make_unique<ThreadState>();
    slot.state->thread_id = GetCurrentThreadId();
    Registry& registry = Threads();
    std::lock_guard<std::mutex> lock(registry.mutex);
    registry.threads[slot.state->thread_id] = slot.state.get();
  }
  return *slot.state;
}

bool PostToThread(DWORD thread_id, const MSG& msg) {
  Registry& registry = Threads();
  std::lock_guard<std::mutex> lock(registry.mutex);
  auto it = registry.threads.find(thread_id);
  if (it == registry.threads.end()) return false;
  it->second->queue.Post(msg);
  return true;
}

}  // namespace qdwin::user
