// Section entries of the text blocks: setting, beginning and joining sections, moving them
// through edits, and the lookups from positions to sections and back.
//
// Every function that reaches into a block's section array holds it in use for the access;
// lookups answer neutrally (section 1, index 0, format 0) when the array is missing.
#pragma once

#include <cstdint>

#include "core/errors.h"
#include "store/text_block.h"

namespace qd {

// Gives back the format and link references an entry holds; the first error, or 0.
[[nodiscard]] ErrorCode ReleaseSectionEntryRefs(const SectionEntry& entry);
// One more reference to the entry's format and each nonzero link.
[[nodiscard]] ErrorCode AddSectionEntryRefs(SectionEntry* entry);

// Re-points entry i (1-based); 1 when anything changed. kGrowableNoItems without an array.
[[nodiscard]] ErrorCode SetSectionEntry(CTextBlock* block, uint16_t i, int16_t format_id,
                                        const uint16_t links[kHeaderFooterKinds], int* changed);
// Moves on whenever SetSectionEntry re-points an entry, in any document. With the section
// layout epoch it tells when what the entries' formats give may have changed.
uint64_t SectionEntryGeneration();
// Begins a new section at the 0-based offset; the instance's section layout epoch moves on.
[[nodiscard]] ErrorCode InsertSectionEntry(CTextBlock* block, uint16_t offset, int16_t format_id,
                                           const uint16_t* links, uint32_t start_flags,
                                           CEditorInstance* instance);
[[nodiscard]] ErrorCode ShiftSectionsForEdit(CTextBlock* block, int count, int offset,
                                             CEditorInstance* instance);
// Joins entries i..j (1-based) after a deletion of d characters across them. The caller bumps
// the section layout epoch: the entry count changes.
[[nodiscard]] ErrorCode MergeSectionEntries(CTextBlock* block, uint16_t i, uint16_t j, int deleted);

// 1-based; O(1) while the block list and the entry counts stay as they were (typing).
int GetSectionNumberAtPos(const CEditorInstance* instance, const CTextBlock* block, int offset);
int GetSectionRange(const CEditorInstance* instance, int n, int32_t out[2]);
CTextBlock* FindSectionStart(CTextBlock* block, int* offset, uint16_t* index);
CTextBlock* FindSectionEntryAtPos(CTextBlock* block, int offset, uint16_t* index);
int IsInFirstSection(const CTextBlock* block);
int16_t GetSectionBreakAt(const CTextBlock* block, int offset);
int IsSameSection(const CTextBlock* block, int a, int b);
int16_t GetSectionStartingAt(const CTextBlock* block, int offset);
int16_t GetNextSectionFormatId(const CTextBlock* block, uint16_t i);
// The same, answered at once when no section break follows the block (the usual case).
int16_t GetNextSectionFormatId(const CEditorInstance* instance, const CTextBlock* block, uint16_t i);
[[nodiscard]] ErrorCode SyncSectionsAcrossBlocks(CEditorInstance* instance, CTextBlock* block, bool backward);
// The header and footer extents and the text height of a page of the section at the offset.
[[nodiscard]] ErrorCode CalcSectionTextArea(CEditorInstance* instance, const CTextBlock* block, int offset,
                                            int page_in_section, int page_number, int32_t* header_extent,
                                            int32_t* footer_extent, int32_t* text_height);

}  // namespace qd
