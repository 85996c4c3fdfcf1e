// The count of sections that end before a block, remembered for the block last asked about.
//
// That count depends only on the order of the blocks and on each block's number of section
// entries. Every change of either bumps the document's section layout epoch; a remembered
// count is used only while the epoch it was taken in is current, so a stale count is never
// answered. Typing moves entries within a block and changes neither, so it keeps the count.
#pragma once

#include <cstdint>

namespace qd {

struct CTextBlock;
struct CEditorInstance;

struct SectionNumberCache {
  uint64_t layout_epoch;    // bumped by every change of the block list or of a block's entry count
  uint64_t taken_epoch;     // the epoch `sections_before` was counted in
  const CTextBlock* block;  // the block the count is for; null: nothing remembered
  int32_t sections_before;  // sections ended in the blocks before `block`
  int32_t sections_total;   // sections ended in the whole document, counted in `total_epoch`
  uint64_t total_epoch;
  uint64_t reserved;
};
static_assert(sizeof(SectionNumberCache) == 48, "keeps the instance's later groups 8-byte aligned");

// Called by every writer of the block list or of a block's section entry count, after the change.
void BumpSectionLayoutEpoch(CEditorInstance* instance);
// Sections ended before the block, from the remembered count where it is still valid.
int SectionsBeforeBlock(const CEditorInstance* instance, const CTextBlock* block);
// Sections ended in the whole document, from the remembered total where it is still valid.
int SectionsEndedInDocument(const CEditorInstance* instance);
// The same count by a walk from the document start, never remembered.
int CountSectionsBeforeBlock(const CEditorInstance* instance, const CTextBlock* block);
// A remembered count that is still valid must name a block of the document and match a walk.
bool CheckSectionNumberCache(const CEditorInstance* instance, const char** why);

}  // namespace qd
