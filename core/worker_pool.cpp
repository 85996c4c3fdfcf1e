// The worker threads behind RunInParallel.
//
// A job is published under the pool's mutex with a new generation; each worker that sees
// the generation joins while the job is still published, takes indexes from the job's
// counter until they run out, and leaves. The caller takes indexes too, then withdraws the
// job and waits until no worker is inside it, so a late worker finds nothing to join.
#include "core/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qd {
namespace {

constexpr size_t kMostThreads = 8;  // the caller included; beyond this memory is the limit

struct Job {
  ParallelPiece piece = nullptr;
  void* context = nullptr;
  size_t count = 0;
  std::atomic<size_t> next{0};
};

// Set on a thread while it runs pieces (so a nested job stays on it) or while a
// SerialRunScope lives.
thread_local bool t_run_alone = false;

void Drain(Job& job) {
  for (size_t index = job.next.fetch_add(1, std::memory_order_relaxed); index < job.count;
       index = job.next.fetch_add(1, std::memory_order_relaxed)) {
    job.piece(job.context, index);
  }
}

class WorkerPool {
 public:
  ~WorkerPool() { Stop(); }

  void Run(size_t count, ParallelPiece piece, void* context) {
    std::unique_lock<std::mutex> one_job(job_mutex_, std::try_to_lock);
    if (!one_job.owns_lock() || !Start()) {
      RunAlone(count, piece, context);
      return;
    }
    Job job;
    job.piece = piece;
    job.context = context;
    job.count = count;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = &job;
      ++generation_;
    }
    wake_.notify_all();
    t_run_alone = true;
    Drain(job);
    t_run_alone = false;
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = nullptr;
    left_.wait(lock, [this] { return inside_ == 0; });
  }

  // A background job: published for the workers alone while the caller holds one_job.
  bool Begin(Job* job, std::unique_lock<std::mutex>* one_job) {
    *one_job = std::unique_lock<std::mutex>(job_mutex_, std::try_to_lock);
    if (!one_job->owns_lock() || !Start()) return false;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      job_ = job;
      ++generation_;
    }
    wake_.notify_all();
    return true;
  }

  // Drops the pieces not begun and waits until no worker is inside the job.
  void End(Job* job) {
    job->next.store(job->count, std::memory_order_relaxed);
    std::unique_lock<std::mutex> lock(mutex_);
    job_ = nullptr;
    left_.wait(lock, [this] { return inside_ == 0; });
  }

  void Stop() {
    std::lock_guard<std::mutex> one_job(job_mutex_);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_) thread.join();
    threads_.clear();
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = false;
  }

  // Asked once: the count is read from the system's files each time it is asked for, and
  // a load asks before every job.
  static size_t Width() {
    static const size_t width = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostThreads);
    return width;
  }

  static void RunAlone(size_t count, ParallelPiece piece, void* context) {
    for (size_t index = 0; index < count; ++index) piece(context, index);
  }

 private:
  // Called with job_mutex_ held; false when no worker can run.
  bool Start() {
    if (!threads_.empty()) return true;
    const size_t workers = Width() - 1;
    for (size_t i = 0; i < workers; ++i) {
      try {
        threads_.emplace_back([this] { Work(); });
      } catch (...) {
        break;  // fewer threads; the caller still finishes every job
      }
    }
    return !threads_.empty();
  }

  void Work() {
    t_run_alone = true;
    std::unique_lock<std::mutex> lock(mutex_);
    // A job published before this thread got here is joined too: a background job has no
    // caller draining it.
    uint64_t seen = 0;
    for (;;) {
      wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
      Job* job = job_;
      if (job == nullptr) continue;  // withdrawn before this worker woke
      ++inside_;
      lock.unlock();
      Drain(*job);
      lock.lock();
      if (--inside_ == 0) left_.notify_all();
    }
  }

  std::mutex job_mutex_;  // one job at a time; held by Run and Stop
  std::mutex mutex_;      // guards everything below
  std::condition_variable wake_;
  std::condition_variable left_;
  std::vector<std::thread> threads_;
  Job* job_ = nullptr;
  uint64_t generation_ = 0;
  size_t inside_ = 0;
  bool stopping_ = false;
};

WorkerPool& Pool() {
  static WorkerPool pool;
  return pool;
}

}  // namespace

void RunInParallel(size_t count, ParallelPiece piece, void* context) {
  if (count == 0) return;
  if (count == 1 || t_run_alone || WorkerPool::Width() == 1) {
    WorkerPool::RunAlone(count, piece, context);
    return;
  }
  Pool().Run(count, piece, context);
}

struct BackgroundJob::Held {
  Job job;
  std::unique_lock<std::mutex> one_job;
};

BackgroundJob::BackgroundJob(size_t count, ParallelPiece piece, void* context) {
  if (count == 0 || t_run_alone || WorkerPool::Width() == 1) return;
  held_ = std::make_unique<Held>();
  held_->job.piece = piece;
  held_->job.context = context;
  held_->job.count = count;
  started_ = Pool().Begin(&held_->job, &held_->one_job);
  if (!started_) held_.reset();
}

BackgroundJob::~BackgroundJob() { Finish(); }

void BackgroundJob::Finish() {
  if (held_ == nullptr) return;
  Pool().End(&held_->job);
  held_.reset();
}

size_t ParallelWidth() { return t_run_alone ? 1 : WorkerPool::Width(); }

void StopWorkerPool() { Pool().Stop(); }

SerialRunScope::SerialRunScope() : previous_(t_run_alone) { t_run_alone = true; }

SerialRunScope::~SerialRunScope() { t_run_alone = previous_; }

}  // namespace qd
