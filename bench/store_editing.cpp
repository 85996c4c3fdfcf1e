// The cost of editing the text store: typing one character at a time at random places,
// deleting ranges, and splitting and merging blocks, in documents of 100,000 and 1,000,000
// characters. The cost of one edit must not grow with the document beyond the block it
// touches, so the two sizes should time alike. Each run checks its answer.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "store/block_split.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "support/store_document.h"

namespace qd {
namespace {

// One document of about `length` characters in blocks of about 10000, paragraphs of 60.
class Document : public bench::StoreDocument {
 public:
  explicit Document(int32_t length) {
    while (instance()->document_length < length) AppendParagraph(60, u'w');
  }
  // The blocks, for picking an edit place without walking the list.
  std::vector<CTextBlock*> Blocks() {
    std::vector<CTextBlock*> blocks;
    for (CTextBlock* b = instance()->first_block; b != nullptr; b = b->next) blocks.push_back(b);
    return blocks;
  }

};

void TypeAtRandomPlaces(benchmark::State& state) {
  Document document(static_cast<int32_t>(state.range(0)));
  std::vector<CTextBlock*> blocks = document.Blocks();
  std::mt19937 random(7);
  const WCHAR letter = u'a';
  int64_t typed = 0;
  const int32_t start_length = document.instance()->document_length;
  for (auto _ : state) {
    CTextBlock* block = blocks[random() % blocks.size()];
    const int offset = static_cast<int>(random() % block->length);
    if (InsertDeleteText(document.instance(), block, offset, 1, &letter, true, 0) != kOk) {
      state.SkipWithError("an insertion failed");
      break;
    }
    ++typed;
    // Keep the block near its size, as typing's merge/split policy would.
    if (block->length > 12000) {
      (void)InsertDeleteText(document.instance(), block, offset + 1, -1, nullptr, true, 0);
      --typed;
    }
  }
  if (document.instance()->document_length != start_length + typed) state.SkipWithError("the length is wrong");
  state.SetItemsProcessed(state.iterations());
}

void DeleteRanges(benchmark::State& state) {
  Document document(static_cast<int32_t>(state.range(0)));
  std::vector<CTextBlock*> blocks = document.Blocks();
  std::mt19937 random(11);
  std::u16string refill(40, u'r');
  for (auto _ : state) {
    CTextBlock* block = blocks[random() % blocks.size()];
    const int end = 40 + static_cast<int>(random() % (block->length - 41));
    if (InsertDeleteText(document.instance(), block, end, -40, nullptr, true, 0) != kOk ||
        InsertDeleteText(document.instance(), block, end - 40, 40, refill.data(), true, 0) != kOk) {
      state.SkipWithError("an edit failed");
      break;
    }
  }
  if (document.instance()->document_length != GetBlockEndPos(document.instance(), nullptr)) {
    state.SkipWithError("the length is not the sum of the blocks");
  }
  state.SetItemsProcessed(state.iterations());
}

void SplitAndMerge(benchmark::State& state) {
  Document document(static_cast<int32_t>(state.range(0)));
  std::vector<CTextBlock*> blocks = document.Blocks();
  std::mt19937 random(13);
  for (auto _ : state) {
    CTextBlock* block = blocks[random() % blocks.size()];
    const uint16_t blocks_before = document.instance()->block_count;
    if (SplitTextBlock(document.instance(), block) != kOk ||
        MergeTextBlocks(document.instance(), block, block->next) != kOk ||
        document.instance()->block_count != blocks_before) {
      state.SkipWithError("a split or merge failed");
      break;
    }
  }
  const char* why = "";
  if (!CheckDocument(document.instance(), &why)) state.SkipWithError(why);
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(TypeAtRandomPlaces)->Arg(100000)->Arg(1000000);
BENCHMARK(DeleteRanges)->Arg(100000)->Arg(1000000);
BENCHMARK(SplitAndMerge)->Arg(100000)->Arg(1000000);

}  // namespace
}  // namespace qd

BENCHMARK_MAIN();
