// The texts of a load's pieces prepared beside the read (see prepared_pieces.h).
#include "io/prepared_pieces.h"

#include "qdwin/types.h"

namespace qd {

PreparedPieces::PreparedPieces(const std::vector<Text>& texts)
    : count_(texts.size()), from_(new Text[texts.size()]), slots_(new Slot[texts.size()]) {
  for (size_t i = 0; i < count_; ++i) {
    from_[i] = texts[i];
    if (texts[i].text == nullptr) {
      slots_[i].state.store(kClaimed, std::memory_order_relaxed);
    } else {
      // The marks' room is made here, so that this thread lets go of what it took.
      slots_[i].prepared.ReserveMarks(texts[i].length);
    }
  }
}

void PreparedPieces::Start() {
  if (job_ != nullptr || count_ == 0) return;
  // One piece of the job for each worker; the editor thread is not one of them.
  const size_t workers = ParallelWidth() - 1;
  if (workers == 0) return;
  job_ = std::make_unique<BackgroundJob>(workers, &PreparedPieces::Work, this);
  if (!job_->started()) {
    job_.reset();
    return;
  }
  alone_.emplace();
}

void PreparedPieces::Finish() {
  if (job_ == nullptr) return;
  read_done_.store(true, std::memory_order_relaxed);
  job_->Finish();
  job_.reset();
  alone_.reset();
}

void PreparedPieces::Work(void* context, size_t) { static_cast<PreparedPieces*>(context)->Prepare(); }

void PreparedPieces::Prepare() {
  for (;;) {
    if (read_done_.load(std::memory_order_relaxed)) return;
    const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
    if (i >= count_) return;
    Slot& slot = slots_[i];
    uint8_t waiting = kWaiting;
    if (!slot.state.compare_exchange_strong(waiting, kPreparing, std::memory_order_acquire)) continue;
    PrepareFreshText(reinterpret_cast<const WCHAR*>(from_[i].text), from_[i].length, &slot.prepared);
    slot.state.store(kReady, std::memory_order_release);
  }
}

PreparedText* PreparedPieces::Take(size_t i, const uint8_t* text) {
  if (i >= count_) return nullptr;
  Slot& slot = slots_[i];
  uint8_t state = kWaiting;
  // A text not begun is claimed, so that no worker starts on it; one being prepared is left.
  if (slot.state.compare_exchange_strong(state, kClaimed, std::memory_order_acq_rel)) return nullptr;
  if (state != kReady || from_[i].text != text) return nullptr;
  slot.state.store(kClaimed, std::memory_order_relaxed);
  return slot.prepared.ready() ? &slot.prepared : nullptr;
}

void PreparedPieces::Prefetch(size_t i) const {
  if (i >= count_) return;
  const Text& from = from_[i];
  for (uint32_t at = 0; at < from.record_size; at += 64) __builtin_prefetch(from.record + at);
  // The next slot is only hinted: its state is read at the next call, by when it is in.
  if (i + 1 < count_) __builtin_prefetch(&slots_[i + 1]);
  const Slot& slot = slots_[i];
  if (slot.state.load(std::memory_order_acquire) == kReady) slot.prepared.Prefetch();
}

}  // namespace qd
