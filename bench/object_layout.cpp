// Layout of documents with embedded pictures, driven as a host drives an editor window: the
// layout benchmark's seeded text (about 3,000 characters a page, Liberation Serif 12 pt, the
// A4 text area) in page view with a 96 x 48-pixel PNG picture inline at the start of every
// page and 100 pictures anchored to their paragraphs at the right, text flowing around them
// (inserted by message through the image control module; the window paints its own
// background), then
//   full_layout  lays the 1,000-page document out again (a one-twip margin change),
//   typing       types kTypedCharacters characters one at a time in the middle of a
//                100-page document holding 10, 100, 1,000 and 10,000 inline pictures,
// and, when built with Qt 6, QTextDocument with the same text and pictures (inline images,
// right-floating frames) in the same run. A table after the runs sets the ratio and the
// spread of typing times next to the goals. Each run checks its answer: the objects are all
// there, the document laid out, the typed characters arrived.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/seeded_text.h"
#include "objects/image_baseline.h"
#include "qd34.h"
#include "qdwin/user.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kGoalPages = 1000;
constexpr int kAnchoredPictures = 100;
constexpr int kTypingPages = 100;
constexpr int kTypingObjects[] = {10, 100, 1000, 10000};
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr char16_t kTyped = u'x';
constexpr int kTypedCharacters = 256;
constexpr double kFullLayoutGoal = 2.0;  // times faster than the baseline
constexpr double kFlatGoal = 2.0;        // slowest over fastest typing, 10 to 10,000 objects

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

struct Document {
  std::unique_ptr<host::EditorSession> session;
  int objects = 0;  // what the window holds after the insertions
  int32_t middle = 0;
};

std::vector<int32_t> Spread(int count, int32_t length, int32_t offset) {
  std::vector<int32_t> at;
  for (int i = 0; i < count; ++i) at.push_back(static_cast<int32_t>(int64_t{length} * i / count) + offset);
  return at;
}

ObjectInsertRequest PictureRequest(uint16_t mode, int32_t position, uint32_t flags) {
  ObjectInsertRequest r{};
  r.version = 3405;
  r.insertion_mode = mode;
  r.text_position = position;
  r.horizontal_scale = r.vertical_scale = 100;
  r.flags = flags;
  r.data = const_cast<unsigned char*>(kPicture);
  r.data_length = sizeof(kPicture);
  return r;
}

int CountObjects(HWND editor) {
  int n = 0;
  for (LRESULT id = SendMessageW(editor, QDM_GETNEXTOBJECT, 0, 0); id != 0;
       id = SendMessageW(editor, QDM_GETNEXTOBJECT, static_cast<WPARAM>(id), 0)) {
    ++n;
  }
  return n;
}

class World {
 public:
  World(std::unique_ptr<host::ComponentLibrary> library, std::unique_ptr<ImageBaseline> baseline)
      : library_(std::move(library)), baseline_(std::move(baseline)) {}

  // pages of text with `inline_pictures` inline and `anchored` paragraph pictures.
  Document* Component(int pages, int inline_pictures, int anchored, std::string* why) {
    const int key = pages * 100000 + inline_pictures;
    auto found = documents_.find(key);
    if (found != documents_.end()) return &found->second;
    Document document;
    const host::FormattedText text = host::MakeSeededText(pages, kSeed);
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    host::EditorSession& session = *document.session;
    // The window paints its own background: with the parent's shown through, every painted
    // line would have the parent, and with it every object window, repaint.
    session.PaintOwnBackground();
    session.ShowWhole(host::ViewKind::kTextWidth);
    (void)session.Load(text, kFace, kPoints);
    const HWND editor = session.editor();
    const int32_t length = session.DocumentLength();
    // From the end, so that the positions before stay where they were.
    const std::vector<int32_t> inline_at = Spread(inline_pictures, length, 0);
    for (auto it = inline_at.rbegin(); it != inline_at.rend(); ++it) {
      session.PlaceCaret(*it);
      const ObjectInsertRequest r = PictureRequest(0, -1, 0);
      (void)SendMessageW(editor, QDM_INSERTOBJECTEX, QDOBJ_IMAGE, reinterpret_cast<LPARAM>(&r));
    }
    const std::vector<int32_t> anchored_at = Spread(anchored, session.DocumentLength(), 1500);
    for (const int32_t p : anchored_at) {
      const ObjectInsertRequest r = PictureRequest(3, p, QDOF_PARAGRAPH | QDOF_ALIGN_RIGHT);
      (void)SendMessageW(editor, QDM_INSERTOBJECTEX, QDOBJ_IMAGE, reinterpret_cast<LPARAM>(&r));
    }
    session.ShowWhole(host::ViewKind::kPageView);
    session.ClearUndo();
    document.objects = CountObjects(editor);
    document.middle = session.DocumentLength() / 2;
    return &documents_.emplace(key, std::move(document)).first->second;
  }

  ImageBaseline* Baseline() {
    if (baseline_ && !baseline_loaded_) {
      const host::FormattedText text = host::MakeSeededText(kGoalPages, kSeed);
      const auto length = static_cast<int32_t>(text.text.size());
      baseline_->Load(text, Spread(kGoalPages, length, 0), Spread(kAnchoredPictures, length, 1500));
      baseline_loaded_ = true;
    }
    return baseline_.get();
  }

 private:
  std::unique_ptr<host::ComponentLibrary> library_;
  std::unique_ptr<ImageBaseline> baseline_;
  bool baseline_loaded_ = false;
  std::map<int, Document> documents_;
};

std::string FullLayoutName(const char* engine) { return std::string(engine) + "/full_layout/1000_pages"; }
std::string TypingName(int objects) { return "wrenfold/typing/" + std::to_string(objects) + "_objects"; }

void ComponentFullLayout(benchmark::State& state, World& world) {
  std::string why;
  Document* document = world.Component(kGoalPages, kGoalPages, kAnchoredPictures, &why);
  if (!document) {
    state.SkipWithError(why.c_str());
    return;
  }
  host::EditorSession& session = *document->session;
  // The undo snapshot of a margin change asks every picture for its saved form, which the
  // image control stand-in encodes on the first request only: that one-time cost of the
  // stand-in is paid before the timing, so that every timed pass is a layout pass alike.
  bool changed = session.SetLeftMargin(host::kA4LeftMarginTwips + 1) && session.SetLeftMargin(host::kA4LeftMarginTwips);
  bool narrow = false;
  for (auto _ : state) {
    narrow = !narrow;
    changed = session.SetLeftMargin(host::kA4LeftMarginTwips + (narrow ? 1 : 0)) && changed;
  }
  if (narrow) (void)session.SetLeftMargin(host::kA4LeftMarginTwips);
  session.PaintPending();
  const bool all_there = document->objects == kGoalPages + kAnchoredPictures;
  state.counters["objects"] = document->objects;
  state.counters["pages"] = session.PageCount();
  state.counters["laid_out"] = changed && all_there && session.LinesLookLaidOut() ? 1 : 0;
  if (!all_there) state.SetLabel("not every picture was inserted");
}

void BaselineFullLayout(benchmark::State& state, World& world) {
  ImageBaseline* baseline = world.Baseline();
  for (auto _ : state) baseline->LayOutAll();
  state.counters["pages"] = baseline->PageCount();
}

void ComponentTyping(benchmark::State& state, World& world, int objects) {
  std::string why;
  Document* document = world.Component(kTypingPages, objects, 0, &why);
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
  const bool typed = session.DocumentLength() == length + typed_count && session.CharAt(document->middle) == kTyped;
  state.counters["typed"] = typed && document->objects == objects ? 1 : 0;
  state.counters["objects"] = document->objects;
  if (!typed) state.SetLabel("the typed characters did not arrive");
}

// Keeps each run's mean time per iteration and its counters for the table after the runs.
class Recorder : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      Result& r = results_[run.run_name.function_name];
      r.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      for (const auto& [name, counter] : run.counters) r.counters[name] = counter.value;
    }
  }
  double Seconds(const std::string& name) const {
    auto it = results_.find(name);
    return it == results_.end() ? -1 : it->second.seconds;
  }
  double Counter(const std::string& name, const std::string& counter) const {
    auto it = results_.find(name);
    if (it == results_.end()) return -1;
    auto c = it->second.counters.find(counter);
    return c == it->second.counters.end() ? -1 : c->second;
  }

 private:
  struct Result {
    double seconds = -1;
    std::map<std::string, double> counters;
  };
  std::map<std::string, Result> results_;
};

const char* Verdict(bool measured, bool valid, bool met) {
  if (!measured) return "not measured";
  if (!valid) return "not judged (a run's answer was wrong)";
  return met ? "met" : "NOT met";
}

void PrintSummary(const Recorder& r, const std::string& baseline) {
  std::printf("\nGoals (embedded objects)\n");
  const double ours = r.Seconds(FullLayoutName("wrenfold"));
  const double theirs = r.Seconds(FullLayoutName("qt"));
  const bool laid_out = r.Counter(FullLayoutName("wrenfold"), "laid_out") == 1;
  const double ratio = ours > 0 && theirs > 0 ? theirs / ours : 0;
  std::printf("  full layout, 1,000 pages, 1,100 pictures: wrenfold %.3f ms, %s %.3f ms, ratio %.1fx, goal >= %.1fx: %s\n",
              ours * 1000, baseline.empty() ? "no baseline" : baseline.c_str(), theirs * 1000, ratio, kFullLayoutGoal,
              Verdict(ours > 0 && theirs > 0, laid_out, ratio >= kFullLayoutGoal));
  double fastest = 0, slowest = 0;
  bool typed = true;
  for (const int objects : kTypingObjects) {
    const double s = r.Seconds(TypingName(objects));
    if (s <= 0) continue;
    typed = typed && r.Counter(TypingName(objects), "typed") == 1;
    std::printf("  one typed character, %5d objects: %.1f us\n", objects, s * 1e6);
    fastest = fastest == 0 ? s : std::min(fastest, s);
    slowest = std::max(slowest, s);
  }
  const double spread = fastest > 0 ? slowest / fastest : 0;
  std::printf("  typing spread 10 to 10,000 objects: %.2fx, goal <= %.1fx: %s\n", spread, kFlatGoal,
              Verdict(fastest > 0, typed, spread <= kFlatGoal));
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_object_layout: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<ImageBaseline> baseline = MakeQtImageBaseline(argc, argv);
  const std::string baseline_name = baseline ? baseline->Name() : "";
  World world(std::move(library), std::move(baseline));
  benchmark::RegisterBenchmark(FullLayoutName("wrenfold").c_str(),
                               [&world](benchmark::State& state) { ComponentFullLayout(state, world); })
      ->Unit(benchmark::kMillisecond);
  if (!baseline_name.empty()) {
    benchmark::RegisterBenchmark(FullLayoutName("qt").c_str(),
                                 [&world](benchmark::State& state) { BaselineFullLayout(state, world); })
        ->Unit(benchmark::kMillisecond);
  }
  for (const int objects : kTypingObjects) {
    benchmark::RegisterBenchmark(TypingName(objects).c_str(),
                                 [&world, objects](benchmark::State& state) { ComponentTyping(state, world, objects); })
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(kTypedCharacters);
  }
  Recorder recorder;
  benchmark::RunSpecifiedBenchmarks(&recorder);
  PrintSummary(recorder, baseline_name);
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
