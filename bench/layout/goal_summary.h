// The layout benchmarks' goals, printed next to the measured numbers after the runs: a
// reporter that shows every run as the console reporter does and keeps each run's mean wall
// time per iteration and its counters, and the table that compares them with the goals.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

class RecordingReporter : public benchmark::ConsoleReporter {
 public:
  // In colour only on a terminal, as the library's own console reporter.
  RecordingReporter();
  void ReportRuns(const std::vector<Run>& runs) override;
  // Mean seconds per iteration of the run registered as `name`; negative when it did not run.
  double Seconds(const std::string& name) const;
  // A counter of that run; negative when absent.
  double Counter(const std::string& name, const std::string& counter) const;

 private:
  struct Result {
    double seconds = -1;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Result> results_;
};

// "12.3 us" for seconds, "-" for a run that did not run (negative seconds).
std::string Microseconds(double seconds);

// Run names, shared by the registration and the summary.
std::string FullLayoutName(const char* engine, int pages);
std::string TypingName(const char* engine, int pages);
constexpr const char* kComponent = "wrenfold";
constexpr const char* kBaseline = "qt";

struct SummaryFacts {
  std::string baseline;  // empty when the run has none
  std::string component_face;
  std::string component_view;
  std::string baseline_face;
  int goal_pages = 1000;
  std::vector<int> typing_pages;
};

void PrintGoalSummary(const RecordingReporter& results, const SummaryFacts& facts);

}  // namespace bench
