// Exporting one page as SVG from a window with many positioned objects, driven as a host
// drives an editor window: the layout benchmark's seeded text, 1,000 pages in page view,
// with 10 fixed-position pictures on the middle page only, or 10 on every page (10,000 in
// all), inserted by message through the image control module; then that page as SVG text
// per iteration. Only the page's own objects are painted, so the goal is that the export
// costs about the same whatever the window holds: 10,000 objects within 2x of 10. Each run
// checks its answer: the page's ten pictures are in the SVG text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/page_svg.h"
#include "hostkit/seeded_text.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kPages = 1000;
constexpr int kPerPage = 10;
// The table at the end reads entry 0 as the few and entry 1 as the many, so the smaller count
// stays first.
constexpr int kObjectCounts[] = {10, 10000};
// One-based, 500 here: the same number goes to the export and, through first_page + 1, to the
// page-top query.
constexpr int32_t kExportedPage = kPages / 2;
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr double kGoal = 2.0;  // 10,000 objects over 10

// A 96 x 48-pixel opaque PNG picture.
const unsigned char kPicture[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52,
    0x00, 0x00, 0x00, 0x60, 0x00, 0x00, 0x00, 0x30, 0x08, 0x02, 0x00, 0x00, 0x00, 0x61, 0x74, 0xe8,
    0x98, 0x00, 0x00, 0x00, 0x56, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0xed, 0xd0, 0x41, 0x09, 0x00,
    0x00, 0x08, 0x04, 0xb0, 0x8b, 0x63, 0x44, 0x23, 0x1a, 0xcb, 0x06, 0xfe, 0x85, 0xc1, 0x12, 0x2c,
    0xd3, 0xc5, 0x21, 0x0a, 0x04, 0x09, 0x12, 0x24, 0x48, 0x90, 0x20, 0x41, 0x82, 0x10, 0x24, 0x48,
    0x90, 0x20, 0x41, 0x82, 0x04, 0x09, 0x42, 0x90, 0x20, 0x41, 0x82, 0x04, 0x09, 0x12, 0x24, 0x08,
    0x41, 0x82, 0x04, 0x09, 0x12, 0x24, 0x48, 0x90, 0x20, 0x41, 0x08, 0x12, 0x24, 0x48, 0x90, 0x20,
    0x41, 0x82, 0x04, 0x21, 0x48, 0x90, 0x20, 0x41, 0x82, 0x7e, 0x58, 0x28, 0x5d, 0x51, 0x78, 0x1e,
    0x5e, 0x08, 0xb2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82,
};

// Walks the window's objects by identifier: 0 asks for the first one, each answer is sent back to
// get the next, and an answer of 0 ends the walk.
int CountObjects(HWND editor) {
  int n = 0;
  for (LRESULT id = SendMessageW(editor, QDM_GETNEXTOBJECT, 0, 0); id != 0;
       id = SendMessageW(editor, QDM_GETNEXTOBJECT, static_cast<WPARAM>(id), 0)) {
    ++n;
  }
  return n;
}

// Counts without overlap, resuming after each match. The searched string must not be empty, or the
// position would never advance and the loop would not end.
int CountOccurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

struct Document {
  std::unique_ptr<host::EditorSession> session;
  // The number the window reports after the insertions, not the number asked for, so that a run
  // can compare the two.
  int objects = 0;
};

class World {
 public:
  explicit World(std::unique_ptr<host::ComponentLibrary> library) : library_(std::move(library)) {}

  // Builds the window for an object count on first request and hands out the same one afterwards.
  // On failure it returns null with the reason in why and stores nothing, so a later call tries
  // again.
  Document* Component(int objects, std::string* why) {
    auto found = documents_.find(objects);
    if (found != documents_.end()) return &found->second;
    Document document;
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    host::EditorSession& session = *document.session;
    session.PaintOwnBackground();
    session.ShowWhole(host::ViewKind::kTextWidth);
    (void)session.Load(host::MakeSeededText(kPages, kSeed), kFace, kPoints);
    // Comes before the insertions because their positions are worked out from page tops.
    session.ShowWhole(host::ViewKind::kPageView);
    const HWND editor = session.editor();
    // Ten a page from the first page on; with ten in all they sit on the exported page.
    const int first_page = objects == kPerPage ? kExportedPage - 1 : 0;
    for (int i = 0; i < objects; ++i) {
      ObjectInsertRequest r{};
      r.version = 3405;
      r.insertion_mode = 1;
      r.text_position = -1;
      // Five columns and two rows a page. Picture 7 is in column 2, row 1: x = 1440 + 2 * 1800 =
      // 5040 and y = page top + 2000 + 3000.
      r.x = 1440 + (i % 5) * 1800;
      // Page numbers sent here start at 1. With ten objects every picture gets 499 + 0 + 1 = 500;
      // with 10,000 the last gets 0 + 999 + 1 = 1000, the last page asked for in the seeded text.
      const auto page_top = static_cast<int32_t>(
          SendMessageW(editor, QDM_GETPAGETOP, static_cast<WPARAM>(first_page + i / kPerPage + 1), 0));
      r.y = page_top + 2000 + (i % kPerPage / 5) * 3000;
      r.horizontal_scale = r.vertical_scale = 100;
      // The request's field takes a pointer to non-const data, hence the cast; the array itself is
      // const and must not be written through it.
      r.data = const_cast<unsigned char*>(kPicture);
      r.data_length = sizeof(kPicture);
      (void)SendMessageW(editor, QDM_INSERTOBJECTEX, QDOBJ_IMAGE, reinterpret_cast<LPARAM>(&r));
    }
    session.ClearUndo();
    // Painting left over from the insertions is done here, ahead of the timed loop.
    session.PaintPending();
    document.objects = CountObjects(editor);
    // Map nodes stay in place when others are added, so the returned pointer remains valid as long
    // as the World does.
    return &documents_.emplace(objects, std::move(document)).first->second;
  }

 private:
  // Declared before the documents so that it is destroyed after them: the sessions opened from the
  // library close first.
  std::unique_ptr<host::ComponentLibrary> library_;
  std::map<int, Document> documents_;
};

std::string ExportName(int objects) { return "wrenfold/page_svg/" + std::to_string(objects) + "_objects"; }

// The benchmark library may call this several times while it settles the iteration count; the
// window is fetched before the timed loop, so building it is never measured.
void ExportPage(benchmark::State& state, World& world, int objects) {
  std::string why;
  Document* document = world.Component(objects, &why);
  if (!document) {
    state.SkipWithError(why.c_str());
    return;
  }
  const HWND editor = document->session->editor();
  std::string svg;
  for (auto _ : state) {
    if (!host::FetchPageSvg(editor, kExportedPage, &svg)) {
      state.SkipWithError("the page did not export");
      return;
    }
  }
  // Looks at the text of the last export only, after timing has ended.
  const int pictures = CountOccurrences(svg, "<image");
  state.counters["objects"] = document->objects;
  state.counters["on_page"] = pictures;
  if (document->objects != objects) state.SetLabel("not every picture was inserted");
  // When both checks fail, this label replaces the one before it.
  if (pictures != kPerPage) state.SetLabel("the page does not show its ten pictures");
}

// Prints the usual console table and also keeps each run's time under its registered name for the
// goal line.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      // Aggregates such as means over repetitions are passed over, as are runs that ended in an
      // error, which therefore count as not measured.
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // The adjusted time is per iteration in the run's own unit, and the division turns it into
      // seconds: 250 us / 1e6 = 0.00025. With repetitions the last one stays.
      seconds_[run.run_name.function_name] = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  double Seconds(const std::string& name) const {
    auto it = seconds_.find(name);
    // -1 marks a name without a result, for example one left out by a filter.
    return it == seconds_.end() ? -1 : it->second;
  }

 private:
  std::map<std::string, double> seconds_;
};

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_object_svg_export: %s\n", why.c_str());
    return 1;
  }
  // The registered lambdas hold a reference to this object, so it has to live until the runs are
  // over.
  World world(std::move(library));
  for (const int objects : kObjectCounts) {
    benchmark::RegisterBenchmark(ExportName(objects).c_str(),
                                 [&world, objects](benchmark::State& state) { ExportPage(state, world, objects); })
        ->Unit(benchmark::kMicrosecond);
  }
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  const double few = recorder.Seconds(ExportName(kObjectCounts[0]));
  const double many = recorder.Seconds(ExportName(kObjectCounts[1]));
  // 400 us and 600 us give 1.5, within the goal. A missing time gives 0, which would also pass the
  // comparison, so the verdict below tests both times again.
  const double ratio = few > 0 && many > 0 ? many / few : 0;
  std::printf("\nGoals (objects on SVG pages)\n");
  std::printf("  one page as SVG, 1,000 pages: 10 objects %.1f us, 10,000 objects %.1f us, %.2fx, goal <= %.1fx: %s\n",
              few * 1e6, many * 1e6, ratio, kGoal,
              few > 0 && many > 0 ? (ratio <= kGoal ? "met" : "NOT met") : "not measured");
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
