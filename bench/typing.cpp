// Typing by keyboard as a host delivers it: kTypedCharacters WM_CHAR messages sent one at a
// time into the middle of a seeded document (about 3,000 characters a page, Liberation Serif
// 12 pt, page view), each through the whole road (key translation and the typed-character
// buffer, the message wrapper, the input handler, typing into the text) and each followed by
// the reformat it causes and the repaint of what it left invalid. The time is per keystroke,
// at 10, 100, 1,000 and 10,000 pages, and, when built with Qt 6, QTextDocument takes the same
// keystrokes at 1,000 pages in the same run. The table after the runs sets the ratio at
// 1,000 pages and the spread from 10 to 10,000 pages next to the goals. Each run checks its
// answer: every character arrived, in order, where it was typed. At 10 and 10,000 pages the
// keystrokes are also sent as a host that translates keys sends them, with key-down and key-up.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/seeded_text.h"
#include "layout/goal_summary.h"
#include "layout/text_baseline.h"
#include "qdwin/windows.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kGoalPages = 1000;
constexpr int kPageCounts[] = {10, 100, 1000, 10000};
constexpr int kKeysPageCounts[] = {10, 10000};
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr int kTypedCharacters = 10000;
constexpr double kSpeedGoal = 100.0;  // times faster than the baseline at 1,000 pages
constexpr double kFlatGoal = 2.0;     // slowest over fastest keystroke, 10 to 10,000 pages
constexpr char16_t kSentence[] = u"The quick brown fox jumps over the lazy dog. ";

char16_t TypedAt(int64_t i) {
  constexpr int64_t kLength = sizeof(kSentence) / sizeof(kSentence[0]) - 1;
  return kSentence[i % kLength];
}

std::string RunName(const char* engine, int pages) { return std::string("typing/") + engine + "/" + std::to_string(pages) + "_pages"; }
std::string KeysRunName(int pages) { return "typing_keys/" + std::string(kComponent) + "/" + std::to_string(pages) + "_pages"; }

// The virtual key a host's key-down names for a character of the sentence.
WPARAM KeyFor(char16_t c) {
  if (c >= u'a' && c <= u'z') return static_cast<WPARAM>(c - u'a' + 'A');
  if (c >= u'A' && c <= u'Z') return static_cast<WPARAM>(c);
  return c == u'.' ? VK_OEM_PERIOD : VK_SPACE;
}

// What a host's message loop does between keystrokes: whatever the keystroke posted is
// handled before the next one comes.
struct Document {
  std::unique_ptr<host::EditorSession> session;
  int32_t middle = 0;
};

// The component and the baseline; documents are built on first use (a run is called more
// than once) and destroyed before the component.
class World {
 public:
  World(std::unique_ptr<host::ComponentLibrary> library, std::unique_ptr<TextBaseline> baseline)
      : library_(std::move(library)), baseline_(std::move(baseline)) {}

  // `keys`: the key-sequence runs type into documents of their own.
  Document* Component(int pages, bool keys, std::string* why) {
    auto found = documents_.find({pages, keys});
    if (found != documents_.end()) return &found->second;
    Document document;
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    document.session->ShowWhole(host::ViewKind::kTextWidth);
    (void)document.session->Load(host::MakeSeededText(pages, kSeed), kFace, kPoints);
    document.session->ShowWhole(host::ViewKind::kPageView);
    document.middle = document.session->DocumentLength() / 2;
    return &documents_.emplace(std::pair{pages, keys}, std::move(document)).first->second;
  }

  TextBaseline* Baseline() {
    if (baseline_ && baseline_middle_ < 0) {
      const host::FormattedText text = host::MakeSeededText(kGoalPages, kSeed);
      baseline_->Load(text);
      baseline_middle_ = static_cast<int32_t>(text.text.size() / 2);
    }
    return baseline_.get();
  }
  int32_t baseline_middle() const { return baseline_middle_; }

 private:
  std::unique_ptr<host::ComponentLibrary> library_;
  std::unique_ptr<TextBaseline> baseline_;
  int32_t baseline_middle_ = -1;
  std::map<std::pair<int, bool>, Document> documents_;
};

// `keys`: each character comes as a translating host sends it, key-down, WM_CHAR and key-up.
void ComponentTyping(benchmark::State& state, World& world, int pages, bool keys) {
  std::string why;
  Document* document = world.Component(pages, keys, &why);
  if (!document) {
    state.SkipWithError(why.c_str());
    return;
  }
  host::EditorSession& session = *document->session;
  HWND editor = session.editor();
  session.PlaceCaret(document->middle);
  session.PaintPending();
  const int32_t length = session.DocumentLength();
  int64_t typed = 0;
  for (auto _ : state) {
    const char16_t c = TypedAt(typed);
    if (keys) (void)SendMessageW(editor, WM_KEYDOWN, KeyFor(c), 1);
    (void)SendMessageW(editor, WM_CHAR, c, 0);
    if (keys) (void)SendMessageW(editor, WM_KEYUP, KeyFor(c), static_cast<LPARAM>(0xC0000001u));
    UpdateWindow(editor);
    host::DispatchPostedMessages();
    ++typed;
  }
  bool arrived = session.DocumentLength() == length + typed;
  for (int64_t i = 0; arrived && i < typed; i += 97) {
    arrived = session.CharAt(document->middle + static_cast<int32_t>(i)) == TypedAt(i);
  }
  state.counters["typed"] = arrived ? 1 : 0;
  state.counters["pages"] = session.PageCount();
  if (!arrived) state.SetLabel("the typed characters did not arrive");
}

// The baseline keeps its document as it was: each keystroke is taken back, untimed.
void BaselineTyping(benchmark::State& state, World& world) {
  TextBaseline* baseline = world.Baseline();
  baseline->PlaceCaret(world.baseline_middle());
  bool typed = true;
  int64_t i = 0;
  for (auto _ : state) {
    typed = baseline->TypeAndLayOut(TypedAt(i++)) && typed;
    state.PauseTiming();
    baseline->Backspace();
    state.ResumeTiming();
  }
  state.counters["typed"] = typed ? 1 : 0;
  state.counters["pages"] = baseline->PageCount();
  if (!typed) state.SetLabel("the typed character did not arrive");
}

void PrintSummary(const RecordingReporter& results, bool with_baseline) {
  std::printf("\nTyping by keyboard (one WM_CHAR with its reformat and repaint, per keystroke):\n");
  double fastest = -1;
  double slowest = -1;
  bool all_typed = true;
  for (const int pages : kPageCounts) {
    const double seconds = results.Seconds(RunName(kComponent, pages));
    std::printf("  %6d pages  %s\n", pages, Microseconds(seconds).c_str());
    if (seconds <= 0) continue;
    all_typed = all_typed && results.Counter(RunName(kComponent, pages), "typed") == 1;
    fastest = fastest < 0 || seconds < fastest ? seconds : fastest;
    slowest = seconds > slowest ? seconds : slowest;
  }
  if (fastest > 0) {
    const double spread = slowest / fastest;
    std::printf("  spread 10 to 10,000 pages %.2fx  goal <= %.1fx  %s\n", spread, kFlatGoal,
                !all_typed ? "not judged (characters missing)" : spread <= kFlatGoal ? "met" : "NOT met");
  }
  for (const int pages : kKeysPageCounts) {
    const double seconds = results.Seconds(KeysRunName(pages));
    if (seconds <= 0) continue;
    const bool typed = results.Counter(KeysRunName(pages), "typed") == 1;
    std::printf("  %6d pages  %s  with key-down and key-up%s\n", pages, Microseconds(seconds).c_str(),
                typed ? "" : " (characters missing)");
  }
  const double ours = results.Seconds(RunName(kComponent, kGoalPages));
  const double theirs = with_baseline ? results.Seconds(RunName(kBaseline, kGoalPages)) : -1;
  if (ours > 0 && theirs > 0) {
    const double ratio = theirs / ours;
    std::printf("  at %d pages: QTextDocument %s, ratio %.1fx  goal >= %.0fx  %s\n", kGoalPages,
                Microseconds(theirs).c_str(), ratio, kSpeedGoal,
                !all_typed ? "not judged (characters missing)" : ratio >= kSpeedGoal ? "met" : "NOT met");
  } else {
    std::printf("  no baseline measured\n");
  }
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_typing: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<TextBaseline> baseline = MakeQtBaseline(argc, argv);
  const bool with_baseline = baseline != nullptr;
  World world(std::move(library), std::move(baseline));
  for (const int pages : kPageCounts) {
    benchmark::RegisterBenchmark(RunName(kComponent, pages).c_str(),
                                 [&world, pages](benchmark::State& state) { ComponentTyping(state, world, pages, false); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kTypedCharacters);
  }
  for (const int pages : kKeysPageCounts) {
    benchmark::RegisterBenchmark(KeysRunName(pages).c_str(),
                                 [&world, pages](benchmark::State& state) { ComponentTyping(state, world, pages, true); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kTypedCharacters);
  }
  if (with_baseline) {
    benchmark::RegisterBenchmark(RunName(kBaseline, kGoalPages).c_str(),
                                 [&world](benchmark::State& state) { BaselineTyping(state, world); })
        ->Unit(benchmark::kMicrosecond);
  }
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter, with_baseline);
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
