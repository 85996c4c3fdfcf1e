// Typing beside text fields: one WM_CHAR and one Backspace, each with its reformat and
// repaint, sent as a host does right behind a link in the middle of a seeded document
// (page view, Liberation Serif 12 pt) that holds one link per page, at 10, 100 and 1,000
// pages, and in the same 1,000-page document without fields. The table after the runs sets
// the largest against the smallest size (goal: within 2x) and the fields against none
// (within 2x), and, when Qt 6 was found, the component against QTextDocument taking the same
// keystrokes behind an anchor of its 1,000-page text. Each run checks its answer: the
// document is as long as before, the link still ends where it did and its text is unchanged.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "fields/anchor_baseline.h"
#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/seeded_text.h"
#include "layout/goal_summary.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kSizes[] = {10, 100, 1000};
constexpr int kLargest = 1000;
constexpr int kKeystrokes = 2000;  // pairs of a character and a Backspace
constexpr double kGoal = 2.0;
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr char16_t kLinkText[] = u"link";
constexpr int kLinkLength = 4;

std::string RunName(const char* kind, int pages) {
  return std::string("field_typing/") + kind + "/" + std::to_string(pages) + "_pages";
}

struct Document {
  std::unique_ptr<host::EditorSession> session;
  int32_t behind_link = 0;  // the position right behind the middle link
  uint16_t link = 0;
};

class World {
 public:
  explicit World(std::unique_ptr<host::ComponentLibrary> library) : library_(std::move(library)) {}

  // Built on first use (a run is called more than once), destroyed before the component.
  Document* Get(int pages, bool fields, std::string* why) {
    const auto key = std::make_pair(pages, fields);
    auto found = documents_.find(key);
    if (found != documents_.end()) return &found->second;
    Document document;
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    host::EditorSession& session = *document.session;
    session.ShowWhole(host::ViewKind::kTextWidth);
    (void)session.Load(host::MakeSeededText(pages, kSeed), kFace, kPoints);
    const int32_t length = session.DocumentLength();
    const int32_t middle = length / 2;
    if (fields) {
      // One link per page, from the end back so that no later place moves.
      const int32_t step = length / pages;
      HWND editor = session.editor();
      for (int i = pages - 1; i >= 0; --i) {
        const int32_t at = i * step + step / 2;
        session.PlaceCaret(at);
        const auto id = static_cast<uint16_t>(
            SendMessageW(editor, QDM_INSERTFIELD, 0, reinterpret_cast<LPARAM>(kLinkText)));
        if (id == 0) {
          *why = "a link was not inserted";
          return nullptr;
        }
        host::DispatchPostedMessages();
      }
      // The middle link: the one nearest the middle of the text.
      const int page = static_cast<int>(middle / step);
      document.behind_link = page * step + step / 2 + kLinkLength * (page + 1);
      INT ends[2] = {};
      session.PlaceCaret(document.behind_link - 1);
      document.link = static_cast<uint16_t>(SendMessageW(editor, QDM_GETCARETFIELD, 0, 0));
      if (document.link == 0 || SendMessageW(editor, QDM_GETFIELDPOSITION, document.link, reinterpret_cast<LPARAM>(ends)) == 0 ||
          ends[1] != document.behind_link) {
        *why = "the middle link is not where it was inserted";
        return nullptr;
      }
    } else {
      document.behind_link = middle;
    }
    session.ShowWhole(host::ViewKind::kPageView);
    session.ClearUndo();
    return &documents_.emplace(key, std::move(document)).first->second;
  }

 private:
  std::unique_ptr<host::ComponentLibrary> library_;
  std::map<std::pair<int, bool>, Document> documents_;
};

bool LinkKept(HWND editor, const Document& document) {
  if (document.link == 0) return true;
  INT ends[2] = {};
  WCHAR text[16] = {};
  return SendMessageW(editor, QDM_GETFIELDPOSITION, document.link, reinterpret_cast<LPARAM>(ends)) != 0 &&
         ends[1] == document.behind_link &&
         SendMessageW(editor, QDM_GETFIELDTEXT, document.link, reinterpret_cast<LPARAM>(text)) != 0 &&
         std::u16string(text) == kLinkText;
}

void Typing(benchmark::State& state, World& world, int pages, bool fields) {
  std::string why;
  Document* document = world.Get(pages, fields, &why);
  if (!document) {
    state.SkipWithError(why.c_str());
    return;
  }
  host::EditorSession& session = *document->session;
  HWND editor = session.editor();
  session.PlaceCaret(document->behind_link);
  session.PaintPending();
  const int32_t length = session.DocumentLength();
  bool kept = true;
  for (auto _ : state) {
    (void)SendMessageW(editor, WM_CHAR, u'x', 0);
    UpdateWindow(editor);
    host::DispatchPostedMessages();
    kept = kept && session.CharAt(document->behind_link) == u'x';
    (void)SendMessageW(editor, WM_CHAR, u'\b', 0);
    UpdateWindow(editor);
    host::DispatchPostedMessages();
  }
  kept = kept && session.DocumentLength() == length && LinkKept(editor, *document);
  state.counters["kept"] = kept ? 1 : 0;
  if (!kept) state.SetLabel("the typed characters or the link were not kept");
}

void Baseline(benchmark::State& state, AnchorBaseline& baseline) {
  bool kept = true;
  for (auto _ : state) {
    kept = baseline.TypeAndBackspace(u'x') && kept;
  }
  state.counters["kept"] = kept ? 1 : 0;
}

void Judge(const char* what, double ratio) {
  std::printf("  %-34s %.2fx  goal <= %.1fx  %s\n", what, ratio, kGoal, ratio <= kGoal ? "met" : "NOT met");
}

void PrintSummary(const RecordingReporter& results, const std::string& baseline) {
  std::printf("\nTyping behind a link, a field per page (a character and a Backspace, each with its reformat and "
              "repaint):\n");
  bool kept = true;
  for (const int pages : kSizes) {
    const std::string name = RunName("fields", pages);
    kept = kept && results.Counter(name, "kept") == 1;
    std::printf("  %5d pages, %5d links            %s\n", pages, pages, Microseconds(results.Seconds(name)).c_str());
  }
  const std::string plain = RunName("no_fields", kLargest);
  kept = kept && results.Counter(plain, "kept") == 1;
  std::printf("  %5d pages, no fields             %s\n", kLargest, Microseconds(results.Seconds(plain)).c_str());
  const double small = results.Seconds(RunName("fields", kSizes[0]));
  const double large = results.Seconds(RunName("fields", kLargest));
  const double none = results.Seconds(plain);
  if (!kept) {
    std::printf("  not judged (characters or links missing)\n");
    return;
  }
  if (small > 0 && large > 0) Judge("1,000 pages over 10 pages", large / small);
  if (none > 0 && large > 0) Judge("fields over no fields (1,000 pages)", large / none);
  const double qt = results.Seconds(RunName("qt", kLargest));
  if (baseline.empty() || qt <= 0) {
    std::printf("  no QTextDocument baseline (built without Qt 6)\n");
  } else {
    std::printf("  %s behind an anchor, %d pages: %s; baseline / component %.1fx\n", baseline.c_str(), kLargest,
                Microseconds(qt).c_str(), qt / large);
  }
}

int Run(int* argc, char** argv) {
  std::unique_ptr<AnchorBaseline> baseline = MakeQtAnchorBaseline(argc, argv);
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_field_typing: %s\n", why.c_str());
    return 1;
  }
  World world(std::move(library));
  for (const int pages : kSizes) {
    benchmark::RegisterBenchmark(RunName("fields", pages).c_str(),
                                 [&world, pages](benchmark::State& state) { Typing(state, world, pages, true); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kKeystrokes);
  }
  benchmark::RegisterBenchmark(RunName("no_fields", kLargest).c_str(),
                               [&world](benchmark::State& state) { Typing(state, world, kLargest, false); })
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(kKeystrokes);
  if (baseline) {
    baseline->Load(host::MakeSeededText(kLargest, kSeed), kLargest);
    // As many keystrokes as the library's time allows: each relays out much of the text.
    benchmark::RegisterBenchmark(RunName("qt", kLargest).c_str(),
                                 [&baseline](benchmark::State& state) { Baseline(state, *baseline); })
        ->Unit(benchmark::kMicrosecond);
  }
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter, baseline ? baseline->Name() : std::string());
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
