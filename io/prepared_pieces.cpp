// The texts of a load's pieces prepared beside the read (see prepared_pieces.h).
#include "io/prepared_pieces.h"

#include "qdwin/types.h"

namespace qd {

PreparedPieces::PreparedPieces(const std::vector<Text>& texts)
    : count_(texts.size()), slots_(new Slot[texts.size()]) {
  for (size_t i = 0; i < count_; ++i) {
    slots_[i].from = texts[i];
    if (texts[i].text == nullptr) slots_[i].state.store(kClaimed, std::memory_order_relaxed);
  }
}

void PreparedPieces::WorkBeside(size_t pieces) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (++workers_in_ == pieces) release_ = true;  // none left for the reader: it reads after the job
  }
  Prepare();
  std::unique_lock<std::mutex> lock(mutex_);
  if (release_) {
    lock.unlock();
    released_.notify_all();
    return;
  }
  released_.wait(lock, [this] { return release_; });
}

void PreparedPieces::Release() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    release_ = true;
  }
  released_.notify_all();
}

void PreparedPieces::Prepare() {
  for (;;) {
    if (read_done_.load(std::memory_order_relaxed)) return;
    const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
    if (i >= count_) return;
    Slot& slot = slots_[i];
    uint8_t waiting = kWaiting;
    if (!slot.state.compare_exchange_strong(waiting, kPreparing, std::memory_order_acquire)) continue;
    PrepareFreshText(reinterpret_cast<const WCHAR*>(slot.from.text), slot.from.length, &slot.prepared);
    slot.state.store(kReady, std::memory_order_release);
  }
}

PreparedText* PreparedPieces::Take(size_t i, const uint8_t* text) {
  if (i >= count_) return nullptr;
  Slot& slot = slots_[i];
  uint8_t state = kWaiting;
  // A text not begun is claimed, so that no worker starts on it; one being prepared is left.
  if (slot.state.compare_exchange_strong(state, kClaimed, std::memory_order_acq_rel)) return nullptr;
  if (state != kReady || slot.from.text != text) return nullptr;
  slot.state.store(kClaimed, std::memory_order_relaxed);
  return slot.prepared.ready() ? &slot.prepared : nullptr;
}

void PreparedPieces::Prefetch(size_t i) const {
  if (i >= count_) return;
  const Text& from = slots_[i].from;
  for (uint32_t at = 0; at < from.record_size; at += 64) __builtin_prefetch(from.record + at);
}

}  // namespace qd
