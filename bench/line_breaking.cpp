// The cost of breaking lines: FormatLine over a block of seeded prose in a real font on the
// display information context, with the word width cache warm (the steady state of layout)
// and cold (every word measured). Reported per character; the goal of full layout is about
// 50 ns per character, and breaking is the largest part of it. Each run checks that the
// lines cover the text and that cached and measured widths break the same lines.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/process_tables.h"
#include "format/section_format.h"
#include "format/section_geometry.h"
#include "layout/formatting_ic_cache.h"
#include "layout/layout_pass.h"
#include "layout/line_breaking.h"
#include "layout/line_format_record.h"
#include "layout/word_width_cache.h"
#include "store/font_table.h"
#include "store/insert_delete.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

// Seeded prose: words of 1..10 letters from a vocabulary of 2000, paragraphs of ~600.
std::u16string Prose(int length) {
  std::mt19937 random(1234);
  std::vector<std::u16string> words;
  for (int i = 0; i < 2000; ++i) {
    std::u16string w;
    const int n = 1 + static_cast<int>(random() % 10);
    for (int k = 0; k < n; ++k) w += static_cast<char16_t>(u'a' + random() % 26);
    words.push_back(w);
  }
  std::u16string text;
  while (static_cast<int>(text.size()) < length) {
    text += words[random() % words.size()];
    text += text.size() % 600 < 8 ? u'\n' : u' ';
  }
  text.resize(static_cast<size_t>(length));
  return text;
}

class Block {
 public:
  explicit Block(int length) {
    ProcessTables& tables = GetProcessTables();
    if (tables.fonts == nullptr) tables.fonts = new CFontTable();
    if (tables.section_formats == nullptr) tables.section_formats = new CSectionFormatTable();
    instance_ = std::make_unique<CEditorInstance>();
    *instance_ = CEditorInstance{};
    instance_->word_break_length = 0xFFFF;
    instance_->zoom = 100;
    SectionFormat format;
    InitDefaultSectionFormat(&format);
    int16_t section = 0;
    (void)tables.section_formats->TryIntern(format, &section);
    LOGFONTW font{};
    font.lfHeight = -240;
    font.lfWeight = 400;
    const char16_t face[] = u"Arial";
    for (int i = 0; face[i]; ++i) font.lfFaceName[i] = face[i];
    int16_t id = 0;
    (void)tables.fonts->TryInternFont(font, 100, 100, &id);
    (void)InsertTextBlock(instance(), nullptr, 0, nullptr, id, section);
    const std::u16string text = Prose(length);
    (void)InsertDeleteText(instance(), block(), 0, length, text.data(), true, 0);
    ic_ = AcquireFormattingIC(1);
    geometry_.band_right = geometry_.column_right = geometry_.text_right = 9000;
  }
  ~Block() {
    ReleaseFormattingIC(ic_);
    while (instance_->first_block != nullptr) (void)DeleteTextBlock(instance(), instance_->first_block, true);
  }
  CEditorInstance* instance() { return instance_.get(); }
  CTextBlock* block() { return instance_->first_block; }

  // Every line of the block; the sum of their ends, to compare runs.
  int64_t LayOut(int* lines) {
    TextBlockAccess access{};
    access.text = block()->chars();
    access.text_length = block()->length;
    int start = 0;
    int64_t ends = 0;
    *lines = 0;
    while (start < block()->length) {
      LineFormatRecord record{};
      record.line_index = 1;
      record.line_start = start;
      FormatLine(ic_, &record, instance(), block(), &access, &geometry_, nullptr, nullptr, nullptr);
      ends += record.line_end;
      ++*lines;
      const int next = NextLineStart(record, access.text, access.text_length);
      if (next <= start) break;
      start = next;
    }
    return ends;
  }

 private:
  std::unique_ptr<CEditorInstance> instance_;
  HDC ic_ = nullptr;
  SectionGeometry geometry_{};
};

void BreakLines(benchmark::State& state, bool warm) {
  Block block(60000);
  int lines = 0;
  ClearWordWidthCache();
  const int64_t reference = block.LayOut(&lines);
  for (auto _ : state) {
    if (!warm) {
      state.PauseTiming();
      ClearWordWidthCache();
      state.ResumeTiming();
    }
    int n = 0;
    const int64_t ends = block.LayOut(&n);
    if (ends != reference || n != lines) state.SkipWithError("cached widths broke other lines");
    benchmark::DoNotOptimize(ends);
  }
  state.SetItemsProcessed(state.iterations() * block.block()->length);
  state.counters["ns_per_char"] = benchmark::Counter(static_cast<double>(block.block()->length) * 1e-9,
                                                     benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["lines"] = lines;
}

void BM_BreakLinesWarmCache(benchmark::State& state) { BreakLines(state, true); }
void BM_BreakLinesColdCache(benchmark::State& state) { BreakLines(state, false); }
BENCHMARK(BM_BreakLinesWarmCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BreakLinesColdCache)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qd

BENCHMARK_MAIN();
