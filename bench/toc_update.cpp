// Rebuilding a table of contents: QDM_UPDATETOC on a seeded 1,000-page document (page view,
// Liberation Serif 12 pt) holding 100 or 1,000 short heading paragraphs of levels 1 to 3,
// with a table of contents at its start listing every level with links and page numbers at
// a right tab. The table after the runs sets the cost per heading of the two against each
// other (goal: within 2x) and prints one full layout of the same document beside them.
// Each run checks its answer: every rebuild succeeded and left the document as long as the
// first one made it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/record_initializers.h"
#include "format/paragraph_attributes.h"
#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/seeded_text.h"
#include "layout/goal_summary.h"
#include "qd34.h"
#include "qdwin/oleauto.h"
#include "qdwin/windows.h"

namespace bench {
namespace {

// Times rebuilds of a table of contents inside a live editor session. Run registers the
// benchmarks; the first to need a given heading count makes World build that document, and later
// calls reuse it, so a run must leave the document as it found it. Building goes from seeded text
// with headings, through their levels, to inserting the table and rebuilding it once for a
// reference length. Update and FullLayout report counters under names that PrintSummary looks up
// again, so names come from UpdateName and LayoutName in both places.
constexpr uint32_t kSeed = 20240611;
constexpr int kPages = 1000;
constexpr int kFewHeadings = 100;
constexpr int kManyHeadings = 1000;
constexpr double kGoal = 2.0;  // cost per heading, few over many or many over few
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
// The reply to QDM_INSERTTOC and QDM_UPDATETOC that counts as success here; any other value is
// treated as a failure.
constexpr LRESULT kRebuilt = 2;

std::string UpdateName(int headings) { return "toc_update/" + std::to_string(headings) + "_headings"; }
std::string LayoutName() { return "toc_full_layout/" + std::to_string(kManyHeadings) + "_headings"; }

// The seeded text with a short heading paragraph before every n-th paragraph, `headings` in
// all, spread evenly; the styled runs move with their paragraphs. The heading starts are
// returned in `starts`.
host::FormattedText WithHeadings(const host::FormattedText& seeded, int headings, std::vector<int32_t>* starts) {
  std::vector<int32_t> paragraph_starts{0};
  // Stopping one short of the end keeps a final line break from opening an empty paragraph after
  // the text.
  for (size_t i = 0; i + 1 < seeded.text.size(); ++i) {
    if (seeded.text[i] == u'\n') paragraph_starts.push_back(static_cast<int32_t>(i + 1));
  }
  // With 5,000 paragraphs and 1,000 headings the step is 5, so headings go before paragraphs 0, 5,
  // 10 and so on. The heading count must not be zero.
  const size_t step = std::max<size_t>(1, paragraph_starts.size() / static_cast<size_t>(headings));
  host::FormattedText out;
  std::vector<std::pair<int32_t, int32_t>> shifts;  // from this old position on, add this much
  int32_t added = 0;
  size_t copied = 0;
  for (int k = 0; k < headings; ++k) {
    const size_t index = static_cast<size_t>(k) * step;
    // With fewer paragraphs than headings the step is 1 and the paragraphs run out first; the
    // result then has one heading per paragraph.
    if (index >= paragraph_starts.size()) break;
    const auto at = static_cast<size_t>(paragraph_starts[index]);
    out.text.append(seeded.text, copied, at - copied);
    copied = at;
    std::u16string heading = u"Heading ";
    for (char c : std::to_string(k + 1)) heading.push_back(static_cast<char16_t>(c));
    heading.push_back(u'\n');
    // Taken before the heading is appended, so it is the heading's position in the new text, where
    // the caret is placed later.
    starts->push_back(static_cast<int32_t>(out.text.size()));
    out.text += heading;
    added += static_cast<int32_t>(heading.size());
    // Stores the running total, not this heading's own length: "Heading 1" and "Heading 2" with
    // their line breaks take 10 characters each, so the second entry says 20.
    shifts.emplace_back(static_cast<int32_t>(at), added);
  }
  out.text.append(seeded.text, copied, std::u16string::npos);
  size_t shift = 0;
  int32_t by = 0;
  // The shift index only moves forward, so the runs must come in ascending order of start. If the
  // second heading went in at old position 400, a run at 450 moves to 470; a run starting exactly
  // at 400 moves too.
  for (const host::StyledRun& run : seeded.runs) {
    while (shift < shifts.size() && shifts[shift].first <= run.start) by = shifts[shift++].second;
    (void)out.AddRun(run.start + by, run.length, run.style);
  }
  return out;
}

struct Document {
  std::unique_ptr<host::EditorSession> session;
  WPARAM toc = 0;
  int32_t length = 0;  // after the first rebuild
};

class World {
 public:
  explicit World(std::unique_ptr<host::ComponentLibrary> library) : library_(std::move(library)) {}

  // Built on first use (a run is called more than once), destroyed before the component.
  Document* Get(int headings, std::string* why) {
    // Only finished documents are stored, so after a failure the next call starts building again.
    auto found = documents_.find(headings);
    if (found != documents_.end()) return &found->second;
    Document document;
    document.session = host::EditorSession::Open(*library_, why);
    if (!document.session) return nullptr;
    host::EditorSession& session = *document.session;
    session.ShowWhole(host::ViewKind::kTextWidth);
    std::vector<int32_t> starts;
    (void)session.Load(WithHeadings(host::MakeSeededText(kPages, kSeed), headings, &starts), kFace, kPoints);
    HWND editor = session.editor();
    // The starts are positions in the text as loaded. They hold throughout this loop because the
    // table of contents, which adds text at the front, is inserted only afterwards.
    for (size_t i = 0; i < starts.size(); ++i) {
      session.PlaceCaret(starts[i]);
      qd::ParagraphAttributes record;
      (void)qd::GetParagraphAttributes(nullptr, &record);
      // The levels cycle 1, 2, 3, 1, which keeps them within the first and last level asked for
      // below.
      record.structure_level = static_cast<int16_t>(1 + i % 3);
      if (SendMessageW(editor, QDM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&record)) == 0) {
        *why = "a heading level was refused";
        return nullptr;
      }
    }
    session.ShowWhole(host::ViewKind::kPageView);
    session.PlaceCaret(0);
    TocSettings settings{};
    settings.size = sizeof(settings);
    settings.first_level = 1;
    settings.last_level = 3;
    settings.leader = 1;
    settings.options = 7;
    settings.entry_flags = 1;
    settings.percent = 60;
    // The string belongs to this function and is freed right after the message, before the result
    // is checked, so a refusal does not leak it.
    settings.title = SysAllocString(u"Contents");
    const LRESULT inserted = SendMessageW(editor, QDM_INSERTTOC, 0, reinterpret_cast<LPARAM>(&settings));
    SysFreeString(settings.title);
    if (inserted != kRebuilt) {
      *why = "the table of contents was not inserted";
      return nullptr;
    }
    // The id was zero when the message was sent; the value used from here on is the one the editor
    // wrote into the structure.
    document.toc = settings.id;
    // One rebuild before any timing, so that the stored length is that of a rebuilt table and not
    // of a newly inserted one.
    if (SendMessageW(editor, QDM_UPDATETOC, document.toc, 0) != kRebuilt) {
      *why = "the table of contents was not rebuilt";
      return nullptr;
    }
    host::DispatchPostedMessages();
    session.ClearUndo();
    session.PaintPending();
    // Read after the posted messages and the painting, so work still pending from the rebuild is
    // done before the length becomes the reference.
    document.length = session.DocumentLength();
    // Map nodes do not move, so this pointer stays valid when the document for the other heading
    // count is added.
    return &documents_.emplace(headings, std::move(document)).first->second;
  }

 private:
  std::unique_ptr<host::ComponentLibrary> library_;
  // Declared after the library so that it is destroyed first: the sessions close while the
  // component is still loaded.
  std::map<int, Document> documents_;
};

void Update(benchmark::State& state, World& world, int headings) {
  std::string why;
  Document* document = world.Get(headings, &why);
  if (!document) {
    state.SkipWithError(why.c_str());
    return;
  }
  host::EditorSession& session = *document->session;
  HWND editor = session.editor();
  bool rebuilt = true;
  for (auto _ : state) {
    // The message stands left of the && so that it is sent in every iteration, even after one has
    // failed.
    rebuilt = SendMessageW(editor, QDM_UPDATETOC, document->toc, 0) == kRebuilt && rebuilt;
    // Paints at once instead of leaving it to the message queue, so the repaint falls within the
    // measured time.
    UpdateWindow(editor);
    host::DispatchPostedMessages();
  }
  // Checked once after the loop, outside the timing; a change in length shows up here even if the
  // replies all reported success.
  rebuilt = rebuilt && session.DocumentLength() == document->length;
  session.ClearUndo();
  state.counters["rebuilt"] = rebuilt ? 1 : 0;
  state.counters["pages"] = session.PageCount();
  if (!rebuilt) state.SetLabel("a rebuild failed or changed the document");
}

void FullLayout(benchmark::State& state, World& world) {
  std::string why;
  Document* document = world.Get(kManyHeadings, &why);
  if (!document) {
    state.SkipWithError(why.c_str());
    return;
  }
  host::EditorSession& session = *document->session;
  bool narrow = false;
  bool changed = true;
  for (auto _ : state) {
    narrow = !narrow;
    // The margin alternates between its normal value and one twip more, so each call brings a real
    // change. The call comes before the && for the same reason as in Update.
    changed = session.SetLeftMargin(host::kA4LeftMarginTwips + (narrow ? 1 : 0)) && changed;
  }
  // After an odd number of iterations the margin is still one twip too wide; putting it back lets
  // the next call start from the normal layout.
  if (narrow) (void)session.SetLeftMargin(host::kA4LeftMarginTwips);
  session.PaintPending();
  session.ClearUndo();
  state.counters["laid_out"] = changed ? 1 : 0;
  if (!changed) state.SetLabel("the margin change was not taken");
}

void PrintSummary(const RecordingReporter& results) {
  const double few = results.Seconds(UpdateName(kFewHeadings));
  const double many = results.Seconds(UpdateName(kManyHeadings));
  const double layout = results.Seconds(LayoutName());
  // The counters are exactly 1 or 0. Both runs must have passed, or the spread is printed without
  // a verdict.
  const bool rebuilt = results.Counter(UpdateName(kFewHeadings), "rebuilt") == 1 &&
                       results.Counter(UpdateName(kManyHeadings), "rebuilt") == 1;
  std::printf("\nTable of contents rebuilt at %d pages (QDM_UPDATETOC with its repaint):\n", kPages);
  std::printf("  %4d headings  %s, %s a heading\n", kFewHeadings, Microseconds(few).c_str(),
              Microseconds(few / kFewHeadings).c_str());
  std::printf("  %4d headings  %s, %s a heading\n", kManyHeadings, Microseconds(many).c_str(),
              Microseconds(many / kManyHeadings).c_str());
  std::printf("  one full layout of the same document  %s\n", Microseconds(layout).c_str());
  if (few > 0 && many > 0) {
    const double per_few = few / kFewHeadings;
    const double per_many = many / kManyHeadings;
    // The larger cost goes on top, so the spread is at least 1 whichever count is dearer: 20,000
    // µs for 100 headings and 150,000 µs for 1,000 are 200 and 150 a heading, a spread of 1.33.
    const double spread = per_few > per_many ? per_few / per_many : per_many / per_few;
    std::printf("  spread per heading %.2fx  goal <= %.1fx  %s\n", spread, kGoal,
                !rebuilt ? "not judged (a rebuild failed)" : spread <= kGoal ? "met" : "NOT met");
  }
}

int Run(int* argc, char** argv) {
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_toc_update: %s\n", why.c_str());
    return 1;
  }
  // The registered functions hold a reference to this object, so it has to live until
  // RunSpecifiedBenchmarks returns.
  World world(std::move(library));
  for (const int headings : {kFewHeadings, kManyHeadings}) {
    benchmark::RegisterBenchmark(UpdateName(headings).c_str(),
                                 [&world, headings](benchmark::State& state) { Update(state, world, headings); })
        ->Unit(benchmark::kMicrosecond);
  }
  // Works on the document with 1,000 headings that Update uses; if a filter leaves Update out,
  // World builds it here.
  benchmark::RegisterBenchmark(LayoutName().c_str(), [&world](benchmark::State& state) { FullLayout(state, world); })
      ->Unit(benchmark::kMillisecond);
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();
  return 0;
}

}  // namespace
}  // namespace bench

int main(int argc, char** argv) { return bench::Run(&argc, argv); }
