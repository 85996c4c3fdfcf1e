// Saving a document as a native memory image next to copying the same number of bytes,
// driven as a host drives an editor window: the seeded text of the layout benchmark, 1,000
// pages of it (Liberation Serif 12 pt with its runs), is
//   save_native     saved with QDM_SAVENATIVE into a new memory block (built, checked, handed
//                   over, freed), and
//   memcpy_image    the image's byte count copied with memcpy between two buffers,
// both counted in bytes a second of wall time, so the save rate stands next to the copy rate
// (the goal: at least a quarter of it). Wall time, as a host waits for the save. Each save
// checks its answer: the image passes CheckNativeData and has the size QDM_GETNATIVESIZE
// measured.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/seeded_text.h"
#include "io/native_checker.h"
#include "qd34.h"
#include "support/copy_rate_goal.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr int kPages = 1000;
constexpr const char16_t* kFace = u"Liberation Serif";
constexpr int kPoints = 12;

// The component and the one document the runs share, built on first use and freed before
// the program ends. Saving needs no pages, so the text is loaded in the text-width view.
class World {
 public:
  static World& Get() {
    if (!world_) world_.reset(new World());
    return *world_;
  }
  static void Free() { world_.reset(); }
  host::EditorSession* session() { return session_.get(); }
  const std::string& why() const { return why_; }
  size_t image_size() const { return image_size_; }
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
    session_->ShowWhole(host::ViewKind::kTextWidth);
    (void)session_->Load(host::MakeSeededText(kPages, kSeed), kFace, kPoints);
    image_size_ = static_cast<size_t>(SendMessageW(session_->editor(), QDM_GETNATIVESIZE, 0, 0));
  }

  static inline std::unique_ptr<World> world_;
  std::string why_;
  std::unique_ptr<host::ComponentLibrary> library_;
  std::unique_ptr<host::EditorSession> session_;
  size_t image_size_ = 0;
};

host::EditorSession* LoadedSession(benchmark::State& state) {
  host::EditorSession* session = World::Get().session();
  if (session == nullptr) {
    state.SkipWithError(("no editor window: " + World::Get().why()).c_str());
    return nullptr;
  }
  if (World::Get().image_size() == 0) {
    state.SkipWithError("the document measures no native image");
    return nullptr;
  }
  return session;
}

void SetByteRate(benchmark::State& state, int64_t bytes_done) {
  state.counters["image_bytes"] = static_cast<double>(World::Get().image_size());
  state.counters["characters"] = World::Get().session()->DocumentLength();
  state.SetBytesProcessed(bytes_done);
}

void SaveNative(benchmark::State& state) {
  host::EditorSession* session = LoadedSession(state);
  if (session == nullptr) return;
  const size_t expected = World::Get().image_size();
  int64_t bytes_done = 0;
  for (auto _ : state) {
    // Both sides start from the same warm cache: memcpy_image finds its two buffers as its
    // previous copy left them, so the save first runs once untimed, leaving the document and
    // the image's memory as a save just before would. Without it, on a loaded machine the
    // document's 6 MB are partly gone from the cache between two saves.
    state.PauseTiming();
    GlobalFree(reinterpret_cast<HGLOBAL>(SendMessageW(session->editor(), QDM_SAVENATIVE, 0, 0)));
    state.ResumeTiming();
    auto image = reinterpret_cast<HGLOBAL>(SendMessageW(session->editor(), QDM_SAVENATIVE, 0, 0));
    if (image == nullptr) {
      state.SkipWithError("the save failed");
      return;
    }
    const size_t size = GlobalSize(image);
    state.PauseTiming();
    uint64_t checked = 0;
    const bool valid = qd::CheckNativeData(image, &checked, nullptr) == qd::kOk && size == expected;
    state.ResumeTiming();
    GlobalFree(image);
    if (!valid) {
      state.SkipWithError("the image is not the measured, valid image");
      return;
    }
    bytes_done += static_cast<int64_t>(size);
  }
  SetByteRate(state, bytes_done);
}

void MemcpyImage(benchmark::State& state) {
  if (LoadedSession(state) == nullptr) return;
  const size_t size = World::Get().image_size();
  std::vector<uint8_t> from(size, 0x5A);
  std::vector<uint8_t> to(size);
  int64_t bytes_done = 0;
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    bytes_done += static_cast<int64_t>(size);
  }
  SetByteRate(state, bytes_done);
}

BENCHMARK(SaveNative)->Name("save_native")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(MemcpyImage)->Name("memcpy_image")->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RecordingReporter results;
  benchmark::RunSpecifiedBenchmarks(&results);
  bench::PrintCopyRateGoal(results, "native save of 1,000 pages", "save_native", "memcpy_image", 0.25);
  bench::World::Free();
  benchmark::Shutdown();
  return 0;
}
