// Typing while changes are tracked: WM_CHAR messages sent one at a time into the middle of a
// seeded 1,000-page document (page view, Liberation Serif 12 pt), each with its reformat and
// repaint, once in a document without tracked changes and tracking off, and once with
// tracking on in a document that already holds 10,000 tracked insertions spread over its
// text. The table after the runs sets the tracked keystroke against the plain one (goal:
// within 2x). Each run checks its answer: every character arrived where it was typed, and the
// tracked run kept its changes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/seeded_text.h"
#include "layout/goal_summary.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kPages = 1000;
constexpr int kChanges = 10000;
constexpr int kTypedCharacters = 10000;
constexpr double kGoal = 2.0;  // tracked keystroke over plain keystroke
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr char16_t kSentence[] = u"The quick brown fox jumps over the lazy dog. ";
constexpr const char* kPlain = "plain";
constexpr const char* kTracked = "tracked";

char16_t TypedAt(int64_t i) {
  constexpr int64_t kLength = sizeof(kSentence) / sizeof(kSentence[0]) - 1;
  return kSentence[i % kLength];
}

std::string RunName(const char* kind) { return std::string("tracked_typing/") + kind + "/" + std::to_string(kPages) + "_pages"; }

LRESULT TrackedChangeCount(HWND editor) { return SendMessageW(editor, QDM_GETRANGEFIELDCOUNT, 2, 0); }

struct Document {
  std::unique_ptr<host::EditorSession> session;
  int32_t middle = 0;
};

class World {
 public:
  explicit World(std::unique_ptr<host::ComponentLibrary> library) : library_(std::move(library)) {}

  // Built on first use (a run is called more than once), destroyed before the component.
  Document* Get(bool tracked, std::string* why) {
    auto found = documents_.find(tracked);
    if (found != documents_.end()) return &found->second;
    Document document;
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    host::EditorSession& session = *document.session;
    session.ShowWhole(host::ViewKind::kTextWidth);
    (void)session.Load(host::MakeSeededText(kPages, kSeed), kFace, kPoints);
    if (tracked && !AddChanges(session, why)) return nullptr;
    session.ShowWhole(host::ViewKind::kPageView);
    session.ClearUndo();
    document.middle = session.DocumentLength() / 2 + 1;
    return &documents_.emplace(tracked, std::move(document)).first->second;
  }

 private:
  // One character typed with tracking on at kChanges places spread over the text, from the
  // end back so that no later place moves; tracking stays on.
  static bool AddChanges(host::EditorSession& session, std::string* why) {
    HWND editor = session.editor();
    static const char16_t kNames[] = u"Ann\0";
    (void)SendMessageW(editor, QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(kNames));
    (void)SendMessageW(editor, QDM_SETBEHAVIOROPTIONS, 0, 0x40);
    const int32_t length = session.DocumentLength();
    const int32_t step = length / (kChanges + 1);
    for (int i = kChanges; i >= 1; --i) {
      session.PlaceCaret(step * i);
      (void)SendMessageW(editor, WM_CHAR, u'x', 0);
      host::DispatchPostedMessages();
    }
    if (TrackedChangeCount(editor) < kChanges) {
      *why = "the tracked insertions were not all recorded";
      return false;
    }
    return true;
  }

  std::unique_ptr<host::ComponentLibrary> library_;
  std::map<bool, Document> documents_;
};

void Typing(benchmark::State& state, World& world, bool tracked) {
  std::string why;
  Document* document = world.Get(tracked, &why);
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
    (void)SendMessageW(editor, WM_CHAR, TypedAt(typed), 0);
    UpdateWindow(editor);
    host::DispatchPostedMessages();
    ++typed;
  }
  bool arrived = session.DocumentLength() == length + typed;
  for (int64_t i = 0; arrived && i < typed; i += 97) {
    arrived = session.CharAt(document->middle + static_cast<int32_t>(i)) == TypedAt(i);
  }
  if (tracked) arrived = arrived && TrackedChangeCount(editor) >= kChanges;
  state.counters["typed"] = arrived ? 1 : 0;
  state.counters["changes"] = static_cast<double>(TrackedChangeCount(editor));
  if (!arrived) state.SetLabel("the typed characters did not arrive");
}

void PrintSummary(const RecordingReporter& results) {
  const double plain = results.Seconds(RunName(kPlain));
  const double tracked = results.Seconds(RunName(kTracked));
  const bool typed = results.Counter(RunName(kPlain), "typed") == 1 && results.Counter(RunName(kTracked), "typed") == 1;
  std::printf("\nTyping at %d pages (one WM_CHAR with its reformat and repaint, per keystroke):\n", kPages);
  std::printf("  no changes, tracking off      %s\n", Microseconds(plain).c_str());
  std::printf("  %d changes, tracking on   %s\n", kChanges, Microseconds(tracked).c_str());
  if (plain > 0 && tracked > 0) {
    const double ratio = tracked / plain;
    std::printf("  ratio %.2fx  goal <= %.1fx  %s\n", ratio, kGoal,
                !typed ? "not judged (characters missing)" : ratio <= kGoal ? "met" : "NOT met");
  }
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_tracked_typing: %s\n", why.c_str());
    return 1;
  }
  World world(std::move(library));
  for (const bool tracked : {false, true}) {
    benchmark::RegisterBenchmark(RunName(tracked ? kTracked : kPlain).c_str(),
                                 [&world, tracked](benchmark::State& state) { Typing(state, world, tracked); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kTypedCharacters);
  }
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
