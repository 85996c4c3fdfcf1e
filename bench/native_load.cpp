// Reading a native image of about 1,000 pages (3,500,000 characters in pieces of 10,000,
// paragraphs of 500 characters, one run per paragraph in alternating colours) into a cleared
// document, layout excluded, in MB of image a second; memcpy of the same bytes runs in the
// same program as the baseline. Goal: the load at no less than 25% of the memcpy rate. Each
// run checks its answer: the document holds every character of the image.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "io/native_reader.h"
#include "store/text_block.h"
#include "support/copy_rate_goal.h"
#include "support/store_document.h"

namespace qd {
namespace {

constexpr int kPieces = 350;
constexpr int kPieceLength = 10000;
constexpr int kParagraph = 500;

struct Bytes {
  std::vector<uint8_t> data;
  Bytes& U8(uint32_t v) {
    data.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v & 0xFF).U8(v >> 8 & 0xFF); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Zero(size_t n) {
    data.insert(data.end(), n, 0);
    return *this;
  }
};

// One piece: 20 paragraphs of 500 characters, a run each, one font, one paragraph format.
void AppendPiece(Bytes* image, int index) {
  const int paragraphs = kPieceLength / kParagraph;
  image->U32(kPieceLength | 0x20000u);
  for (int i = 0; i < kPieceLength; ++i) {
    const bool mark = (i + 1) % kParagraph == 0 && !(index + 1 == kPieces && i + 1 == kPieceLength);
    image->U16(mark ? u'\n' : static_cast<char16_t>(u'a' + (i * 7 + index) % 26));
  }
  image->U16(0);
  const bool last = index + 1 == kPieces;
  const int records = last ? paragraphs : paragraphs + 1;  // a block ending in a mark has one more
  Bytes r;
  r.U16(static_cast<uint32_t>(paragraphs)).U16(1).U16(static_cast<uint32_t>(records)).U16(1);
  r.Zero(8);
  r.U16(0);
  for (int p = 0; p < paragraphs; ++p) {
    r.U16(1);
    r.U16(static_cast<uint32_t>(p * kParagraph + 1));
    r.U16(kParagraph);
    r.U16(0);
    r.U32(p % 2 == 0 ? 0x40000000u : 0x000000FFu);
    r.U32(0);
    r.U32(0x50000000);
  }
  r.U16(0xFF10);  // font: 12 pt
  r.Zero(6);
  r.U16(400);
  r.Zero(8);
  const char face[32] = "Arial";
  for (char c : face) r.U8(static_cast<uint8_t>(c));
  for (int p = 0; p < records; ++p) {
    r.U16(1);
    r.U16(static_cast<uint32_t>(p * kParagraph + 1));
    r.U16(static_cast<uint32_t>(p + 1 == records ? kPieceLength + 1 : (p + 1) * kParagraph));
  }
  r.Zero(62);
  image->U32(static_cast<uint32_t>(r.data.size()));
  image->data.insert(image->data.end(), r.data.begin(), r.data.end());
}

const std::vector<uint8_t>& TheImage() {
  static const std::vector<uint8_t> image = [] {
    Bytes b;
    b.U16(1800);
    b.U16(kPieces);
    b.U32(14);
    b.U16(0);
    b.U32(0);
    for (int i = 0; i < kPieces; ++i) AppendPiece(&b, i);
    b.U32(0);
    b.U32(0);
    b.U16(0);
    return b.data;
  }();
  return image;
}

void LoadNativeImage(benchmark::State& state) {
  const std::vector<uint8_t>& image = TheImage();
  for (auto _ : state) {
    state.PauseTiming();
    auto document = std::make_unique<bench::StoreDocument>();
    state.ResumeTiming();
    NativeCursor cursor = MakeNativeCursor(image.data(), image.size());
    ErrorCode error = kOk;
    uint64_t read = 0;
    const bool ok = ReadNativeDocument(nullptr, nullptr, document->instance(), &cursor, nullptr, nullptr, &read, &error);
    state.PauseTiming();
    if (!ok || read != image.size() || document->instance()->document_length != kPieces * kPieceLength) {
      state.SkipWithError(("the image did not load whole, error " + std::to_string(error)).c_str());
      break;
    }
    document.reset();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
// Wall time: the load spreads part of its work over the worker threads, whose time this
// thread's CPU time would leave out.
BENCHMARK(LoadNativeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void CopyImageWithMemcpy(benchmark::State& state) {
  const std::vector<uint8_t>& image = TheImage();
  std::vector<uint8_t> target(image.size());
  for (auto _ : state) {
    std::memcpy(target.data(), image.data(), image.size());
    benchmark::ClobberMemory();
  }
  if (target != image) state.SkipWithError("the copy differs");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(image.size()));
}
BENCHMARK(CopyImageWithMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qd

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::RecordingReporter results;
  benchmark::RunSpecifiedBenchmarks(&results);
  bench::PrintCopyRateGoal(results, "native load of 1,000 pages", "LoadNativeImage", "CopyImageWithMemcpy", 0.25);
  benchmark::Shutdown();
  return 0;
}
