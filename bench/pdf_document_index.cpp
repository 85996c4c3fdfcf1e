// BuildPdfDocumentIndex over a document of 100 and of 10,000 cells and as many objects (a
// 4-column table, then short paragraphs with a barcode each), driven as a host drives an editor window
// and built through the component's test export. Every paragraph number comes from one walk
// over the blocks, so the cost per cell and object of the large document should stay within
// 1.2x of the small one's. Every run checks its answer: the index counts what was inserted.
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
constexpr int kSmall = 100;
constexpr int kLarge = 10000;
constexpr double kLinearGoal = 1.2;

using BuildIndexProc = BOOL (*)(HWND, DWORD*, DWORD*);


class World {
 public:
  World() {
    library_ = host::ComponentLibrary::Load(&why_);
    module_ = LoadLibraryW(u"qd34.dll");
    if (module_ != nullptr) build_ = reinterpret_cast<BuildIndexProc>(GetProcAddress(module_, "QDTestBuildPdfIndex"));
    if (build_ == nullptr && why_.empty()) why_ = "no QDTestBuildPdfIndex";
  }
  ~World() {
    sessions_.clear();
    library_.reset();
    if (module_ != nullptr) FreeLibrary(module_);
  }
  // A window with `count` cells and `count` barcodes, made on first use.
  host::EditorSession* Document(int count) {
    auto found = sessions_.find(count);
    if (found != sessions_.end()) return found->second.get();
    if (!library_ || build_ == nullptr) return nullptr;
    std::unique_ptr<host::EditorSession> session = host::EditorSession::Open(*library_, &why_);
    if (!session) return nullptr;
    const HWND editor = session->editor();
    // One barcode at the start of each of `count` short paragraphs, from the end so that the
    // positions before stay where they were.
    std::u16string lines;
    for (int i = 0; i < count; ++i) lines += u"x\r\n";
    // Shown whole and laid out, as a host's window is, so that every insertion is placed at once.
    session->ShowWhole(host::ViewKind::kTextWidth);
    SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lines.c_str()));
    for (int i = count - 1; i >= 0; --i) {
      session->PlaceCaret(i * 2);
      ObjectInsertRequest r{};
      r.version = 3405;
      r.text_position = -1;
      r.horizontal_scale = r.vertical_scale = 100;
      r.width = r.height = 200;
      if (SendMessageW(editor, QDM_INSERTOBJECTEX, QDOBJ_BARCODE, reinterpret_cast<LPARAM>(&r)) == 0) {
        why_ = "a barcode was not inserted";
        return nullptr;
      }
    }
    // The table before them.
    session->PlaceCaret(0);
    const LPARAM size = static_cast<LPARAM>(count / kColumns | kColumns << 16);
    if (SendMessageW(editor, QDM_INSERTTABLE, 0, size) < 0x8000) {
      why_ = "the table was not inserted";
      return nullptr;
    }
    session->ClearUndo();
    return (sessions_[count] = std::move(session)).get();
  }
  BuildIndexProc build() const { return build_; }
  const std::string& why() const { return why_; }

 private:
  std::string why_;
  std::unique_ptr<host::ComponentLibrary> library_;
  HMODULE module_ = nullptr;
  BuildIndexProc build_ = nullptr;
  std::map<int, std::unique_ptr<host::EditorSession>> sessions_;
};

std::string RunName(int count) { return "pdf_index/" + std::to_string(count); }

void BuildIndex(benchmark::State& state, World& world, int count) {
  host::EditorSession* session = world.Document(count);
  if (session == nullptr) {
    state.SkipWithError(("no document: " + world.why()).c_str());
    return;
  }
  int64_t items = 0;
  for (auto _ : state) {
    DWORD cells = 0;
    DWORD objects = 0;
    if (!world.build()(session->editor(), &cells, &objects) || cells != static_cast<DWORD>(count) ||
        objects != static_cast<DWORD>(count)) {
      const std::string counted = std::to_string(cells) + " cells, " + std::to_string(objects) + " objects";
      state.SkipWithError(("the index does not count what the document holds: " + counted).c_str());
      return;
    }
    items += int64_t{count} * 2;
  }
  state.SetItemsProcessed(items);
}

double PerItem(const RecordingReporter& results, int count) {
  const double rate = results.Counter(RunName(count), "items_per_second");
  return rate > 0 ? 1.0 / rate : -1;
}

void PrintSummary(const RecordingReporter& results) {
  const double small = PerItem(results, kSmall);
  const double large = PerItem(results, kLarge);
  std::printf("\nBuildPdfDocumentIndex per cell and object:\n");
  std::printf("  %6d each  %.3f us\n", kSmall, small * 1e6);
  std::printf("  %6d each  %.3f us\n", kLarge, large * 1e6);
  if (small > 0 && large > 0) {
    const double spread = large / small;
    std::printf("  spread 100 to 10,000 %.2fx  goal <= %.1fx  %s\n", spread, kLinearGoal,
                spread <= kLinearGoal ? "met" : "NOT met");
  } else {
    std::printf("  spread 100 to 10,000 not judged (a run failed)\n");
  }
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  if (benchmark::ReportUnrecognizedArguments(*argc, argv)) return 1;
  {
    World world;
    for (const int count : {kSmall, kLarge}) {
      benchmark::RegisterBenchmark(RunName(count).c_str(),
                                   [&world, count](benchmark::State& state) { BuildIndex(state, world, count); })
          ->Unit(benchmark::kMicrosecond);
    }
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintSummary(reporter);
  }
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
