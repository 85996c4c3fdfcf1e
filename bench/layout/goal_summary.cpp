/*
 * Turns the recorded benchmark runs into a table of goals and verdicts. RecordingReporter files
 * each iteration run under its registered name as results come in; PrintGoalSummary later rebuilds
 * the same names with FullLayoutName and TypingName and looks the values up, so it has to be
 * called after the runs have been reported. A missing run or counter comes back as -1, and the
 * formatters and Verdict turn that into "-" and "not measured" instead of a number.
 */
#include "layout/goal_summary.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace bench {
namespace {

constexpr double kFullLayoutGoal = 10.0;        // times faster than the baseline
constexpr double kFullLayoutSeconds = 0.060;    // the whole goal document at most
constexpr double kTypingGoal = 100.0;           // times faster than the baseline
constexpr double kFlatGoal = 2.0;               // slowest over fastest typing, 10 to 10,000 pages
constexpr int kFlatGoalPages = 10000;           // the largest size the flatness goal covers
constexpr double kLargeTypingSeconds = 0.00003; // a character typed at kFlatGoalPages at most
constexpr double kMemoryGoal = 4.0;             // bytes a character, text included

// A goal is judged only when the run measured it and the component's answer checked out.
const char* Verdict(bool measured, bool valid, bool met) {
  // Tested before validity because a run that never took place has no "laid_out" counter either,
  // and would otherwise read as "not judged".
  if (!measured) return "not measured";
  if (!valid) return "not judged (see notes)";
  return met ? "met" : "NOT met";
}

std::string Milliseconds(double seconds) {
  if (seconds < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof(text), "%.3f ms", seconds * 1000.0);
  return text;
}

// The ratio is baseline time over component time: 0.040 s against 0.500 s gives 12.5x, which meets
// a goal of 10. Both times must be positive, which also keeps the division away from zero;
// otherwise the line shows 0.0x and "not measured".
void PrintRatioLine(const char* what, double ours, double theirs, double goal, bool valid) {
  const bool measured = ours > 0 && theirs > 0;
  const double ratio = measured ? theirs / ours : 0;
  std::printf("  %-24s wrenfold %-12s baseline %-12s ratio %8.1fx  goal >= %.1fx  %s\n", what,
              Milliseconds(ours).c_str(), Milliseconds(theirs).c_str(), ratio, goal,
              Verdict(measured, valid, ratio >= goal));
}

// Needs a counter of exactly 1, so an absent run (-1) counts as not laid out, unlike in Typed.
bool LaidOut(const RecordingReporter& results, const SummaryFacts& facts) {
  return results.Counter(FullLayoutName(kComponent, facts.goal_pages), "laid_out") == 1;
}

bool Typed(const RecordingReporter& results, const SummaryFacts& facts) {
  // Only a counter of 0 fails; the -1 of an absent run passes. One failed size withholds the
  // verdict from every typing goal, including those for other sizes.
  bool typed = true;
  // A size left out (by a filter, or for want of memory) says nothing.
  for (const int pages : facts.typing_pages) typed = typed && results.Counter(TypingName(kComponent, pages), "typed") != 0;
  return typed;
}

// A run that took place and found the answer wrong (runs left out by a filter say nothing).
bool AnyRunFailed(const RecordingReporter& results, const std::vector<std::string>& names, const char* check) {
  for (const std::string& name : names) {
    if (results.Counter(name, check) == 0) return true;
  }
  return false;
}

// Drops any fraction and shows zero as "0", where Bytes shows zero as "-".
std::string Count(double value) { return value < 0 ? "-" : std::to_string(static_cast<long long>(value)); }

std::string Bytes(double bytes) {
  if (bytes <= 0) return "-";
  char text[32];
  std::snprintf(text, sizeof(text), "%.2f", bytes);
  return text;
}

// The verdict compares the unrounded seconds: 0.0000304 s against a goal of 0.00003 s prints as
// "0.030 ms" on both sides, yet is not met.
void PrintAbsoluteLine(const char* what, double seconds, double goal, bool valid) {
  std::printf("  %-24s wrenfold %-12s goal <= %-10s %s\n", what, Milliseconds(seconds).c_str(), Milliseconds(goal).c_str(),
              Verdict(seconds > 0, valid, seconds <= goal));
}

// The spread of typing times over the sizes up to `largest` pages; 0 when none ran.
double Spread(const RecordingReporter& results, const SummaryFacts& facts, int largest, std::string* times) {
  // Zero means no time seen yet, which is unambiguous because times of zero or less are skipped
  // below. Times of 20, 25 and 30 us give a spread of 1.5; a single size gives 1.
  double fastest = 0;
  double slowest = 0;
  for (const int pages : facts.typing_pages) {
    const double seconds = results.Seconds(TypingName(kComponent, pages));
    if (seconds <= 0 || pages > largest) continue;
    // The first time is taken as it is, since a minimum with the initial 0 would stay 0.
    fastest = fastest == 0 ? seconds : std::min(fastest, seconds);
    slowest = std::max(slowest, seconds);
    if (times) *times += (times->empty() ? "" : ", ") + std::to_string(pages) + " p " + Milliseconds(seconds);
  }
  return fastest > 0 ? slowest / fastest : 0;
}

void PrintFlatLine(const RecordingReporter& results, const SummaryFacts& facts) {
  std::string times;
  // The last entry serves as the upper limit, so typing_pages must end with its largest size for
  // this to cover them all. The empty test keeps back() off an empty vector.
  const double all = Spread(results, facts, facts.typing_pages.empty() ? 0 : facts.typing_pages.back(), &times);
  const double spread = Spread(results, facts, kFlatGoalPages, nullptr);
  std::printf("  %-24s %s\n", "typing across sizes", times.c_str());
  // Only the spread up to kFlatGoalPages is judged; the one over every size is shown for
  // information.
  std::printf("  %-24s slowest / fastest %.2f over every size; %.2f up to %d pages  goal <= %.1f  %s\n", "", all,
              spread, kFlatGoalPages, kFlatGoal, Verdict(spread > 0, Typed(results, facts), spread <= kFlatGoal));
  PrintAbsoluteLine(("typing at " + std::to_string(kFlatGoalPages) + " pages").c_str(),
                    results.Seconds(TypingName(kComponent, kFlatGoalPages)), kLargeTypingSeconds, Typed(results, facts));
}

void PrintChecks(const RecordingReporter& results, const SummaryFacts& facts) {
  if (AnyRunFailed(results, {FullLayoutName(kComponent, facts.goal_pages)}, "laid_out")) {
    std::printf("  note: the component did not lay the text out (its line count is that of text never laid\n"
                "        out); layout and memory numbers mean nothing until line layout lands\n");
  }
  std::vector<std::string> typing;
  for (const int pages : facts.typing_pages) typing.push_back(TypingName(kComponent, pages));
  if (AnyRunFailed(results, typing, "typed")) {
    std::printf("  note: the component did not take the typed character; typing numbers mean nothing yet\n");
  }
  if (facts.baseline.empty()) std::printf("  note: built without Qt 6 (qt6-base-dev): no baseline, no ratios\n");
}

}  // namespace

RecordingReporter::RecordingReporter()
    : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

// May be called many times during a session; results_ accumulates across the calls.
void RecordingReporter::ReportRuns(const std::vector<Run>& runs) {
  for (const Run& run : runs) {
    // Leaves out aggregates such as the mean over repetitions, and runs without iterations, which
    // would divide by zero below.
    if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
    // The registered name: fixed iteration counts add "/iterations:n" to the full one.
    Result& result = results_[run.run_name.function_name];
    // The accumulated time covers all iterations: 0.5 s over 10 iterations is stored as 0.05. A
    // later run of the same name overwrites it, so the last repetition counts.
    result.seconds = run.real_accumulated_time / static_cast<double>(run.iterations);
    for (const auto& [name, counter] : run.counters) result.counters[name] = counter.value;
  }
  // Passes on the full list, including the runs skipped above, so the console output loses
  // nothing.
  ConsoleReporter::ReportRuns(runs);
}

double RecordingReporter::Seconds(const std::string& name) const {
  const auto found = results_.find(name);
  return found == results_.end() ? -1 : found->second.seconds;
}

// Gives -1 both for an unknown run and for a known run without this counter; 0 stays a real value,
// which the failure checks rely on.
double RecordingReporter::Counter(const std::string& name, const std::string& counter) const {
  const auto found = results_.find(name);
  if (found == results_.end()) return -1;
  const auto value = found->second.counters.find(counter);
  return value == found->second.counters.end() ? -1 : value->second;
}

std::string Microseconds(double seconds) {
  if (seconds < 0) return "-";
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f us", seconds * 1e6);
  return text;
}

// Gives for example "wrenfold/full_layout/pages:1000". The string is the lookup key in results_,
// so a benchmark registered under any other spelling shows up as not measured.
std::string FullLayoutName(const char* engine, int pages) {
  return std::string(engine) + "/full_layout/pages:" + std::to_string(pages);
}

std::string TypingName(const char* engine, int pages) {
  return std::string(engine) + "/type_in_middle/pages:" + std::to_string(pages);
}

void PrintGoalSummary(const RecordingReporter& results, const SummaryFacts& facts) {
  const int pages = facts.goal_pages;
  std::printf("\nLayout goals: seeded text of %d pages, ~3,000 characters a page, Liberation Serif 12 pt, A4 text area\n",
              pages);
  std::printf("  view: %s\n", facts.component_view.c_str());
  std::printf("  faces: wrenfold %s; baseline %s\n", facts.component_face.c_str(),
              facts.baseline.empty() ? "none" : (facts.baseline + ", " + facts.baseline_face).c_str());
  PrintRatioLine("full layout", results.Seconds(FullLayoutName(kComponent, pages)),
                 results.Seconds(FullLayoutName(kBaseline, pages)), kFullLayoutGoal, LaidOut(results, facts));
  PrintAbsoluteLine("", results.Seconds(FullLayoutName(kComponent, pages)), kFullLayoutSeconds, LaidOut(results, facts));
  PrintRatioLine("typing in the middle", results.Seconds(TypingName(kComponent, pages)),
                 results.Seconds(TypingName(kBaseline, pages)), kTypingGoal, Typed(results, facts));
  PrintFlatLine(results, facts);
  const std::string full = FullLayoutName(kComponent, pages);
  // The goal is judged on this counter alone; the two heap figures are printed only for
  // comparison.
  const double bytes = results.Counter(full, "bytes_per_char");
  std::printf("  %-24s wrenfold %s bytes a character (exact count; heap growth over the load %s; baseline heap %s)\n"
              "  %-24s goal <= %.1f  %s\n",
              "memory, text and layout", Bytes(bytes).c_str(), Bytes(results.Counter(full, "heap_bytes_per_char")).c_str(),
              Bytes(results.Counter(FullLayoutName(kBaseline, pages), "heap_bytes_per_char")).c_str(), "", kMemoryGoal,
              Verdict(bytes > 0, LaidOut(results, facts), bytes <= kMemoryGoal));
  std::printf("  pages laid out: wrenfold %s, baseline %s\n",
              Count(results.Counter(FullLayoutName(kComponent, pages), "pages")).c_str(),
              Count(results.Counter(FullLayoutName(kBaseline, pages), "pages")).c_str());
  PrintChecks(results, facts);
}

}  // namespace bench
