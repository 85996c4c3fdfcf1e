// Layout of whole documents, driven as a host drives an editor window: a seeded text of
// about 3,000 characters a page (paragraphs of 300 to 800 characters, some bold and italic
// runs, Liberation Serif 12 pt, the A4 text area) is loaded once per size, then
//   full_layout     lays the 1,000-page document out again (a one-twip margin change),
//   type_in_middle  types one character in the middle with its reformat and repaint, at 10,
//                   100, 1,000 and 10,000 pages (the character is taken out again untimed),
// and, when built with Qt 6, the same text in QTextDocument in the same run. After the runs
// a table sets the ratios, the spread over sizes and the memory per character next to the
// goals. Each run checks its answer: pages and lines laid out, the character arrived.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/heap_meter.h"
#include "hostkit/seeded_text.h"
#include "layout/goal_summary.h"
#include "layout/text_baseline.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kGoalPages = 1000;
constexpr int kTypingPages[] = {10, 100, 1000, 10000};
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr char16_t kTyped = u'x';

struct ComponentDocument {
  std::unique_ptr<host::EditorSession> session;
  host::LoadReport load;
  double bytes_per_char = 0;
  int32_t middle = 0;
};

// What the runs share: the component, the documents (each built on first use and kept, since
// a run is called several times) and the baseline. Members are destroyed in reverse order,
// so every editor window goes before the component is freed.
class World {
 public:
  World(std::unique_ptr<host::ComponentLibrary> library, std::unique_ptr<TextBaseline> baseline)
      : library_(std::move(library)), baseline_(std::move(baseline)) {}

  // Null with *why set when no editor window can be opened.
  ComponentDocument* Component(int pages, std::string* why) {
    auto found = documents_.find(pages);
    if (found != documents_.end()) return &found->second;
    ComponentDocument document;
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    const host::FormattedText text = host::MakeSeededText(pages, kSeed);
    const int64_t before = host::HeapBytesInUse();
    document.load = document.session->Load(text, kFace, kPoints);
    const int32_t length = document.session->DocumentLength();
    document.bytes_per_char = length > 0 ? static_cast<double>(host::HeapBytesInUse() - before) / length : 0;
    document.middle = length / 2;
    return &documents_.emplace(pages, std::move(document)).first->second;
  }

  // The baseline with the goal document loaded, or null without one.
  TextBaseline* Baseline() {
    if (baseline_ && baseline_middle_ < 0) {
      const host::FormattedText text = host::MakeSeededText(kGoalPages, kSeed);
      const int64_t before = host::HeapBytesInUse();
      baseline_->Load(text);
      baseline_bytes_ = static_cast<double>(host::HeapBytesInUse() - before) / static_cast<double>(text.text.size());
      baseline_middle_ = static_cast<int32_t>(text.text.size() / 2);
    }
    return baseline_.get();
  }
  double baseline_bytes_per_char() const { return baseline_bytes_; }
  int32_t baseline_middle() const { return baseline_middle_; }

  bool FontTaken() const {
    for (const auto& [pages, document] : documents_) {
      if (!document.load.font_taken) return false;
    }
    return true;
  }

 private:
  std::unique_ptr<host::ComponentLibrary> library_;
  std::unique_ptr<TextBaseline> baseline_;
  int32_t baseline_middle_ = -1;  // -1 until the baseline's document is loaded
  double baseline_bytes_ = 0;
  std::map<int, ComponentDocument> documents_;
};

void ComponentFullLayout(benchmark::State& state, World& world, int pages) {
  std::string why;
  ComponentDocument* document = world.Component(pages, &why);
  if (!document) {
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
  const int32_t lines = session.LineCount();
  state.counters["pages"] = session.PageCount();
  state.counters["lines"] = lines;
  state.counters["laid_out"] = changed && session.LinesLookLaidOut() ? 1 : 0;
  state.counters["bytes_per_char"] = document->bytes_per_char;
  if (!changed) state.SetLabel("the margin change was not taken");
}

void ComponentTyping(benchmark::State& state, World& world, int pages) {
  std::string why;
  ComponentDocument* document = world.Component(pages, &why);
  if (!document) {
    state.SkipWithError(why.c_str());
    return;
  }
  host::EditorSession& session = *document->session;
  session.PlaceCaret(document->middle);
  session.PaintPending();
  const int32_t length = session.DocumentLength();
  for (auto _ : state) {
    session.Type(kTyped);
    session.PaintPending();
    state.PauseTiming();
    session.Backspace();
    session.PaintPending();
    session.ClearUndo();
    state.ResumeTiming();
  }
  // The answer: one more probe that must leave the character in the middle.
  session.Type(kTyped);
  const bool typed = session.DocumentLength() == length + 1 && session.CharAt(document->middle) == kTyped;
  session.Backspace();
  session.PaintPending();
  state.counters["typed"] = typed ? 1 : 0;
  state.counters["pages"] = session.PageCount();
  state.counters["bytes_per_char"] = document->bytes_per_char;
  if (!typed) state.SetLabel("the typed character did not arrive");
}

void BaselineFullLayout(benchmark::State& state, World& world) {
  TextBaseline* baseline = world.Baseline();
  for (auto _ : state) baseline->LayOutAll();
  state.counters["pages"] = baseline->PageCount();
  state.counters["bytes_per_char"] = world.baseline_bytes_per_char();
}

void BaselineTyping(benchmark::State& state, World& world) {
  TextBaseline* baseline = world.Baseline();
  baseline->PlaceCaret(world.baseline_middle());
  bool typed = true;
  for (auto _ : state) {
    typed = baseline->TypeAndLayOut(kTyped) && typed;
    state.PauseTiming();
    baseline->Backspace();
    state.ResumeTiming();
  }
  state.counters["typed"] = typed ? 1 : 0;
  state.counters["pages"] = baseline->PageCount();
  state.counters["bytes_per_char"] = world.baseline_bytes_per_char();
  if (!typed) state.SetLabel("the typed character did not arrive");
}

void RegisterRuns(World& world, bool with_baseline) {
  benchmark::RegisterBenchmark(FullLayoutName(kComponent, kGoalPages).c_str(),
                               [&world](benchmark::State& state) { ComponentFullLayout(state, world, kGoalPages); })
      ->Unit(benchmark::kMillisecond);
  if (with_baseline) {
    benchmark::RegisterBenchmark(FullLayoutName(kBaseline, kGoalPages).c_str(),
                                 [&world](benchmark::State& state) { BaselineFullLayout(state, world); })
        ->Unit(benchmark::kMillisecond);
  }
  for (const int pages : kTypingPages) {
    benchmark::RegisterBenchmark(TypingName(kComponent, pages).c_str(),
                                 [&world, pages](benchmark::State& state) { ComponentTyping(state, world, pages); })
        ->Unit(benchmark::kMicrosecond);
  }
  if (with_baseline) {
    benchmark::RegisterBenchmark(TypingName(kBaseline, kGoalPages).c_str(),
                                 [&world](benchmark::State& state) { BaselineTyping(state, world); })
        ->Unit(benchmark::kMicrosecond);
  }
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_document_layout: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<TextBaseline> baseline = MakeQtBaseline(argc, argv);
  SummaryFacts facts;
  if (baseline) {
    facts.baseline = baseline->Name();
    facts.baseline_face = baseline->ResolvedFace();
  }
  facts.goal_pages = kGoalPages;
  facts.typing_pages.assign(std::begin(kTypingPages), std::end(kTypingPages));
  World world(std::move(library), std::move(baseline));
  RegisterRuns(world, !facts.baseline.empty());
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  facts.component_face = world.FontTaken() ? "Liberation Serif 12 pt" : "Liberation Serif 12 pt refused by the font message";
  PrintGoalSummary(reporter, facts);
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
