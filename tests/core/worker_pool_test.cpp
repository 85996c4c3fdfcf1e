#include "core/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace qd {
namespace {

TEST(WorkerPoolTest, EveryIndexRunsOnceForAnyCount) {
  for (size_t count : {0u, 1u, 2u, 7u, 64u, 10000u}) {
    std::vector<std::atomic<int>> runs(count);
    RunInParallel(count, [&](size_t index) { runs[index].fetch_add(1); });
    for (size_t i = 0; i < count; ++i) ASSERT_EQ(runs[i].load(), 1) << count << " " << i;
  }
}

TEST(WorkerPoolTest, NestedAndSerialJobsRunOnTheirCaller) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  {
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
  for (int round = 0; round < 5; ++round) StopWorkerPool();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(total.load(), 4L * 50 * (99 * 100 / 2));
  StopWorkerPool();
  RunInParallel(3, [&](size_t) { total.fetch_add(1); });
  EXPECT_EQ(total.load(), 4L * 50 * (99 * 100 / 2) + 3);
}

}  // namespace
}  // namespace qd
