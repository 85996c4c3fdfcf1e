// Walking the document's paragraphs one by one, as the list code sees them.
//
// A paragraph that a block boundary splits has two entries: the last of one block and the
// first of the next. The walk shows it once, as the later entry, so the last entry of every
// block but the document's last is never visited.
#pragma once

#include <cstdint>

#include "core/editor_instance.h"
#include "format/paragraph_format.h"
#include "store/paragraph_format_pool.h"
#include "store/text_block.h"

namespace qd {

struct ListParagraph {
  CTextBlock* block;
  uint16_t index;  // 1-based entry; 0 with a null block = none
  ParagraphEntry& entry() const { return block->Paragraph(index); }
  bool valid() const { return block != nullptr && index != 0; }
};

inline bool IsSkippedEntry(const CTextBlock* block, uint16_t index) {
  return block->next != nullptr && index == block->paragraph_count();
}

// The first paragraph of the document.
inline ListParagraph FirstListParagraph(const CEditorInstance* instance) {
  for (CTextBlock* b = instance->first_block; b != nullptr; b = b->next) {
    if (b->paragraph_count() != 0 && !IsSkippedEntry(b, 1)) return {b, 1};
  }
  return {nullptr, 0};
}

inline ListParagraph NextListParagraph(ListParagraph p) {
  CTextBlock* b = p.block;
  uint16_t i = p.index;
  for (;;) {
    if (i < b->paragraph_count()) {
      ++i;
    } else {
      b = b->next;
      if (b == nullptr) return {nullptr, 0};
      i = 1;
    }
    if (i <= b->paragraph_count() && !IsSkippedEntry(b, i)) return {b, i};
  }
}

inline ListParagraph PreviousListParagraph(ListParagraph p) {
  CTextBlock* b = p.block;
  uint16_t i = p.index;
  for (;;) {
    if (i > 1) {
      --i;
    } else {
      b = b->prev;
      if (b == nullptr) return {nullptr, 0};
      i = b->paragraph_count();
    }
    if (i >= 1 && !IsSkippedEntry(b, i)) return {b, i};
  }
}

// The visible paragraph that holds an entry (the next block's first one for a skipped entry).
inline ListParagraph VisibleParagraph(CTextBlock* block, uint16_t index) {
  if (IsSkippedEntry(block, index)) return {block->next, 1};
  return {block, index};
}

inline bool ReadListFormat(ListParagraph p, ParagraphFormat* format) {
  return GetParagraphFormat(static_cast<uint16_t>(p.entry().format_id), format) != 0;
}

}  // namespace qd
