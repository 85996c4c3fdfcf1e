// Undo and redo of one typed character and of bold over one paragraph, at 10 and at 1,000
// pages of the seeded text (page view), driven as a host drives an editor window:
//   undo_char / redo_char   a character typed in the middle of the document, undone, redone;
//   undo_bold / redo_bold   the middle paragraph made bold, undone, redone.
// A snapshot covers the changed blocks only, so the 1,000-page times should stay within 2x
// of the 10-page ones. Every undo and redo checks its answer: the character is gone or back,
// the document's length is what it was.
#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <string>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/seeded_text.h"
#include "qd34.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;
constexpr UINT kBoldRequest = 0x4;

// One loaded document per page count, kept for all runs and freed before the program ends.
// The host windows open at the same place: only the measured one is shown, so that no run
// paints a window the other covers (a covered window paints almost nothing).
class World {
 public:
  static World& Get() {
    if (!world_) world_.reset(new World());
    return *world_;
  }
  static void Free() { world_.reset(); }
  host::EditorSession* Session(int pages) {
    host::EditorSession* session = Find(pages);
    for (auto& [count, other] : sessions_) {
      if (other.get() != session) (void)ShowWindow(GetParent(other->editor()), SW_HIDE);
    }
    if (session != nullptr) {
      (void)ShowWindow(GetParent(session->editor()), SW_SHOW);
      session->RepaintAll();
    }
    return session;
  }
  const std::string& why() const { return why_; }
  ~World() {
    sessions_.clear();
    library_.reset();
  }

 private:
  World() { library_ = host::ComponentLibrary::Load(&why_); }

  host::EditorSession* Find(int pages) {
    auto found = sessions_.find(pages);
    if (found != sessions_.end()) return found->second.get();
    if (!library_) return nullptr;
    std::unique_ptr<host::EditorSession> session = host::EditorSession::Open(*library_, &why_);
    if (!session) return nullptr;
    session->ShowWhole(host::ViewKind::kPageView);
    (void)session->Load(host::MakeSeededText(pages, kSeed), kFace, kPoints);
    return (sessions_[pages] = std::move(session)).get();
  }

  static inline std::unique_ptr<World> world_;
  std::string why_;
  std::unique_ptr<host::ComponentLibrary> library_;
  std::map<int, std::unique_ptr<host::EditorSession>> sessions_;
};

LRESULT Send(host::EditorSession* session, UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
  return SendMessageW(session->editor(), message, wparam, lparam);
}

void Select(host::EditorSession* session, int32_t caret, int32_t anchor) {
  INT pair[2] = {caret, anchor};
  (void)Send(session, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
}

// The paragraph around the middle of the document: its first position and its mark.
std::pair<int32_t, int32_t> MiddleParagraph(host::EditorSession* session) {
  const int32_t middle = session->DocumentLength() / 2;
  int32_t start = middle;
  while (start > 0 && session->CharAt(start - 1) != u'\n') --start;
  int32_t end = middle;
  while (end < session->DocumentLength() - 1 && session->CharAt(end) != u'\n') ++end;
  return {start, end};
}

host::EditorSession* Prepare(benchmark::State& state) {
  host::EditorSession* session = World::Get().Session(static_cast<int>(state.range(0)));
  if (session == nullptr) state.SkipWithError(("no editor window: " + World::Get().why()).c_str());
  if (session != nullptr) (void)Send(session, QDM_CLEARUNDO);
  return session;
}

// One change made (untimed), then the timed undo, or undo (untimed) and the timed redo
// followed by an untimed undo, so every iteration starts from the same document.
template <typename Change>
void Measure(benchmark::State& state, bool redo, Change change) {
  host::EditorSession* session = Prepare(state);
  if (session == nullptr) return;
  const int32_t length = session->DocumentLength();
  for (auto _ : state) {
    state.PauseTiming();
    change(session);
    const int32_t changed = session->DocumentLength();
    if (redo) (void)Send(session, QDM_UNDO);
    state.ResumeTiming();
    const LRESULT answer = Send(session, redo ? QDM_REDO : QDM_UNDO);
    session->PaintPending();
    state.PauseTiming();
    const bool right = answer == 1 && session->DocumentLength() == (redo ? changed : length);
    if (redo) (void)Send(session, QDM_UNDO);
    (void)Send(session, QDM_CLEARUNDO);
    state.ResumeTiming();
    if (!right || session->DocumentLength() != length) {
      state.SkipWithError("the undo or redo did not give the document back");
      return;
    }
  }
  state.counters["characters"] = length;
}

void TypeInMiddle(host::EditorSession* session) {
  session->PlaceCaret(session->DocumentLength() / 2);
  (void)Send(session, WM_CHAR, u'x');
}

void BoldMiddleParagraph(host::EditorSession* session) {
  const auto [start, end] = MiddleParagraph(session);
  Select(session, end, start);
  (void)Send(session, QDM_SETFONTATTRIBUTES, kBoldRequest);
}

void UndoChar(benchmark::State& state) { Measure(state, false, TypeInMiddle); }
void RedoChar(benchmark::State& state) { Measure(state, true, TypeInMiddle); }
void UndoBold(benchmark::State& state) { Measure(state, false, BoldMiddleParagraph); }
void RedoBold(benchmark::State& state) { Measure(state, true, BoldMiddleParagraph); }

BENCHMARK(UndoChar)->Name("undo_char")->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RedoChar)->Name("redo_char")->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(UndoBold)->Name("undo_bold")->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RedoBold)->Name("redo_bold")->Arg(10)->Arg(1000)->Unit(benchmark::kMicrosecond);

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
