// Page export next to layout on the same document, driven as a host drives an editor window:
// the seeded text of the layout benchmark, 1,000 pages in page view (Liberation Serif 12 pt,
// the A4 text area), is
//   full_layout     laid out again whole (a one-twip margin change), and
//   export_svg      exported page by page as SVG (body, headers and footers, tagged),
// both counted in pages a second, so the export rate stands next to the layout rate. Each run
// checks its answer: the pages laid out, every page's SVG text there.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/page_svg.h"
#include "hostkit/seeded_text.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kPages = 1000;
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;

// The component and the one document the runs share, built on first use and freed before
// the program ends (the platform's tables must still be there). The window goes before the
// component is freed.
class World {
 public:
  static World& Get() {
    if (!world_) world_.reset(new World());
    return *world_;
  }
  static void Free() { world_.reset(); }
  host::EditorSession* session() { return session_.get(); }
  const std::string& why() const { return why_; }
  ~World() {
    session_.reset();
    library_.reset();
  }

 private:
  World() {
    library_ = host::ComponentLibrary::Load(&why_);
    if (!library_) return;
    session_ = host::EditorSession::Open(*library_, &why_);
    if (!session_) return;
    // The text's estimate of characters a page is a guess: load again, scaled, until the
    // page view has the pages asked for.
    int32_t asked = kPages;
    for (int attempt = 0; attempt < 3; ++attempt) {
      session_->ShowWhole(host::ViewKind::kTextWidth);
      (void)session_->Load(host::MakeSeededText(asked, kSeed), kFace, kPoints);
      session_->ShowWhole(host::ViewKind::kPageView);
      const int32_t pages = session_->PrintedPageCount();
      if (pages <= 0 || pages >= kPages) break;
      asked = asked * kPages / pages + 1;
    }
  }

  static inline std::unique_ptr<World> world_;
  std::string why_;
  std::unique_ptr<host::ComponentLibrary> library_;
  std::unique_ptr<host::EditorSession> session_;
};

// The shared session in page view with its pages, or null after skipping the run.
host::EditorSession* PagedSession(benchmark::State& state) {
  host::EditorSession* session = World::Get().session();
  if (session == nullptr) {
    state.SkipWithError(("no editor window: " + World::Get().why()).c_str());
    return nullptr;
  }
  if (session->view() != host::ViewKind::kPageView || session->PrintedPageCount() < kPages / 2) {
    state.SkipWithError("the document is not paginated");
    return nullptr;
  }
  return session;
}

void SetPageRate(benchmark::State& state, int32_t pages, int64_t pages_done) {
  state.counters["pages"] = pages;
  state.counters["pages_per_s"] = benchmark::Counter(static_cast<double>(pages_done), benchmark::Counter::kIsRate);
}

void FullLayout(benchmark::State& state) {
  host::EditorSession* session = PagedSession(state);
  if (session == nullptr) return;
  int32_t margin = host::kA4LeftMarginTwips;
  int64_t pages_done = 0;
  for (auto _ : state) {
    margin = margin == host::kA4LeftMarginTwips ? margin + 1 : host::kA4LeftMarginTwips;
    if (!session->SetLeftMargin(margin)) {
      state.SkipWithError("the margin change was not taken");
      return;
    }
    pages_done += session->PrintedPageCount();
  }
  if (!session->LinesLookLaidOut()) state.SkipWithError("the document was not laid out");
  SetPageRate(state, session->PrintedPageCount(), pages_done);
}

void ExportSvg(benchmark::State& state) {
  host::EditorSession* session = PagedSession(state);
  if (session == nullptr) return;
  const int32_t pages = session->PrintedPageCount();
  int64_t pages_done = 0;
  std::string svg;
  for (auto _ : state) {
    for (int32_t page = 1; page <= pages; ++page) {
      if (!host::FetchPageSvg(session->editor(), page, &svg) || svg.find("</svg>") == std::string::npos) {
        state.SkipWithError(("page " + std::to_string(page) + " did not export").c_str());
        return;
      }
      ++pages_done;
    }
  }
  SetPageRate(state, pages, pages_done);
}

BENCHMARK(FullLayout)->Name("full_layout")->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(ExportSvg)->Name("export_svg")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  bench::World::Free();
  benchmark::Shutdown();
  return 0;
}
