// The texts of a load's pieces, copied and checked on the worker threads while the editor
// thread goes on with the read: the trailer's style table and settings first, then the
// pieces in order.
//
// The read itself stays on the editor thread and does what it does without them: when it
// comes to a piece whose text a worker has finished, it takes the prepared text in place of
// copying and checking the image's; a piece not begun yet it claims and reads as ever; a
// piece a worker is still on, it does not wait for and reads as ever too. So what a read
// does, answers and leaves is the same however the work was shared.
//
// States: made (nothing runs), started (the workers prepare; jobs the editor thread starts
// meanwhile run on it alone, as they would inside a job), finished (no worker is inside a
// text; what was prepared stays to be taken).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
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
  ~PreparedPieces() { Finish(); }
  PreparedPieces(const PreparedPieces&) = delete;
  PreparedPieces& operator=(const PreparedPieces&) = delete;

  // Sets the workers on the texts, when a job can start; the caller goes on with its own
  // work.
  void Start();
  // Stops the workers and returns once none is inside a text. Called again, does nothing.
  void Finish();

  // The prepared text of the i-th piece, taken from `text`, or null when there is none to
  // take. Only the thread that started the workers calls this.
  PreparedText* Take(size_t i, const uint8_t* text);

  // Asks for the i-th piece's record, and its prepared text's marks when ready, to be
  // brought in ahead of its read: the read no longer streams through the text in front of
  // it, nor waits on lines a worker wrote last.
  void Prefetch(size_t i) const;

 private:
  enum State : uint8_t { kWaiting, kPreparing, kReady, kClaimed };
  // The workers write their slots; what the pieces are is kept apart, read-only, so that
  // reading it never waits on a line a worker is writing.
  struct Slot {
    std::atomic<uint8_t> state{kWaiting};
    PreparedText prepared;
  };

  // A worker's part: the waiting texts in order, until none is left or the read is done.
  static void Work(void* context, size_t);
  void Prepare();

  size_t count_ = 0;
  std::unique_ptr<Text[]> from_;
  std::unique_ptr<Slot[]> slots_;
  std::atomic<size_t> next_{0};
  std::atomic<bool> read_done_{false};
  std::unique_ptr<BackgroundJob> job_;
  std::optional<SerialRunScope> alone_;  // while the workers run
};

}  // namespace qd
