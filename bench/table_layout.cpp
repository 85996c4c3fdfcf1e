// Tables laid out, driven as a host drives an editor window: a table of four equal columns
// over the A4 text width, each cell holding three to six seeded words in Liberation Serif
// 12 pt, in page view (the 10,000-row table is ten native copies of the 1,000-row one inserted
// one after another, which join into one table), then
//   table_full_layout  lays the whole document out again (a one-twip margin change) at 1,000
//                      and 10,000 rows,
//   table_type         types one character at the start of a middle cell, with its reformat
//                      and repaint, at 10, 1,000 and 10,000 rows (the time is per character),
// and, when built with Qt 6, the same table in QTextTable in the same run. After the runs the
// ratios are set next to the goals: full layout at 1,000 rows at least 2.5x faster than the
// baseline and at most 12x slower at 10,000 than at 1,000; typing at 1,000 rows at least
// 100x faster than the baseline and within 2x from 10 to 10,000 rows. Each run checks its
// answer: every cell took its text, the typed characters arrived in their cell.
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

constexpr uint32_t kSeed = 20261227;
constexpr int kColumns = 4;
constexpr int kLayoutRows[] = {1000, 10000};
constexpr int kTypingRows[] = {10, 1000, 10000};
constexpr int kGoalRows = 1000;
constexpr int kTypedRows = 1000;  // larger tables are copies of this one
constexpr char16_t kTyped = u'x';
constexpr int kTypedCharacters = 64;

// Three to six words a cell, from a fixed list by a fixed-seed generator.
std::vector<std::u16string> CellTexts(int rows, uint32_t seed) {
  static const char16_t* const kWords[] = {u"table", u"cell",   u"row",    u"column", u"layout", u"page",
                                           u"text",  u"word",   u"line",   u"frame",  u"margin", u"width",
                                           u"value", u"number", u"amount", u"total",  u"north",  u"river"};
  uint32_t state = seed;
  const auto next = [&state]() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::vector<std::u16string> texts(static_cast<size_t>(rows) * kColumns);
  for (std::u16string& text : texts) {
    const uint32_t words = 3 + next() % 4;
    for (uint32_t w = 0; w < words; ++w) {
      if (w > 0) text += u' ';
      text += kWords[next() % (sizeof(kWords) / sizeof(kWords[0]))];
    }
  }
  return texts;
}

struct TableDocument {
  std::unique_ptr<host::EditorSession> session;
  WPARAM table = 0;
  bool filled = false;
};

class World {
 public:
  World(std::unique_ptr<host::ComponentLibrary> library, std::unique_ptr<TableBaseline> baseline)
      : library_(std::move(library)), baseline_(std::move(baseline)) {}

  // The window with the table of `rows`, made on first use; null with *why set. A table of
  // more than kTypedRows rows is the typed one's saved image inserted again and again at the
  // end, each copy joining the table before it.
  TableDocument* Component(int rows, std::string* why) {
    auto found = documents_.find(rows);
    if (found != documents_.end()) return &found->second;
    if (rows > kTypedRows && rows % kTypedRows == 0) return Repeated(rows, why);
    TableDocument document;
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    host::FormattedText empty;
    (void)document.session->Load(empty, u"Liberation Serif", 12);
    HWND editor = document.session->editor();
    const LRESULT table = SendMessageW(editor, QDM_INSERTTABLE, 0, static_cast<LPARAM>(rows | kColumns << 16));
    if (table < 0x8000) {
      *why = "the table was not inserted";
      return nullptr;
    }
    document.table = static_cast<WPARAM>(table);
    // A new window takes only what fits its height: the whole-document view comes first.
    document.session->ShowWhole(host::ViewKind::kPageView);
    const std::vector<std::u16string> texts = CellTexts(rows, kSeed);
    document.filled = true;
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < kColumns; ++c) {
        // Typed as a user types them: typing splits blocks that grow too long, so the text
        // of a long table spreads over blocks as the component keeps it.
        INT values[4] = {r + 1, c + 1, -1, -1};
        if (SendMessageW(editor, QDM_GETCELLRANGE, document.table, reinterpret_cast<LPARAM>(values)) == 0) {
          document.filled = false;
          continue;
        }
        INT caret[2] = {values[2] - 1, values[2] - 1};
        SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(caret));
        const std::u16string& text = texts[static_cast<size_t>(r * kColumns + c)];
        const LRESULT before = SendMessageW(editor, QDM_GETDOCUMENTLENGTH, 0, 0);
        SendMessageW(editor, QDM_TYPETEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        const bool took = SendMessageW(editor, QDM_GETDOCUMENTLENGTH, 0, 0) == before + static_cast<LRESULT>(text.size());
        document.filled = document.filled && took;
      }
    }
    document.session->PaintPending();
    return &documents_.emplace(rows, std::move(document)).first->second;
  }

  // The baseline with the goal table loaded, or null without one.
  TableDocument* Repeated(int rows, std::string* why) {
    TableDocument* unit = Component(kTypedRows, why);
    if (unit == nullptr) return nullptr;
    auto image = reinterpret_cast<HGLOBAL>(SendMessageW(unit->session->editor(), QDM_SAVENATIVE, 0, 0));
    if (image == nullptr) {
      *why = "the typed table was not saved";
      return nullptr;
    }
    TableDocument document;
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) {
      GlobalFree(image);
      return nullptr;
    }
    host::FormattedText empty;
    (void)document.session->Load(empty, u"Liberation Serif", 12);
    document.session->ShowWhole(host::ViewKind::kPageView);
    HWND editor = document.session->editor();
    document.filled = unit->filled;
    for (int copy = 0; copy < rows / kTypedRows; ++copy) {
      document.session->PlaceCaret(document.session->DocumentLength());
      document.filled = SendMessageW(editor, QDM_INSERTDATA, reinterpret_cast<WPARAM>(image), 0) == 2 && document.filled;
    }
    GlobalFree(image);
    document.table = static_cast<WPARAM>(SendMessageW(editor, QDM_GETNEXTTABLE, 0, 0) & 0xFFFF);
    DWORD size = 0;
    SendMessageW(editor, QDM_GETTABLESIZE, document.table, reinterpret_cast<LPARAM>(&size));
    if (size != static_cast<DWORD>(rows | kColumns << 16)) {
      *why = "the copies did not make one table of " + std::to_string(rows) + " rows";
      return nullptr;
    }
    document.session->PaintPending();
    return &documents_.emplace(rows, std::move(document)).first->second;
  }

  TableBaseline* Baseline() {
    if (baseline_ && !baseline_loaded_) {
      baseline_->Load(kGoalRows, kColumns, CellTexts(kGoalRows, kSeed));
      baseline_loaded_ = true;
    }
    return baseline_.get();
  }

 private:
  std::unique_ptr<host::ComponentLibrary> library_;
  std::unique_ptr<TableBaseline> baseline_;
  bool baseline_loaded_ = false;
  std::map<int, TableDocument> documents_;
};

std::string Name(const char* what, const char* engine, int rows) {
  return std::string(what) + "/" + engine + "/" + std::to_string(rows) + "_rows";
}

void ComponentFullLayout(benchmark::State& state, World& world, int rows) {
  std::string why;
  TableDocument* document = world.Component(rows, &why);
  if (document == nullptr) {
    state.SkipWithError(why.c_str());
    return;
  }
  host::EditorSession& session = *document->session;
  bool narrow = false;
  bool changed = true;
  for (auto _ : state) {
    narrow = !narrow;
    changed = session.SetLeftMargin(host::kA4LeftMarginTwips + (narrow ? 1 : 0)) && changed;
  }
  if (narrow) (void)session.SetLeftMargin(host::kA4LeftMarginTwips);
  session.PaintPending();
  state.counters["pages"] = session.PageCount();
  state.counters["laid_out"] = changed && document->filled && session.LinesLookLaidOut() ? 1 : 0;
  if (!document->filled) state.SetLabel("a cell did not take its text");
}

// The caret's position at the start of the middle cell (row rows / 2 + 1, column 2).
int32_t MiddleCellStart(const TableDocument& document, int rows) {
  INT values[4] = {rows / 2 + 1, 2, -1, -1};
  if (SendMessageW(document.session->editor(), QDM_GETCELLRANGE, document.table, reinterpret_cast<LPARAM>(values)) == 0) {
    return -1;
  }
  return values[2] - 1;
}

void ComponentTyping(benchmark::State& state, World& world, int rows) {
  std::string why;
  TableDocument* document = world.Component(rows, &why);
  if (document == nullptr) {
    state.SkipWithError(why.c_str());
    return;
  }
  host::EditorSession& session = *document->session;
  const int32_t at = MiddleCellStart(*document, rows);
  if (at < 0) {
    state.SkipWithError("the middle cell was not found");
    return;
  }
  session.PlaceCaret(at);
  session.PaintPending();
  const int32_t length = session.DocumentLength();
  int64_t typed = 0;
  for (auto _ : state) {
    session.Type(kTyped);
    session.PaintPending();
    ++typed;
  }
  const bool arrived = session.DocumentLength() == length + typed && session.CharAt(at) == kTyped &&
                       MiddleCellStart(*document, rows) == at;
  state.counters["typed"] = arrived ? 1 : 0;
  state.counters["pages"] = session.PageCount();
  if (!arrived) state.SetLabel("the typed characters did not arrive in the cell");
}

void BaselineFullLayout(benchmark::State& state, World& world) {
  TableBaseline* baseline = world.Baseline();
  for (auto _ : state) baseline->LayOutAll();
  state.counters["pages"] = baseline->PageCount();
}

void BaselineTyping(benchmark::State& state, World& world) {
  TableBaseline* baseline = world.Baseline();
  bool typed = true;
  for (auto _ : state) typed = baseline->TypeInCell(kGoalRows / 2, 1, kTyped) && typed;
  state.counters["typed"] = typed ? 1 : 0;
  if (!typed) state.SetLabel("the typed character did not arrive");
}

void Goal(const char* what, double value, double goal, bool at_least) {
  if (value < 0) {
    std::printf("%-58s not measured\n", what);
    return;
  }
  const bool met = at_least ? value >= goal : value <= goal;
  std::printf("%-58s %8.2fx  goal %s %.1fx  %s\n", what, value, at_least ? ">=" : "<=", goal, met ? "met" : "NOT met");
}

void PrintGoals(const RecordingReporter& r, bool with_baseline) {
  const auto seconds = [&r](const char* what, const char* engine, int rows) {
    return r.Seconds(Name(what, engine, rows));
  };
  const auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : -1.0; };
  std::printf("\nTable goals\n");
  if (with_baseline) {
    Goal("full layout at 1,000 rows, baseline / component",
         ratio(seconds("table_full_layout", kBaseline, kGoalRows), seconds("table_full_layout", kComponent, kGoalRows)),
         2.5, true);
  } else {
    std::printf("full layout and typing against the baseline: built without Qt 6\n");
  }
  Goal("full layout, 10,000 rows / 1,000 rows",
       ratio(seconds("table_full_layout", kComponent, 10000), seconds("table_full_layout", kComponent, 1000)), 12, false);
  if (with_baseline) {
    Goal("typing at 1,000 rows, baseline / component",
         ratio(seconds("table_type", kBaseline, kGoalRows), seconds("table_type", kComponent, kGoalRows)), 100, true);
  }
  Goal("typing, 10,000 rows / 10 rows",
       ratio(seconds("table_type", kComponent, 10000), seconds("table_type", kComponent, 10)), 2, false);
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_table_layout: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<TableBaseline> baseline = MakeQtTableBaseline(argc, argv);
  const bool with_baseline = baseline != nullptr;
  if (with_baseline) std::printf("baseline: %s\n", baseline->Name().c_str());
  World world(std::move(library), std::move(baseline));
  for (const int rows : kLayoutRows) {
    benchmark::RegisterBenchmark(Name("table_full_layout", kComponent, rows).c_str(),
                                 [&world, rows](benchmark::State& s) { ComponentFullLayout(s, world, rows); })
        ->Unit(benchmark::kMillisecond);
  }
  for (const int rows : kTypingRows) {
    benchmark::RegisterBenchmark(Name("table_type", kComponent, rows).c_str(),
                                 [&world, rows](benchmark::State& s) { ComponentTyping(s, world, rows); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kTypedCharacters);
  }
  if (with_baseline) {
    benchmark::RegisterBenchmark(Name("table_full_layout", kBaseline, kGoalRows).c_str(),
                                 [&world](benchmark::State& s) { BaselineFullLayout(s, world); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(Name("table_type", kBaseline, kGoalRows).c_str(),
                                 [&world](benchmark::State& s) { BaselineTyping(s, world); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(8);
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
