// QDM_GETCELLRANGE over every cell of a 4-column table of 100 and of 10,000 rows, driven as
// a host drives an editor window. The long table spans several text blocks (its insertion
// splits them between rows), so every lookup crosses table parts. A cell is found from the
// table's first part in a few steps per part, never by counting through the cells before
// it, so the cost per cell of the long table should stay within 2x of the short one's.
// Every answer is checked: cell (r, c) of an empty table has its end mark at document
// position (r - 1) x 4 + c.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "layout/goal_summary.h"
#include "qd34.h"

namespace bench {
namespace {

constexpr int kColumns = 4;
constexpr int kShortRows = 100;
constexpr int kLongRows = 10000;
constexpr double kFlatGoal = 2.0;

class World {
 public:
  World() { library_ = host::ComponentLibrary::Load(&why_); }
  ~World() {
    sessions_.clear();
    library_.reset();
  }
  // A window holding one empty table of the rows, made on first use; *table its public
  // handle (the store is shared by every window of the process).
  host::EditorSession* Table(int rows, WPARAM* table) {
    auto found = sessions_.find(rows);
    if (found != sessions_.end()) {
      *table = tables_[rows];
      return found->second.get();
    }
    if (!library_) return nullptr;
    std::unique_ptr<host::EditorSession> session = host::EditorSession::Open(*library_, &why_);
    if (!session) return nullptr;
    const LPARAM size = static_cast<LPARAM>(rows | kColumns << 16);
    const LRESULT answer = SendMessageW(session->editor(), QDM_INSERTTABLE, 0, size);
    if (answer < 0x8000) {
      why_ = "the table was not inserted";
      return nullptr;
    }
    *table = tables_[rows] = static_cast<WPARAM>(answer);
    return (sessions_[rows] = std::move(session)).get();
  }
  const std::string& why() const { return why_; }

 private:
  std::string why_;
  std::unique_ptr<host::ComponentLibrary> library_;
  std::map<int, std::unique_ptr<host::EditorSession>> sessions_;
  std::map<int, WPARAM> tables_;
};

std::string RunName(int rows) { return "cell_range/" + std::to_string(rows); }

void CellRanges(benchmark::State& state, World& world, int rows) {
  WPARAM table = 0;
  host::EditorSession* session = world.Table(rows, &table);
  if (session == nullptr) {
    state.SkipWithError(("no table: " + world.why()).c_str());
    return;
  }
  HWND editor = session->editor();
  int64_t cells = 0;
  for (auto _ : state) {
    for (int row = 1; row <= rows; ++row) {
      for (int column = 1; column <= kColumns; ++column) {
        INT values[4] = {row, column, 0, 0};
        const LRESULT answer = SendMessageW(editor, QDM_GETCELLRANGE, table, reinterpret_cast<LPARAM>(values));
        const INT mark = (row - 1) * kColumns + column;
        if (answer != TRUE || values[2] != mark || values[3] != mark - 1) {
          state.SkipWithError("a cell range is wrong");
          return;
        }
      }
    }
    cells += int64_t{rows} * kColumns;
  }
  state.SetItemsProcessed(cells);
  state.counters["cells"] = rows * kColumns;
}

// Seconds per cell of a run, from its rate; negative when it did not run.
double PerCell(const RecordingReporter& results, int rows) {
  const double rate = results.Counter(RunName(rows), "items_per_second");
  return rate > 0 ? 1.0 / rate : -1;
}

void PrintSummary(const RecordingReporter& results) {
  const double short_cell = PerCell(results, kShortRows);
  const double long_cell = PerCell(results, kLongRows);
  std::printf("\nQDM_GETCELLRANGE per cell, 4 columns:\n");
  std::printf("  %6d rows  %.3f us\n", kShortRows, short_cell * 1e6);
  std::printf("  %6d rows  %.3f us\n", kLongRows, long_cell * 1e6);
  if (short_cell > 0 && long_cell > 0) {
    const double spread = long_cell / short_cell;
    std::printf("  spread 100 to 10,000 rows %.2fx  goal <= %.1fx  %s\n", spread, kFlatGoal,
                spread <= kFlatGoal ? "met" : "NOT met");
  } else {
    std::printf("  spread 100 to 10,000 rows not judged (a run failed)\n");
  }
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return 1;
  int status = 0;
  {
    World world;
    for (const int rows : {kShortRows, kLongRows}) {
      benchmark::RegisterBenchmark(RunName(rows).c_str(),
                                   [&world, rows](benchmark::State& state) { CellRanges(state, world, rows); })
          ->Unit(benchmark::kMillisecond);
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
  }
  benchmark::Shutdown();
  return status;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
