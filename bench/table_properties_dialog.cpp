// The table properties dialog over every cell of a 4-column table of 100 to 65,000 cells,
// driven as a host drives an editor window: the hosted dialog opens on the selected cells,
// the line width is typed, "&Grid" is chosen and OK sends the edited block back, which the
// editor applies and lays out. Each round alternates the width between 1 and 2 points so
// that every OK changes every cell. The time per cell should stay within 2x from 100 to
// 65,000 cells and be no slower than Qt 6 giving every cell of a same-size QTextTable its
// bordered QTextTableCellFormat in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include "dialogs/cell_grid_values.h"
#include "dialogs/table_attributes_dialog.h"
#include "dialogs/tabbed_dialog.h"
#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "layout/goal_summary.h"
#include "qd34.h"
#include "tables/cell_format_baseline.h"

namespace bench {
namespace {

constexpr int kColumns = 4;
constexpr int kCellCounts[] = {100, 1000, 10000, 65000};
constexpr double kFlatGoal = 2.0;

class World {
 public:
  World() { library_ = host::ComponentLibrary::Load(&why_); }
  ~World() {
    sessions_.clear();
    library_.reset();
  }
  // A window holding one empty table of the cells, every cell selected; made on first use.
  host::EditorSession* Table(int cells) {
    auto found = sessions_.find(cells);
    if (found != sessions_.end()) return found->second.get();
    if (!library_) return nullptr;
    std::unique_ptr<host::EditorSession> session = host::EditorSession::Open(*library_, &why_);
    if (!session) return nullptr;
    const int rows = cells / kColumns;
    const LPARAM size = static_cast<LPARAM>(rows | kColumns << 16);
    const LRESULT table = SendMessageW(session->editor(), QDM_INSERTTABLE, 0, size);
    INT range[4] = {1, 1, rows, kColumns};
    if (table < 0x8000 || SendMessageW(session->editor(), QDM_SELECTTABLECELLS, static_cast<WPARAM>(table),
                                       reinterpret_cast<LPARAM>(range)) == 0) {
      why_ = "the table was not inserted or selected";
      return nullptr;
    }
    (void)SendMessageW(session->editor(), QDM_CLEARUNDO, 0, 0);
    return (sessions_[cells] = std::move(session)).get();
  }
  const std::string& why() const { return why_; }

 private:
  std::string why_;
  std::unique_ptr<host::ComponentLibrary> library_;
  std::map<int, std::unique_ptr<host::EditorSession>> sessions_;
};

void Command(HWND window, int id, UINT code) {
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(GetDlgItem(window, id)));
}

// One round: open hosted, type the width, None then Grid, OK. False when the dialog did not
// open on all the cells or did not close with OK.
bool FrameAsGrid(HWND editor, const char16_t* width, int cells) {
  auto* host = reinterpret_cast<HWND>(SendMessageW(editor, QDM_TABLEATTRDIALOG, MAKEWPARAM(255, 1), 0));
  if (host == nullptr) return false;
  const auto* d = reinterpret_cast<const qd::TabbedDialogDescriptor*>(GetWindowLongPtrW(host, DWLP_USER));
  HWND page = d != nullptr ? d->page_window : nullptr;
  if (page == nullptr) {
    Command(host, IDCANCEL, BN_CLICKED);
    return false;
  }
  const auto* data = static_cast<const qd::TableAttributesPageData*>(d->page_data);
  if (data->values.rows * data->values.columns != cells) {
    Command(host, IDCANCEL, BN_CLICKED);
    return false;
  }
  SetFocus(GetDlgItem(page, qd::kTableLineWidth));
  SetDlgItemTextW(page, qd::kTableLineWidth, width);
  Command(page, qd::kGridPresetNone, BN_CLICKED);
  Command(page, qd::kGridPresetGrid, BN_CLICKED);
  Command(host, IDOK, BN_CLICKED);
  return !IsWindow(host);
}

std::string RunName(const char* engine, int cells) { return std::string(engine) + "/grid_ok/" + std::to_string(cells); }

void ComponentRounds(benchmark::State& state, World& world, int cells) {
  host::EditorSession* session = world.Table(cells);
  if (session == nullptr) {
    state.SkipWithError(("no table: " + world.why()).c_str());
    return;
  }
  const char16_t* widths[2] = {u"1", u"2"};
  int round = 0;
  for (auto _ : state) {
    const bool done = FrameAsGrid(session->editor(), widths[round++ % 2], cells);
    state.PauseTiming();
    (void)SendMessageW(session->editor(), QDM_CLEARUNDO, 0, 0);
    state.ResumeTiming();
    if (!done) {
      state.SkipWithError("the dialog did not apply");
      return;
    }
  }
  uint32_t bits = 0;
  if (SendMessageW(session->editor(), QDM_GETTABLEBORDERS, 0, reinterpret_cast<LPARAM>(&bits)) == 0 ||
      (bits & 0x11F) != 0x11F) {
    state.SkipWithError("the cells lack the grid's lines");
    return;
  }
  state.SetItemsProcessed(state.iterations() * cells);
}

void BaselineRounds(benchmark::State& state, CellFormatBaseline& baseline, int cells) {
  baseline.Load(cells / kColumns, kColumns);
  int round = 0;
  for (auto _ : state) {
    if (!baseline.FrameAsGrid(round++ % 2 == 0 ? 1.0 : 2.0)) {
      state.SkipWithError("a cell format did not take the borders");
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * cells);
}

double PerCell(const RecordingReporter& results, const std::string& name) {
  const double rate = results.Counter(name, "items_per_second");
  return rate > 0 ? 1.0 / rate : -1;
}

void PrintSummary(const RecordingReporter& results, const std::string& baseline) {
  std::printf("\nTable properties, \"&Grid\", OK, per cell (4 columns):\n");
  bool not_slower = true;
  bool judged = !baseline.empty();
  for (const int cells : kCellCounts) {
    const double own = PerCell(results, RunName(kComponent, cells));
    const double other = baseline.empty() ? -1 : PerCell(results, RunName(kBaseline, cells));
    if (other > 0 && own > 0) {
      std::printf("  %6d cells  %.3f us   %s %.3f us  (%.2fx)\n", cells, own * 1e6, baseline.c_str(), other * 1e6,
                  own / other);
      not_slower = not_slower && own <= other;
    } else {
      std::printf("  %6d cells  %.3f us\n", cells, own * 1e6);
      judged = false;
    }
  }
  const double first = PerCell(results, RunName(kComponent, kCellCounts[0]));
  const double last = PerCell(results, RunName(kComponent, kCellCounts[std::size(kCellCounts) - 1]));
  if (first > 0 && last > 0) {
    const double spread = last / first;
    std::printf("  spread 100 to 65,000 cells %.2fx  goal <= %.1fx  %s\n", spread, kFlatGoal,
                spread <= kFlatGoal ? "met" : "NOT met");
  } else {
    std::printf("  spread 100 to 65,000 cells not judged (a run failed)\n");
  }
  if (judged) std::printf("  not slower than %s  %s\n", baseline.c_str(), not_slower ? "met" : "NOT met");
  else std::printf("  against the baseline not judged (no baseline or a run failed)\n");
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return 1;
  {
    World world;
    std::unique_ptr<CellFormatBaseline> baseline = MakeQtCellFormatBaseline(argc, argv);
    for (const int cells : kCellCounts) {
      benchmark::RegisterBenchmark(RunName(kComponent, cells).c_str(),
                                   [&world, cells](benchmark::State& state) { ComponentRounds(state, world, cells); })
          ->Unit(benchmark::kMillisecond);
      if (baseline) {
        CellFormatBaseline* other = baseline.get();
        benchmark::RegisterBenchmark(RunName(kBaseline, cells).c_str(),
                                     [other, cells](benchmark::State& state) { BaselineRounds(state, *other, cells); })
            ->Unit(benchmark::kMillisecond);
      }
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter, baseline ? baseline->Name() : std::string());
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
