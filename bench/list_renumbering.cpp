// Renumbering numbered lists after one change: a document whose every paragraph is an item
// of one decimal list (1,000 to 10,000 items) has its middle item given, then relieved of, a
// restart at 100; one renumbering pass follows each change. The pass must stay linear in
// the number of paragraphs (the reported complexity), and each run checks the numbers.
#include <benchmark/benchmark.h>

#include <string>

#include "core/editor_instance.h"
#include "core/record_initializers.h"
#include "format/list_numbering.h"
#include "format/paragraph_format.h"
#include "store/block_split.h"
#include "store/insert_delete.h"
#include "store/paragraph_format_pool.h"
#include "store/text_block.h"
#include "support/store_document.h"

namespace qd {
namespace {

ParagraphFormat NumberedFormat(bool restart) {
  ParagraphFormat format;
  InitDefaultParagraphFormat(&format, false);
  format.list_type = kListTypeDecimal;
  format.list_level = 1;
  format.list_format.list_flags = static_cast<uint16_t>(kListNumbered | (restart ? kListRestart : 0));
  format.list_format.start_number = restart ? 100 : 1;
  return format;
}

// `items` paragraphs of 20 characters in blocks of about 10000, each an item of one list.
class NumberedDocument : public bench::StoreDocument {
 public:
  explicit NumberedDocument(int items) {
    for (int i = 1; i < items; ++i) AppendParagraph(20, u'n');
    const ParagraphFormat plain = NumberedFormat(false);
    const ParagraphFormat restart = NumberedFormat(true);
    plain_id_ = static_cast<uint16_t>(InternParagraphFormat(&plain, 0));
    restart_id_ = static_cast<uint16_t>(InternParagraphFormat(&restart, 0));
    for (ListParagraph p = FirstListParagraph(instance()); p.valid(); p = NextListParagraph(p)) {
      SetFormat(p, plain_id_);
      if (middle_.block == nullptr && ++count_ == items / 2) middle_ = p;
    }
    count_ = items;
  }
  ~NumberedDocument() {
    (void)ReleaseParagraphFormat(plain_id_);
    (void)ReleaseParagraphFormat(restart_id_);
  }
  // The one change: the middle item restarts at 100, or no longer does.
  void ToggleMiddleRestart(bool restart) {
    SetFormat(middle_, restart ? restart_id_ : plain_id_);
    instance()->layout_request_bits |= 0x40000;
  }
  int LastNumber() { return instance()->last_block->Paragraph(instance()->last_block->paragraph_count()).list_number; }
  int count() const { return count_; }

 private:
  static void SetFormat(ListParagraph p, uint16_t id) {
    ParagraphEntry& entry = p.entry();
    (void)InternParagraphFormat(nullptr, id);
    (void)ReleaseParagraphFormat(static_cast<uint16_t>(entry.format_id));
    entry.format_id = static_cast<int16_t>(id);
    entry.list_number = 1;
  }

  uint16_t plain_id_ = 0;
  uint16_t restart_id_ = 0;
  ListParagraph middle_{nullptr, 0};
  int count_ = 0;
};

void RenumberAfterOneChange(benchmark::State& state) {
  NumberedDocument document(static_cast<int>(state.range(0)));
  const int items = document.count();
  bool restart = false;
  for (auto _ : state) {
    restart = !restart;
    document.ToggleMiddleRestart(restart);
    if (RenumberLists(document.instance()) != kOk) {
      state.SkipWithError("renumbering failed");
      break;
    }
    // Items after the middle count on from 100 with the restart, from the middle without.
    const int expected = restart ? 100 + (items - items / 2) : items;
    if (document.LastNumber() != expected || (document.instance()->layout_request_bits & 0x40000) != 0) {
      state.SkipWithError("wrong numbers after renumbering");
      break;
    }
  }
  state.SetComplexityN(items);
  state.SetItemsProcessed(state.iterations() * items);
}
BENCHMARK(RenumberAfterOneChange)->RangeMultiplier(10)->Range(1000, 10000)->Complexity(benchmark::oN);

}  // namespace
}  // namespace qd

BENCHMARK_MAIN();
