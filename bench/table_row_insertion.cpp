// A row inserted in the middle of a table, driven as a host drives an editor window: tables
// of four equal columns over the A4 text width in page view, 1,000 and 10,000 rows, one row
// inserted below the middle row with QDM_INSERTTABLEROWS and the layout and repaint that
// follow (the time is per row); and, when built with Qt 6, QTextTable::insertRows with its
// relayout on the same tables in the same run. After the runs the ratios are set next to the
// goal: at least 2.5x faster than the baseline at both sizes. Each run checks its answer:
// the table grew by one row per insertion.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "layout/goal_summary.h"
#include "qd34.h"
#include "tables/table_baseline.h"

namespace bench {
namespace {

constexpr int kColumns = 4;
constexpr int kRows[] = {1000, 10000};
constexpr int kInsertions = 16;

struct TableDocument {
  std::unique_ptr<host::EditorSession> session;
  WPARAM table = 0;
};

class World {
 public:
  World(std::unique_ptr<host::ComponentLibrary> library, std::unique_ptr<TableBaseline> baseline)
      : library_(std::move(library)), baseline_(std::move(baseline)) {}

  TableDocument* Component(int rows, std::string* why) {
    auto found = documents_.find(rows);
    if (found != documents_.end()) return &found->second;
    TableDocument document;
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    host::FormattedText empty;
    (void)document.session->Load(empty, u"Liberation Serif", 12);
    document.session->ShowWhole(host::ViewKind::kPageView);
    const LRESULT table =
        SendMessageW(document.session->editor(), QDM_INSERTTABLE, 0, static_cast<LPARAM>(rows | kColumns << 16));
    if (table < 0x8000) {
      *why = "the table was not inserted";
      return nullptr;
    }
    document.table = static_cast<WPARAM>(table);
    document.session->PaintPending();
    return &documents_.emplace(rows, std::move(document)).first->second;
  }

  // The baseline with a table of `rows` empty rows, loaded afresh.
  TableBaseline* Baseline(int rows) {
    if (baseline_) baseline_->Load(rows, kColumns, std::vector<std::u16string>(static_cast<size_t>(rows) * kColumns));
    return baseline_.get();
  }

 private:
  std::unique_ptr<host::ComponentLibrary> library_;
  std::unique_ptr<TableBaseline> baseline_;
  std::map<int, TableDocument> documents_;
};

std::string Name(const char* engine, int rows) {
  return std::string("table_row_insert/") + engine + "/" + std::to_string(rows) + "_rows";
}

DWORD TableRows(const TableDocument& document) {
  DWORD size = 0;
  SendMessageW(document.session->editor(), QDM_GETTABLESIZE, document.table, reinterpret_cast<LPARAM>(&size));
  return size & 0xFFFF;
}

void ComponentInsert(benchmark::State& state, World& world, int rows) {
  std::string why;
  TableDocument* document = world.Component(rows, &why);
  if (document == nullptr) {
    state.SkipWithError(why.c_str());
    return;
  }
  host::EditorSession& session = *document->session;
  INT values[4] = {rows / 2, 1, -1, -1};
  if (SendMessageW(session.editor(), QDM_GETCELLRANGE, document->table, reinterpret_cast<LPARAM>(values)) == 0) {
    state.SkipWithError("the middle cell was not found");
    return;
  }
  const DWORD before = TableRows(*document);
  int64_t inserted = 0;
  for (auto _ : state) {
    session.PlaceCaret(values[2] - 1);
    SendMessageW(session.editor(), QDM_INSERTTABLEROWS, 2, 1);
    session.PaintPending();
    ++inserted;
  }
  const bool grew = TableRows(*document) == before + static_cast<DWORD>(inserted);
  state.counters["inserted"] = grew ? 1 : 0;
  state.counters["pages"] = session.PageCount();
  if (!grew) state.SetLabel("the table did not grow by a row per insertion");
}

void BaselineInsert(benchmark::State& state, World& world, int rows) {
  TableBaseline* baseline = world.Baseline(rows);
  bool inserted = true;
  for (auto _ : state) inserted = baseline->InsertRowAt(rows / 2) && inserted;
  state.counters["inserted"] = inserted ? 1 : 0;
  if (!inserted) state.SetLabel("the row did not go in");
}

void PrintGoals(const RecordingReporter& r, bool with_baseline) {
  std::printf("\nRow insertion goals\n");
  if (!with_baseline) {
    std::printf("row insertion against the baseline: built without Qt 6\n");
    return;
  }
  for (const int rows : kRows) {
    const double component = r.Seconds(Name(kComponent, rows));
    const double baseline = r.Seconds(Name(kBaseline, rows));
    const std::string what = "row inserted at " + std::to_string(rows) + " rows, baseline / component";
    if (component <= 0 || baseline <= 0) {
      std::printf("%-58s not measured\n", what.c_str());
      continue;
    }
    const double ratio = baseline / component;
    std::printf("%-58s %8.2fx  goal >= 2.5x  %s\n", what.c_str(), ratio, ratio >= 2.5 ? "met" : "NOT met");
  }
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_table_row_insertion: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<TableBaseline> baseline = MakeQtTableBaseline(argc, argv);
  const bool with_baseline = baseline != nullptr;
  if (with_baseline) std::printf("baseline: %s\n", baseline->Name().c_str());
  World world(std::move(library), std::move(baseline));
  for (const int rows : kRows) {
    benchmark::RegisterBenchmark(Name(kComponent, rows).c_str(),
                                 [&world, rows](benchmark::State& s) { ComponentInsert(s, world, rows); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(kInsertions);
    if (with_baseline) {
      benchmark::RegisterBenchmark(Name(kBaseline, rows).c_str(),
                                   [&world, rows](benchmark::State& s) { BaselineInsert(s, world, rows); })
          ->Unit(benchmark::kMillisecond)
          ->Iterations(kInsertions);
    }
  }
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintGoals(reporter, with_baseline);
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
