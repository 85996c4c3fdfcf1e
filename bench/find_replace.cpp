// Find and replace, driven as a host drives an editor window, on the seeded benchmark text
// (plain, no runs) laid out in the text-width view:
//   find_absent       a FindRequest from the document start for a word the text does not
//                     hold, case ignored (and with match case), over 100 MB of UTF-16 text,
//   replace_all       QDM_FINDTEXT over the same document replacing a marker word planted at
//                     1,000 places (alternately in two spellings, so every run replaces all),
//   plain_scan        std::search over the same UTF-16 text in memory, for the same absent
//                     word and counting the same marker: the baseline of both,
//   find_1000_pages   the absent word in a 1,000-page document, against QTextDocument::find
//                     on the same text when built with Qt 6.
// Each run checks its answer (nothing found, 1,000 markers, the replacement reported). After
// the runs the ratios are set next to the goals: within 2x of the plain scan, and at least
// 4x faster than QTextDocument.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "find/find_baseline.h"
#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/seeded_text.h"
#include "layout/goal_summary.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace bench {
namespace {

// Fixes the generated text, so runs of the benchmark can be compared with one another.
constexpr uint32_t kSeed = 20240611;
// 104,857,600 bytes, which is 52,428,800 UTF-16 units. Large() divides that by the characters of a
// page and adds one page, because the integer division drops the remainder.
constexpr int64_t kLargeBytes = int64_t{100} << 20;  // UTF-16 bytes of the large document
constexpr int kGoalPages = 1000;
constexpr int kMarkers = 1000;
// Must not occur in the text: a search can then stop only at the end, so each timed pass covers
// the whole document. The runs fail if it is found.
constexpr const char16_t* kAbsent = u"zebra";
constexpr const char16_t* kMarker = u"quixote";
// Differs from kMarker in case only. Equal length keeps every position and the document length the
// same through a replacement, which the check in ComponentReplaceAll relies on.
constexpr const char16_t* kMarkerOther = u"Quixote";
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr double kScanGoal = 2.0;
constexpr double kBaselineGoal = 4.0;

// Each name is used twice, to register a run and to look up its time in PrintRatio, so both places
// must use the same constant.
const char* kFindAbsent = "wrenfold/find_absent/100MB";
const char* kFindAbsentCase = "wrenfold/find_absent_match_case/100MB";
const char* kReplaceAll = "wrenfold/replace_all/100MB";
const char* kPlainAbsent = "plain_scan/find_absent/100MB";
const char* kPlainCount = "plain_scan/count_marker/100MB";
const char* kPagesFind = "wrenfold/find_absent/1000_pages";
const char* kPagesQt = "qt/find_absent/1000_pages";

// The seeded text with the marker word put in front of evenly spaced paragraphs.
std::u16string TextWithMarkers(int pages) {
  const std::u16string plain = host::MakeSeededText(pages, kSeed).text;
  // Counts the piece after the last line feed too, so a text without any line feed is one
  // paragraph.
  const auto paragraphs = static_cast<size_t>(std::count(plain.begin(), plain.end(), u'\n')) + 1;
  // Rounding down leaves at least kMarkers candidates when there are that many paragraphs: 5,450
  // paragraphs give a step of 5 and 1,090 candidates, of which the loop takes the first 1,000.
  // Below 1,000 paragraphs the step is 1 and fewer markers are planted.
  const size_t every = std::max<size_t>(1, paragraphs / kMarkers);
  std::u16string text;
  // Eight units a marker: seven letters and the space after them.
  text.reserve(plain.size() + kMarkers * 8);
  size_t paragraph = 0;
  int planted = 0;
  size_t start = 0;
  // The comparison includes the size itself, so a text ending in a line feed still gets its last,
  // empty paragraph, in step with the count above. That pass sets start to size + 1 and ends the
  // loop.
  while (start <= plain.size()) {
    size_t end = plain.find(u'\n', start);
    if (end == std::u16string::npos) end = plain.size();
    if (paragraph++ % every == 0 && planted < kMarkers) {
      text += kMarker;
      text += u' ';
      ++planted;
    }
    text.append(plain, start, end - start);
    // A line feed is copied only where the source had one; the last paragraph gains none.
    if (end < plain.size()) text += u'\n';
    start = end + 1;
  }
  return text;
}

// The session's text and a copy held outside the editor. The plain scans and the Qt baseline read
// the copy, which stays as planted while replacements change only the editor's document.
struct Document {
  std::u16string text;
  std::unique_ptr<host::EditorSession> session;
};

// Owns what the runs share and builds each document on first request, since the library may call a
// run several times. Both documents then stay in memory until the end.
class World {
 public:
  World(std::unique_ptr<host::ComponentLibrary> library, std::unique_ptr<FindBaseline> baseline)
      : library_(std::move(library)), baseline_(std::move(baseline)) {}

  // Null with *why set when no editor window can be opened.
  Document* Large(std::string* why) { return Get(&large_, static_cast<int>(kLargeBytes / 2 / host::kCharactersPerPage) + 1, why); }
  Document* Pages(std::string* why) { return Get(&pages_, kGoalPages, why); }
  // Loads the baseline with the text of the 1,000-page document, markers included, so both engines
  // search the same characters. Returns null when there is no baseline or that document could not
  // be built.
  FindBaseline* baseline() {
    if (baseline_ && !baseline_loaded_) {
      std::string why;
      Document* document = Pages(&why);
      if (document == nullptr) return nullptr;
      baseline_->Load(document->text);
      baseline_loaded_ = true;
    }
    return baseline_.get();
  }

 private:
  // Fills the slot only after every step has succeeded. On failure the half-built document is
  // destroyed on return and the slot stays empty, so a later call starts again.
  Document* Get(std::unique_ptr<Document>* slot, int pages, std::string* why) {
    if (*slot) return slot->get();
    auto document = std::make_unique<Document>();
    document->text = TextWithMarkers(pages);
    document->session = host::EditorSession::Open(*library_, why);
    if (!document->session) return nullptr;
    document->session->ShowWhole(host::ViewKind::kTextWidth);
    host::FormattedText formatted;
    formatted.text = document->text;
    const host::LoadReport load = document->session->Load(formatted, kFace, kPoints);
    if (!load.text_taken) {
      *why = "the text was refused";
      return nullptr;
    }
    document->session->ClearUndo();
    *slot = std::move(document);
    return slot->get();
  }

  // Declared first and so destroyed last: the sessions in the documents below were opened from
  // this library and must be gone before it.
  std::unique_ptr<host::ComponentLibrary> library_;
  std::unique_ptr<FindBaseline> baseline_;
  bool baseline_loaded_ = false;
  std::unique_ptr<Document> large_;
  std::unique_ptr<Document> pages_;
};

// The request lives on the stack, which is enough because SendMessageW returns only after the
// editor has handled it. Returns the match position, or -1 for none.
LRESULT FindFromStart(HWND editor, const char16_t* pattern, DWORD flags) {
  FindRequest request{0, flags | QDFIND_NOSELECT | QDFIND_NOMESSAGES, 0, pattern, nullptr};
  return SendMessageW(editor, QDM_FINDDIALOG, 0, reinterpret_cast<LPARAM>(&request));
}

void ComponentFind(benchmark::State& state, Document* document, DWORD flags) {
  if (document == nullptr) {
    state.SkipWithError("no editor window");
    return;
  }
  HWND editor = document->session->editor();
  for (auto _ : state) {
    const LRESULT found = FindFromStart(editor, kAbsent, flags);
    if (found != -1) state.SkipWithError("the absent word was found");
  }
  // Two bytes a UTF-16 unit, over the whole text for each pass, from which the library reports a
  // throughput.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document->text.size() * 2));
}

// Times the replacements alone; putting the first spelling back and counting the markers happen
// after the loop.
void ComponentReplaceAll(benchmark::State& state, Document* document) {
  if (document == nullptr) {
    state.SkipWithError("no editor window");
    return;
  }
  HWND editor = document->session->editor();
  const int32_t length = document->session->DocumentLength();
  bool other = false;
  for (auto _ : state) {
    std::u16string both = kMarker;
    // The message takes pattern and replacement in one buffer with a NUL between them. It has to
    // be appended as a character, since appending a C string would stop before its terminator;
    // c_str() supplies the final one.
    both += u'\0';
    // The first pass writes "Quixote", the second "quixote" and so on, while the pattern stays
    // "quixote". From the second pass on, the search therefore has to match regardless of case.
    both += other ? kMarker : kMarkerOther;
    other = !other;
    if (SendMessageW(editor, QDM_FINDTEXT, 0x100001, reinterpret_cast<LPARAM>(both.c_str())) != 1) {
      state.SkipWithError("nothing was replaced");
      break;
    }
  }
  document->session->ClearUndo();
  // Every marker once more in its first spelling, so the case-matching count finds them all.
  const std::u16string back = std::u16string(kMarker) + u'\0' + kMarker;
  (void)SendMessageW(editor, QDM_FINDTEXT, 0x100001, reinterpret_cast<LPARAM>(back.c_str()));
  document->session->ClearUndo();
  int markers = 0;
  // Matching case makes a marker left as "Quixote" missing from the count. QDFIND_NOSELECT is left
  // out here, unlike in FindFromStart.
  FindRequest request{0, QDFIND_MATCHCASE | QDFIND_NOMESSAGES, 0, kMarker, nullptr};
  while (SendMessageW(editor, QDM_FINDDIALOG, 0, reinterpret_cast<LPARAM>(&request)) >= 0) {
    // After the first hit the search goes on from there instead of starting over; otherwise the
    // loop would meet the same marker forever.
    request.start = -1;
    ++markers;
  }
  // The count shows that no marker was lost, the length that nothing around them was added or
  // removed.
  if (markers != kMarkers || document->session->DocumentLength() != length) {
    state.SkipWithError("the markers did not come through whole");
  }
  state.counters["replaced"] = markers;
}

void PlainScanAbsent(benchmark::State& state, Document* document) {
  if (document == nullptr) {
    state.SkipWithError("no document");
    return;
  }
  const std::u16string pattern = kAbsent;
  for (auto _ : state) {
    auto at = std::search(document->text.begin(), document->text.end(), pattern.begin(), pattern.end());
    // Keeps the compiler from dropping a search whose result is otherwise hardly used.
    benchmark::DoNotOptimize(at);
    if (at != document->text.end()) state.SkipWithError("the absent word was found");
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(document->text.size() * 2));
}

void PlainScanCount(benchmark::State& state, Document* document) {
  if (document == nullptr) {
    state.SkipWithError("no document");
    return;
  }
  const std::u16string pattern = kMarker;
  int count = 0;
  for (auto _ : state) {
    // Reset for each pass, so the check after the loop sees the count of one pass and not a sum.
    count = 0;
    for (auto at = document->text.begin();; ++at) {
      at = std::search(at, document->text.end(), pattern.begin(), pattern.end());
      // Leaves before the increment, so the iterator never moves past the end. After a hit the
      // scan resumes one unit further on, which counts nothing twice because "quixote" cannot
      // overlap itself.
      if (at == document->text.end()) break;
      ++count;
    }
    benchmark::DoNotOptimize(count);
  }
  if (count != kMarkers) state.SkipWithError("the plain scan missed markers");
}

void BaselineFind(benchmark::State& state, World& world) {
  // Fetched before the timed loop, so building the document and loading the baseline are not part
  // of the measurement.
  FindBaseline* baseline = world.baseline();
  if (baseline == nullptr) {
    state.SkipWithError("no baseline");
    return;
  }
  for (auto _ : state) {
    if (baseline->FindFromStart(kAbsent) != -1) state.SkipWithError("the absent word was found");
  }
}

// Only registers; the lambdas run later, inside RunSpecifiedBenchmarks. The world is held by
// reference and must outlive that call, while the local helper `large` is copied into each lambda
// because it ends with this function.
void Register(World& world, bool with_baseline) {
  auto large = [&world]() {
    std::string reason;
    return world.Large(&reason);
  };
  benchmark::RegisterBenchmark(kFindAbsent, [large](benchmark::State& s) { ComponentFind(s, large(), 0); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kFindAbsentCase,
                               [large](benchmark::State& s) { ComponentFind(s, large(), QDFIND_MATCHCASE); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kPlainAbsent, [large](benchmark::State& s) { PlainScanAbsent(s, large()); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kReplaceAll, [large](benchmark::State& s) { ComponentReplaceAll(s, large()); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kPlainCount, [large](benchmark::State& s) { PlainScanCount(s, large()); })
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark(kPagesFind, [&world](benchmark::State& s) {
    std::string reason;
    ComponentFind(s, world.Pages(&reason), 0);
  })->Unit(benchmark::kMicrosecond);
  if (with_baseline) {
    benchmark::RegisterBenchmark(kPagesQt, [&world](benchmark::State& s) { BaselineFind(s, world); })
        ->Unit(benchmark::kMicrosecond);
  }
}

// One goal line: the ratio of `slow` to `fast` against the goal.
void PrintRatio(const RecordingReporter& results, const char* what, const char* ours, const char* theirs, bool ours_faster,
                double goal) {
  const double a = results.Seconds(ours);
  const double b = results.Seconds(theirs);
  // Also guards the divisions below against a zero time.
  if (a <= 0 || b <= 0) {
    std::printf("%s: not measured\n", what);
    return;
  }
  if (ours_faster) {
    // Theirs over ours: 2 ms against 10 ms is 5.0x faster and meets a goal of 4.
    const double ratio = b / a;
    std::printf("%s: %.2f ms against %.2f ms, %.1fx faster (goal: at least %.0fx faster) %s\n", what, a * 1e3, b * 1e3,
                ratio, goal, ratio >= goal ? "met" : "NOT met");
  } else {
    // Ours over theirs: 300 ms against 200 ms is 1.50x and meets a goal of 2. The verdict uses the
    // unrounded ratio, so 2.004 prints as 2.00x and is still not met.
    const double ratio = a / b;
    std::printf("%s: %.2f ms against %.2f ms, %.2fx the plain scan (goal: within %.0fx) %s\n", what, a * 1e3, b * 1e3,
                ratio, goal, ratio <= goal ? "met" : "NOT met");
  }
}

int Run(int* argc, char** argv) {
  // Removes the benchmark library's own flags from the arguments before Qt gets to see them.
  benchmark::Initialize(argc, argv);
  std::string why;
  std::unique_ptr<host::ComponentLibrary> library = host::ComponentLibrary::Load(&why);
  if (!library) {
    std::fprintf(stderr, "bench_find_replace: %s\n", why.c_str());
    return 1;
  }
  std::unique_ptr<FindBaseline> baseline = MakeQtFindBaseline(argc, argv);
  // Taken before the baseline is moved into the world. From here on an empty name stands for "no
  // baseline".
  const std::string baseline_name = baseline ? baseline->Name() : std::string();
  World world(std::move(library), std::move(baseline));
  Register(world, !baseline_name.empty());
  RecordingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nFind and replace goals (plain seeded text, text-width view):\n");
  // Both component searches are set against the same exact scan, so the case-ignoring one gets no
  // allowance for its extra work.
  PrintRatio(reporter, "find over 100 MB, case ignored", kFindAbsent, kPlainAbsent, false, kScanGoal);
  PrintRatio(reporter, "find over 100 MB, match case", kFindAbsentCase, kPlainAbsent, false, kScanGoal);
  PrintRatio(reporter, "replace all of 1,000 markers over 100 MB", kReplaceAll, kPlainCount, false, kScanGoal);
  if (baseline_name.empty()) {
    std::printf("find over 1,000 pages against QTextDocument: not measured (built without Qt 6)\n");
  } else {
    std::printf("baseline: %s\n", baseline_name.c_str());
    PrintRatio(reporter, "find over 1,000 pages against QTextDocument", kPagesFind, kPagesQt, true, kBaselineGoal);
  }
  benchmark::Shutdown();
  // A missed goal is only printed; the exit code reports a component that failed to load, nothing
  // else.
  return 0;
}

}  // namespace
}  // namespace bench

// Passes argc by address because the libraries edit it, and because QGuiApplication keeps
// referring to it for as long as it lives, which ends inside Run.
int main(int argc, char** argv) { return bench::Run(&argc, argv); }
