// The texts of a load's pieces, copied and checked on the worker threads while the editor
// thread reads the pieces in order.
//
// The read itself stays on the editor thread and does what it does without them: when it
// comes to a piece whose text a worker has finished, it takes the prepared text in place of
// copying and checking the image's; a piece not begun yet it claims and reads as ever; a
// piece a worker is still on, it does not wait for and reads as ever too. So what a read
// does, answers and leaves is the same however the work was shared.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/worker_pool.h"
#include "store/fresh_block_text.h"

namespace qd {

class PreparedPieces {
 public:
  struct Text {
    const uint8_t* text = nullptr;  // UTF-16 at an even address; null: not prepared
    uint16_t length = 0;
    const uint8_t* record = nullptr;  // the piece's record, read after its text
    uint32_t record_size = 0;
  };

  explicit PreparedPieces(const std::vector<Text>& texts);

  // Runs read() on this thread while the workers prepare texts beside it, and returns when
  // it and they are done. read() may take prepared texts; it runs alone (a job it starts
  // stays on this thread). An exception from read() is passed on.
  template <typename Read>
  void RunBeside(Read&& read);

  // The prepared text of the i-th piece, taken from `text`, or null when there is none to
  // take. Only the thread of RunBeside's read() calls this.
  PreparedText* Take(size_t i, const uint8_t* text);

  // Asks for the i-th piece's record to be brought in from memory, ahead of its read: the
  // read no longer streams through the text in front of it.
  void Prefetch(size_t i) const;

 private:
  enum State : uint8_t { kWaiting, kPreparing, kReady, kClaimed };
  struct Slot {
    Text from;
    std::atomic<uint8_t> state{kWaiting};
    PreparedText prepared;
  };

  // A worker's part of the job of `pieces` pieces: the waiting texts in order, until none
  // is left or the read is done; then, before it leaves, it waits for the read to have
  // begun, so that a piece of the job is left for the reading thread (unless the workers
  // took every piece: then the read follows the job).
  void WorkBeside(size_t pieces);
  void Prepare();
  // The read has begun (or will follow the job): the workers may leave.
  void Release();

  size_t count_ = 0;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> read_done_{false};
  std::mutex mutex_;  // guards what follows
  std::condition_variable released_;
  size_t workers_in_ = 0;
  bool release_ = false;
};

template <typename Read>
void PreparedPieces::RunBeside(Read&& read) {
  const std::thread::id reader = std::this_thread::get_id();
  bool read_run = false;
  std::exception_ptr failure;
  // One piece of the job for each thread: the one this thread takes reads, the others prepare.
  const size_t pieces = ParallelWidth();
  RunInParallel(pieces, [&](size_t) {
    if (std::this_thread::get_id() != reader) {
      WorkBeside(pieces);
      return;
    }
    if (read_run) return;
    read_run = true;
    Release();
    try {
      read();
    } catch (...) {
      failure = std::current_exception();
    }
    read_done_.store(true, std::memory_order_relaxed);
  });
  // The workers took every piece of the job before this thread came to one.
  if (!read_run) read();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace qd
