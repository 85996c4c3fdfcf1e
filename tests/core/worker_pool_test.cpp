/*
 * Checks how jobs made of indexed pieces are shared between the calling thread and the pool's
 * workers. RunInParallel blocks until its pieces are done, while a BackgroundJob lets its caller
 * go on and is ended by Finish or by leaving its scope. One job holds the pool at a time: nested
 * parallel calls stay on their own thread, and a second background job does not start. The pieces
 * report through atomic counters, which the tests compare with exact totals once the work has
 * ended.
 */
#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace qd {
namespace {

TEST(WorkerPoolTest, EveryIndexRunsOnceForAnyCount) {
  for (size_t count : {0u, 1u, 2u, 7u, 64u, 10000u}) {
    std::vector<std::atomic<int>> runs(count);
    // Pieces may run at the same time, hence the atomic counters. With count 0 the vector is
    // empty, so even one call would index past its end.
    RunInParallel(count, [&](size_t index) { runs[index].fetch_add(1); });
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << count << " " << i;
  }
}

TEST(WorkerPoolTest, NestedAndSerialJobsRunOnTheirCaller) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  {
    // The braces end this scope before the nested case below, which has to run without it.
    SerialRunScope alone;
    EXPECT_EQ(ParallelWidth(), 1u);
    RunInParallel(500, [&](size_t) {
      if (std::this_thread::get_id() != caller) elsewhere.fetch_add(1);
    });
  }
  EXPECT_EQ(elsewhere.load(), 0);

  std::atomic<int> inner_elsewhere{0};
  std::atomic<int> inner_runs{0};
  RunInParallel(16, [&](size_t) {
    // Taken inside the piece, since the outer piece may itself be on a worker; its inner pieces
    // must stay on that same thread.
    const std::thread::id outer = std::this_thread::get_id();
    RunInParallel(8, [&](size_t) {
      inner_runs.fetch_add(1);
      if (std::this_thread::get_id() != outer) inner_elsewhere.fetch_add(1);
    });
  });
  EXPECT_EQ(inner_runs.load(), 16 * 8);
  EXPECT_EQ(inner_elsewhere.load(), 0);
}

TEST(WorkerPoolTest, JobsFromSeveralThreadsAndStopsInBetweenAllFinish) {
  std::atomic<long> total{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int round = 0; round < 50; ++round) {
        RunInParallel(100, [&](size_t index) { total.fetch_add(static_cast<long>(index)); });
      }
    });
  }
  // These stops fall among the jobs of the four threads and must not lose a piece.
  for (int round = 0; round < 5; ++round) StopWorkerPool();
  for (std::thread& thread : threads) thread.join();
  // One round adds 0 to 99, which is 4950; 4 threads with 50 rounds each give 990000.
  EXPECT_EQ(total.load(), 4L * 50 * (99 * 100 / 2));
  StopWorkerPool();
  RunInParallel(3, [&](size_t) { total.fetch_add(1); });
  EXPECT_EQ(total.load(), 4L * 50 * (99 * 100 / 2) + 3);
}

// Must be built on the thread that starts the job, because caller is recorded at construction, and
// must outlive the job that holds its address.
struct Pieces {
  std::vector<std::atomic<int>> runs;
  std::atomic<int> on_caller{0};
  std::thread::id caller = std::this_thread::get_id();
  explicit Pieces(size_t count) : runs(count) {}
  static void Run(void* context, size_t index) {
    auto* pieces = static_cast<Pieces*>(context);
    pieces->runs[index].fetch_add(1);
    if (std::this_thread::get_id() == pieces->caller) pieces->on_caller.fetch_add(1);
  }
  int Total() const {
    int total = 0;
    for (const std::atomic<int>& r : runs) total += r.load();
    return total;
  }
};

TEST(WorkerPoolTest, BackgroundPiecesRunOnWorkersWhileTheCallerGoesOn) {
  if (ParallelWidth() < 2) GTEST_SKIP() << "one hardware thread";
  Pieces pieces(200);
  {
    BackgroundJob job(pieces.runs.size(), &Pieces::Run, &pieces);
    ASSERT_TRUE(job.started());
    // The caller's own work meanwhile may spread nothing: the pool is taken.
    std::atomic<int> inner_elsewhere{0};
    RunInParallel(8, [&](size_t) {
      if (std::this_thread::get_id() != pieces.caller) inner_elsewhere.fetch_add(1);
    });
    EXPECT_EQ(inner_elsewhere.load(), 0);
    // If its pieces ran after all, the first four counters would end at 2 and fail the check
    // below.
    BackgroundJob second(4, &Pieces::Run, &pieces);
    EXPECT_FALSE(second.started());
    while (pieces.Total() < static_cast<int>(pieces.runs.size())) std::this_thread::yield();
  }
  // Run counts a piece before it compares threads, so on_caller is read only after the job has
  // left its scope.
  for (const std::atomic<int>& r : pieces.runs) EXPECT_EQ(r.load(), 1);
  EXPECT_EQ(pieces.on_caller.load(), 0);
}

TEST(WorkerPoolTest, FinishDropsPiecesNotBegunAndWaitsForTheRest) {
  if (ParallelWidth() < 2) GTEST_SKIP() << "one hardware thread";
  std::atomic<int> inside{0};
  std::atomic<int> finished{0};
  // A piece counts itself in before its sleep and out after it, so the two counters differ while a
  // piece is under way.
  struct Slow {
    std::atomic<int>* inside;
    std::atomic<int>* finished;
    static void Run(void* context, size_t) {
      auto* slow = static_cast<Slow*>(context);
      slow->inside->fetch_add(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      slow->finished->fetch_add(1);
    }
  } slow{&inside, &finished};
  // At 2 ms each the pieces add up to 200 seconds of sleep, so Finish meets plenty not yet begun.
  BackgroundJob job(100000, &Slow::Run, &slow);
  ASSERT_TRUE(job.started());
  while (inside.load() == 0) std::this_thread::yield();
  job.Finish();
  // Every piece begun has ended, and most were never begun.
  EXPECT_EQ(finished.load(), inside.load());
  EXPECT_LT(finished.load(), 100000);
  const int ended = finished.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(finished.load(), ended) << "a piece ran after Finish";
  job.Finish();  // a second call does nothing
  // The pool takes the next job.
  Pieces after(50);
  RunInParallel(after.runs.size(), [&](size_t index) { Pieces::Run(&after, index); });
  EXPECT_EQ(after.Total(), 50);
}

TEST(WorkerPoolTest, BackgroundJobsDoNotStartWhereJobsRunAlone) {
  Pieces pieces(10);
  {
    SerialRunScope alone;
    BackgroundJob job(pieces.runs.size(), &Pieces::Run, &pieces);
    EXPECT_FALSE(job.started());
  }
  std::atomic<int> started_inside{0};
  RunInParallel(4, [&](size_t) {
    BackgroundJob nested(3, &Pieces::Run, &pieces);
    if (nested.started()) started_inside.fetch_add(1);
  });
  EXPECT_EQ(started_inside.load(), 0);
  // A refused job must not fall back to running its pieces on the caller either.
  EXPECT_EQ(pieces.Total(), 0);
}

}  // namespace
}  // namespace qd
