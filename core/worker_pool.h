// A few worker threads that share out the independent pieces of one job (the pieces of a
// save, the blocks of a load, the paragraphs of a layout).
//
// The caller works on the job too and returns only when every piece is done, so no job
// outlives its call and the pieces may point into the caller's stack. Only one job runs at
// a time; a call made while another thread's job runs, or from inside a piece, runs on its
// caller alone. The threads start on first use and stop when the module shuts down.
#pragma once

#include <cstddef>
#include <memory>
#include <type_traits>

namespace qd {

using ParallelPiece = void (*)(void* context, size_t index);

// Calls piece(context, i) once for every i in [0, count), spread over the workers and the
// caller. Pieces must not throw and must not depend on the order they run in.
void RunInParallel(size_t count, ParallelPiece piece, void* context);

template <typename Work>
void RunInParallel(size_t count, Work&& work) {
  using Stored = std::remove_reference_t<Work>;
  RunInParallel(
      count, [](void* context, size_t index) { (*static_cast<Stored*>(context))(index); },
      const_cast<std::remove_const_t<Stored>*>(&work));
}

// A job whose pieces only the workers run, while the caller goes on with work of its own
// (the pieces tell the caller what they finished through their context). Pieces not begun
// when Finish is called (or the object goes) are dropped; Finish returns once no worker is
// inside a piece. started() is false, and no piece runs, where RunInParallel would run
// alone, or while another job runs.
class BackgroundJob {
 public:
  BackgroundJob(size_t count, ParallelPiece piece, void* context);
  ~BackgroundJob();
  BackgroundJob(const BackgroundJob&) = delete;
  BackgroundJob& operator=(const BackgroundJob&) = delete;

  bool started() const { return started_; }
  void Finish();

 private:
  struct Held;
  std::unique_ptr<Held> held_;
  bool started_ = false;
};

// How many threads a job is spread over, the caller included (1 when it runs alone).
size_t ParallelWidth();

// Joins the workers; the next job starts them again.
void StopWorkerPool();

// While one lives, this thread's jobs run on it alone (tests compare both ways).
class SerialRunScope {
 public:
  SerialRunScope();
  ~SerialRunScope();
  SerialRunScope(const SerialRunScope&) = delete;
  SerialRunScope& operator=(const SerialRunScope&) = delete;

 private:
  bool previous_;
};

}  // namespace qd
