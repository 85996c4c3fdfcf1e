// The remembered section count before a block: a hit, a step to either neighbour, the last
// block from the remembered total, or a walk.
#include "store/section_number_cache.h"

#include "core/editor_instance.h"
#include "store/text_block.h"

namespace qd {
namespace {

// A block's first entry continues the section of the block before it.
int SectionsEndedIn(const CTextBlock* block) { return block->sections.count - 1; }

void Remember(const CEditorInstance* instance, const CTextBlock* block, int before) {
  SectionNumberCache& cache = instance->section_numbers;
  cache.taken_epoch = cache.layout_epoch;
  cache.block = block;
  cache.sections_before = before;
}

}  // namespace

void BumpSectionLayoutEpoch(CEditorInstance* instance) { ++instance->section_numbers.layout_epoch; }

int CountSectionsBeforeBlock(const CEditorInstance* instance, const CTextBlock* block) {
  int before = 0;
  for (const CTextBlock* b = instance->first_block; b != nullptr && b != block; b = b->next) {
    before += SectionsEndedIn(b);
  }
  return before;
}

int SectionsBeforeBlock(const CEditorInstance* instance, const CTextBlock* block) {
  // The document's end is asked for between questions about the caret's block (the page
  // view's height): answer it from the total, so the remembered block stays where it is.
  if (block != nullptr && block == instance->last_block) {
    return SectionsEndedInDocument(instance) - SectionsEndedIn(block);
  }
  // A document of one section (the usual case) has no section end before any block.
  if (SectionsEndedInDocument(instance) == 0) return 0;
  const SectionNumberCache& cache = instance->section_numbers;
  const CTextBlock* known = cache.block;
  if (known != nullptr && cache.taken_epoch == cache.layout_epoch) {
    if (block == known) return cache.sections_before;
    // Views walk the blocks in order: a neighbour costs one step, not a walk.
    if (block == known->next) {
      const int before = cache.sections_before + SectionsEndedIn(known);
      Remember(instance, block, before);
      return before;
    }
    if (block == known->prev) {
      const int before = cache.sections_before - SectionsEndedIn(block);
      Remember(instance, block, before);
      return before;
    }
  }
  const int before = CountSectionsBeforeBlock(instance, block);
  Remember(instance, block, before);
  return before;
}

int SectionsEndedInDocument(const CEditorInstance* instance) {
  SectionNumberCache& cache = instance->section_numbers;
  if (cache.total_epoch != cache.layout_epoch || cache.layout_epoch == 0) {
    cache.sections_total = CountSectionsBeforeBlock(instance, nullptr);
    cache.total_epoch = cache.layout_epoch;
  }
  return cache.sections_total;
}

bool CheckSectionNumberCache(const CEditorInstance* instance, const char** why) {
  const SectionNumberCache& cache = instance->section_numbers;
  if (cache.total_epoch == cache.layout_epoch && cache.layout_epoch != 0 &&
      cache.sections_total != CountSectionsBeforeBlock(instance, nullptr)) {
    if (why != nullptr) *why = "the remembered section total is wrong";
    return false;
  }
  if (cache.block == nullptr || cache.taken_epoch != cache.layout_epoch) return true;
  int before = 0;
  for (const CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    if (b == cache.block) {
      if (before == cache.sections_before) return true;
      if (why != nullptr) *why = "the remembered section count before a block is wrong";
      return false;
    }
    before += SectionsEndedIn(b);
  }
  if (why != nullptr) *why = "the remembered section count names a block outside the document";
  return false;
}

}  // namespace qd
