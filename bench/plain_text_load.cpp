// Loading a 100 MB UTF-8 text file next to copying the same bytes, driven as a host drives
// an editor window: the seeded text of the layout benchmark (paragraphs of 300 to 800
// characters, with a few accented letters so that the file is real UTF-8), repeated to
// 100 MB and written to a temporary file once, is
//   load_utf8_file  loaded with QDM_LOAD (format 4, the file handle at its start): read,
//                   recognised as UTF-8, converted, inserted and laid out in the text-width
//                   view, and
//   memcpy_file     the file's byte count copied with memcpy between two buffers,
// both counted in bytes a second, so the load rate stands next to the copy rate. Each load
// checks its answer: the format field says UTF-16, the document holds every character, and
// the lines are laid out.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/component_library.h"
#include "hostkit/editor_session.h"
#include "hostkit/seeded_text.h"
#include "qd34.h"

namespace bench {
namespace {

constexpr uint32_t kSeed = 20240611;
constexpr size_t kFileBytes = 100u * 1000u * 1000u;

void AppendUtf8(char16_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | c >> 6));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xE0 | c >> 12));
    out->push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The file's text: the seeded paragraphs with CR LF breaks and every 50th 'e' accented.
struct TextFile {
  std::string path;
  std::string bytes;
  int64_t characters = 0;  // what the document holds: a paragraph mark for each CR LF

  TextFile() {
    const std::u16string seed = host::MakeSeededText(200, kSeed).text;
    std::string block;
    int64_t block_characters = 0;
    int e = 0;
    for (char16_t c : seed) {
      if (c == u'\n') {
        block += "\r\n";
      } else {
        AppendUtf8(c == u'e' && ++e % 50 == 0 ? u'\u00E9' : c, &block);
      }
      ++block_characters;
    }
    while (bytes.size() + block.size() <= kFileBytes) {
      bytes += block;
      characters += block_characters;
    }
    path = std::string(P_tmpdir) + "/plain_text_load_" + std::to_string(getpid()) + ".txt";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~TextFile() { std::remove(path.c_str()); }
};

class World {
 public:
  static World& Get() {
    if (!world_) world_.reset(new World());
    return *world_;
  }
  static void Free() { world_.reset(); }
  const host::ComponentLibrary* library() const { return library_.get(); }
  const TextFile& file() const { return file_; }
  const std::string& why() const { return why_; }

 private:
  World() { library_ = host::ComponentLibrary::Load(&why_); }

  static inline std::unique_ptr<World> world_;
  std::string why_;
  TextFile file_;
  std::unique_ptr<host::ComponentLibrary> library_;
};

void SetByteRate(benchmark::State& state) {
  const auto bytes = static_cast<int64_t>(World::Get().file().bytes.size());
  state.counters["file_bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
}

void load_utf8_file(benchmark::State& state) {
  World& world = World::Get();
  if (world.library() == nullptr) {
    state.SkipWithError(("no component: " + world.why()).c_str());
    return;
  }
  std::u16string wide(world.file().path.begin(), world.file().path.end());
  for (auto _ : state) {
    state.PauseTiming();
    std::string why;
    std::unique_ptr<host::EditorSession> session = host::EditorSession::Open(*world.library(), &why);
    if (!session) {
      state.SkipWithError(("no editor window: " + why).c_str());
      return;
    }
    session->ShowWhole(host::ViewKind::kTextWidth);
    HANDLE file = CreateFileW(wide.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    LoadSaveRequest request{};
    request.caller_version = 3405;
    request.file = reinterpret_cast<ULONGLONG>(file);
    request.format = 4;
    state.ResumeTiming();
    const LRESULT loaded = SendMessageW(session->editor(), QDM_LOAD, 0, reinterpret_cast<LPARAM>(&request));
    state.PauseTiming();
    CloseHandle(file);
    const uint16_t format = request.format;
    if (loaded != 1 || format != 8 || session->DocumentLength() != world.file().characters ||
        !session->LinesLookLaidOut()) {
      state.SkipWithError("the file did not load whole as UTF-8 with its lines laid out");
      return;
    }
    state.counters["characters"] = static_cast<double>(session->DocumentLength());
    state.counters["lines"] = static_cast<double>(session->LineCount());
    session.reset();
    state.ResumeTiming();
  }
  SetByteRate(state);
}
BENCHMARK(load_utf8_file)->Unit(benchmark::kMillisecond)->Iterations(2);

void memcpy_file(benchmark::State& state) {
  const std::string& bytes = World::Get().file().bytes;
  std::vector<char> target(bytes.size());
  for (auto _ : state) {
    std::memcpy(target.data(), bytes.data(), bytes.size());
    benchmark::ClobberMemory();
  }
  if (std::memcmp(target.data(), bytes.data(), bytes.size()) != 0) state.SkipWithError("the copy differs");
  SetByteRate(state);
}
BENCHMARK(memcpy_file)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  bench::World::Free();
  return 0;
}
