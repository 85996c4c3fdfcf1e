// Layout of whole documents, driven as a host drives an editor window: a seeded text of
// about 3,000 characters a page (paragraphs of 300 to 800 characters, some bold and italic
// runs, Liberation Serif 12 pt, the A4 text area) is loaded once per size into a window whose
// view lays out the whole document, then
//   full_layout     lays the 1,000-page document out again (a one-twip margin change),
//   type_in_middle  types kTypedCharacters characters one at a time in the middle, as a user
//                   types a sentence, each with its reformat and repaint, at 10, 100, 1,000,
//                   10,000 and, when the machine has the memory, 100,000 pages (the time is
//                   per character),
// and, when built with Qt 6, the same text in QTextDocument in the same run. After the runs
// a table sets the ratios, the spread over sizes and the memory per character next to the
// goals. Memory is the component's exact count of its store and layout (block records and
// array storage) after the layout; the heap growth over the load is shown next to it. Each
// run checks its answer: the whole document laid out, the characters arrived.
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
constexpr int kTypingPages[] = {10, 100, 1000, 10000, 100000};
// The largest document is typed into only when this much memory is free (its text, store,
// layout and the source text while loading).
constexpr int kLargeTypingPages = 100000;
constexpr int64_t kLargeTypingBytes = int64_t{6} << 30;
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr char16_t kTyped = u'x';
constexpr int kTypedCharacters = 256;

// Bytes a character of the exact count, set as counters of a run.
void CountMemory(benchmark::State& state, const host::EditorSession& session) {
  int64_t bytes = 0;
  int64_t characters = 0;
  if (!session.DocumentMemory(&bytes, &characters) || characters <= 0) return;
  state.counters["bytes_per_char"] = static_cast<double>(bytes) / static_cast<double>(characters);
}

struct ComponentDocument {
  std::unique_ptr<host::EditorSession> session;
  host::LoadReport load;
  double heap_bytes_per_char = 0;  // heap growth over opening and loading
  int32_t middle = 0;
};

// What the runs share: the component, the documents (each built on first use and kept, since
// a run is called several times) and the baseline. Members are destroyed in reverse order,
// so every editor window goes before the component is freed.
class World {
 public:
  World(std::unique_ptr<host::ComponentLibrary> library, std::unique_ptr<TextBaseline> baseline, host::ViewKind view)
      : library_(std::move(library)), baseline_(std::move(baseline)), view_(view) {}

  // Null with *why set when no editor window can be opened.
  ComponentDocument* Component(int pages, std::string* why) {
    auto found = documents_.find(pages);
    if (found != documents_.end()) return &found->second;
    ComponentDocument document;
    const host::FormattedText text = host::MakeSeededText(pages, kSeed);
    const int64_t before = host::HeapBytesInUse();
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    document.session->ShowWhole(host::ViewKind::kTextWidth);
    document.load = document.session->Load(text, kFace, kPoints);
    if (view_ != host::ViewKind::kTextWidth) document.session->ShowWhole(view_);
    const int32_t length = document.session->DocumentLength();
    document.heap_bytes_per_char = length > 0 ? static_cast<double>(host::HeapBytesInUse() - before) / length : 0;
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

  // How the documents were viewed (the first document's view; all are opened alike).
  std::string View() const {
    return documents_.empty() ? "no window opened" : host::Describe(documents_.begin()->second.session->view());
  }

  bool FontTaken() const {
    for (const auto& [pages, document] : documents_) {
      if (!document.load.font_taken) return false;
    }
    return true;
  }

 private:
  std::unique_ptr<host::ComponentLibrary> library_;
  std::unique_ptr<TextBaseline> baseline_;
  host::ViewKind view_;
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
  state.counters["pages"] = session.PageCount();
  state.counters["lines"] = session.LineCount();
  state.counters["laid_out"] = changed && session.LinesLookLaidOut() ? 1 : 0;
  state.counters["heap_bytes_per_char"] = document->heap_bytes_per_char;
  CountMemory(state, session);
  if (!changed) state.SetLabel("the margin change was not taken");
}

// Types a sentence in the middle, one character at a time; only the typing and its repaint
// are timed. The characters stay (the component has no deletion road for typed keys yet), so
// the iterations are fixed and every size gets the same sentence.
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
  int64_t typed_count = 0;
  for (auto _ : state) {
    session.Type(kTyped);
    session.PaintPending();
    ++typed_count;
  }
  // The answer: the text grew by what was typed, and the sentence stands where it was typed.
  const bool typed = session.DocumentLength() == length + typed_count && session.CharAt(document->middle) == kTyped &&
                     session.CharAt(document->middle + static_cast<int32_t>(typed_count) - 1) == kTyped;
  state.counters["typed"] = typed ? 1 : 0;
  state.counters["pages"] = session.PageCount();
  state.counters["laid_out"] = session.LinesLookLaidOut() ? 1 : 0;
  CountMemory(state, session);
  if (!typed) state.SetLabel("the typed characters did not arrive");
}

void BaselineFullLayout(benchmark::State& state, World& world) {
  TextBaseline* baseline = world.Baseline();
  for (auto _ : state) baseline->LayOutAll();
  state.counters["pages"] = baseline->PageCount();
  state.counters["heap_bytes_per_char"] = world.baseline_bytes_per_char();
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
  state.counters["heap_bytes_per_char"] = world.baseline_bytes_per_char();
  if (!typed) state.SetLabel("the typed character did not arrive");
}

// The memory the system can give without swapping (free memory and page cache it can drop).
int64_t FreeMemoryBytes() {
  std::FILE* meminfo = std::fopen("/proc/meminfo", "r");
  if (meminfo == nullptr) return 0;
  char line[256];
  long long kib = 0;
  while (std::fgets(line, sizeof line, meminfo) != nullptr) {
    if (std::sscanf(line, "MemAvailable: %lld kB", &kib) == 1) break;
  }
  std::fclose(meminfo);
  return static_cast<int64_t>(kib) * 1024;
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
    if (pages == kLargeTypingPages && FreeMemoryBytes() < kLargeTypingBytes) {
      std::printf("typing at %d pages left out: less than %lld GiB of memory free\n", pages,
                  static_cast<long long>(kLargeTypingBytes >> 30));
      continue;
    }
    benchmark::RegisterBenchmark(TypingName(kComponent, pages).c_str(),
                                 [&world, pages](benchmark::State& state) { ComponentTyping(state, world, pages); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kTypedCharacters);
  }
  if (with_baseline) {
    benchmark::RegisterBenchmark(TypingName(kBaseline, kGoalPages).c_str(),
                                 [&world](benchmark::State& state) { BaselineTyping(state, world); })
        ->Unit(benchmark::kMicrosecond);
  }
}

// Takes "--view=text-width" (lines wrap at the A4 text width without pages) out of the
// arguments; page view otherwise.
host::ViewKind TakeViewFlag(int* argc, char** argv) {
  host::ViewKind view = host::ViewKind::kPageView;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    if (std::string(argv[i]) == "--view=text-width") {
      view = host::ViewKind::kTextWidth;
    } else if (std::string(argv[i]) != "--view=page") {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return view;
}

int Run(int* argc, char** argv) {
  const host::ViewKind view = TakeViewFlag(argc, argv);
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
  World world(std::move(library), std::move(baseline), view);
  RegisterRuns(world, !facts.baseline.empty());
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  facts.component_face = world.FontTaken() ? "Liberation Serif 12 pt" : "Liberation Serif 12 pt refused by the font message";
  facts.component_view = world.View();
  PrintGoalSummary(reporter, facts);
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
