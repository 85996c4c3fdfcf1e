// The text area that bounds paragraph changes, the text starts of the paragraphs around the
// selection, and the indent extents of the document.
#include <algorithm>
#include <array>

#include "edit/selection.h"
#include "format/paragraph_format_ops.h"
#include "format/section_format.h"
#include "store/paragraph_format_pool.h"
#include "store/position_lookup.h"
#include "store/section_format_table.h"
#include "store/text_block.h"

namespace qd {
namespace {

// View mode bits: the formatting width follows the page, the height does.
constexpr uint16_t kViewWidthFollowsPage = 0x8000;
constexpr uint16_t kViewHeightFollowsPage = 0x4000;

// The smallest text width and height of the sections that the selection touches.
ErrorCode GetSelectionSectionExtents(const CEditorInstance* instance, int32_t* width, int32_t* height) {
  *width = INT32_MAX;
  *height = INT32_MAX;
  CTextBlock* block = nullptr;
  uint16_t from = 0, to = 0;
  SelectionIterator iterator{};
  while (NextSelectionPiece(instance, &block, &from, &to, 0, &iterator) != 0) {
    if (block->sections.count == 0) continue;
    InUseScope<SectionEntry> in_use(block->sections);
    const uint16_t first = FindSectionAtPos(block->sections.items, from, block->sections.count);
    const uint16_t last = FindSectionAtPos(block->sections.items, to, block->sections.count);
    for (uint16_t i = first; i <= last; ++i) {
      SectionFormat format;
      CSectionFormatTable* table = ProcessSectionFormatTable();
      if (table == nullptr || table->GetSectionFormat(block->sections[i - 1].format_id, &format) == 0) {
        return kErrorSectionFormat;
      }
      *width = std::min(*width, format.text_width);
      *height = std::min(*height, format.text_height);
    }
  }
  if (*width == INT32_MAX) return kErrorSectionFormat;
  return kOk;
}

int32_t TextStartOf(const ParagraphEntry& entry) {
  ParagraphFormat format;
  if (GetParagraphFormat(static_cast<uint16_t>(entry.format_id), &format) == 0) return -1;
  return format.left_indent + std::min<int32_t>(format.first_line_indent, 0);
}

}  // namespace

ErrorCode GetTextAreaRect(const CEditorInstance* instance, RECT* area, bool /*inside_cell*/) {
  // The cached extents stand for GetMaxCharExtents, which measures only when they are stale.
  *area = RECT{instance->max_char_width, instance->max_line_height, instance->document_width,
               instance->document_height};
  if ((instance->view_mode & (kViewWidthFollowsPage | kViewHeightFollowsPage)) == 0) return kOk;
  int32_t width = 0, height = 0;
  const ErrorCode rc = GetSelectionSectionExtents(instance, &width, &height);
  if (rc != kOk) return rc;
  if ((instance->view_mode & kViewWidthFollowsPage) != 0) area->right = width;
  if ((instance->view_mode & kViewHeightFollowsPage) != 0) area->bottom = height;
  // Table cells do not exist yet, so the cell bound has nothing to narrow.
  return kOk;
}

void GetNeighbourTextStarts(const CEditorInstance* instance, int32_t* before, int32_t* after) {
  *before = -1;
  *after = -1;
  SelectionRange range;
  (void)GetOrderedSelection(instance, &range, 0);
  if (range.block_a == nullptr || range.block_b == nullptr) return;
  const CTextBlock* first_block = range.block_a;
  uint16_t first = FindParagraphAtPosInBlock(first_block, range.offset_a);
  if (first > 1) {
    *before = TextStartOf(first_block->Paragraph(first - 1));
  } else if (first_block->prev != nullptr && !first_block->prev->paragraphs.empty()) {
    *before = TextStartOf(first_block->prev->paragraphs.back());
  }
  const CTextBlock* last_block = range.block_b;
  const bool empty = range.block_a == range.block_b && range.offset_a == range.offset_b;
  const int end_offset = empty || range.offset_b == 0 ? range.offset_b : range.offset_b - 1;
  uint16_t last = FindParagraphAtPosInBlock(last_block, end_offset);
  if (last < last_block->paragraph_count()) {
    *after = TextStartOf(last_block->Paragraph(last + 1));
  } else if (last_block->next != nullptr && !last_block->next->paragraphs.empty()) {
    *after = TextStartOf(last_block->next->Paragraph(1));
  }
}

void GetParagraphIndentExtents(const CEditorInstance* instance, int32_t out_pair[2]) {
  out_pair[0] = 0;
  out_pair[1] = 0;
  // A long document shares a few formats among many paragraphs: each format is read from the
  // shared table once, not once per paragraph.
  constexpr size_t kSlots = 64;
  std::array<int32_t, kSlots> seen;
  seen.fill(-1);
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const ParagraphEntry& entry : block->paragraphs) {
      const auto id = static_cast<uint16_t>(entry.format_id);
      int32_t& slot = seen[id % kSlots];
      if (slot == id) continue;
      slot = id;
      ParagraphFormat format;
      if (GetParagraphFormat(id, &format) == 0) continue;
      out_pair[0] = std::max<int32_t>(out_pair[0], format.left_indent + format.right_indent + format.first_line_indent);
      out_pair[1] = std::max<int32_t>(out_pair[1], format.space_before + format.space_after);
    }
  }
}

}  // namespace qd
