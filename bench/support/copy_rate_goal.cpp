/*
 * Looks up two recorded times by run name and prints memcpy's time over the run's as a percentage,
 * judged against the least share.
 */
#include "support/copy_rate_goal.h"

#include <cstdio>

namespace bench {

void PrintCopyRateGoal(const RecordingReporter& results, const char* what, const std::string& run,
                       const std::string& memcpy_run, double least_share) {
  const double seconds = results.Seconds(run);
  const double copy_seconds = results.Seconds(memcpy_run);
  std::printf("\nGoals\n");
  // A time of zero or less gives no usable ratio, so no verdict is printed.
  if (seconds <= 0 || copy_seconds <= 0) {
    std::printf("  %s against memcpy: not measured\n", what);
    return;
  }
  // Inverted because rate falls as time grows: 4 ms against memcpy's 2 ms gives 0.5, printed as
  // 50.0%.
  const double share = copy_seconds / seconds;
  std::printf("  %s %.3f ms, memcpy of the same bytes %.3f ms: %.1f%% of memcpy's rate, goal >= %.0f%%: %s\n", what,
              seconds * 1e3, copy_seconds * 1e3, share * 100, least_share * 100,
              share >= least_share ? "met" : "NOT met");
}

}  // namespace bench
