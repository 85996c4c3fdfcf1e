// The fill of a fresh block (see fresh_block_text.h).
#include "store/fresh_block_text.h"

#include <cstring>
#include <utility>
#include <vector>

#include "core/editor_instance.h"
#include "fields/range_field_list.h"
#include "format/style_application.h"
#include "layout/fresh_block_lines.h"
#include "store/block_position_cache.h"
#include "store/paragraph_format_pool.h"
#include "store/section_entries.h"
#include "store/store_errors.h"
#include "store/store_memory.h"
#include "store/text_block.h"
#include "store/text_copy_scan.h"

namespace qd {
namespace {

namespace err = store_errors;

constexpr uint32_t kLayoutRenumberLists = 0x40000;

// Back to the empty text after a refusal or a failed step.
void DropText(CTextBlock* block) {
  block->text[0] = 0;
  block->text.Truncate(1);
  block->text.ShrinkToFit();
}

// After the text: what the insertion does, paragraph entries (with their line entries) for
// the marks, the one run and the one section over the text, the lengths.
ErrorCode AddEntriesForText(CEditorInstance* instance, CTextBlock* block, uint32_t count,
                            const std::vector<uint16_t>& marks) {
  const auto k = static_cast<uint32_t>(marks.size());
  if (k > 0) {
    const ParagraphEntry model = block->Paragraph(1);
    if (!block->paragraphs.Reserve(k + 1)) {
      DropText(block);
      return err::kParagraphMarks;
    }
    if (!AddParagraphFormatReferences(static_cast<uint16_t>(model.format_id), static_cast<int>(k))) {
      DropText(block);
      return err::kParagraphMarks;
    }
    if (AddLinesForNewParagraphs(block, static_cast<int32_t>(k)) != kOk) {
      (void)ReleaseParagraphFormatReferences(static_cast<uint16_t>(model.format_id), static_cast<int>(k));
      DropText(block);
      return err::kParagraphMarks;
    }
    (void)block->paragraphs.Extend(k);  // reserved above
    ParagraphEntry* entries = block->paragraphs.data();
    uint16_t start = 1;
    for (uint32_t i = 0; i <= k; ++i) {
      ParagraphEntry& entry = entries[i];
      entry = model;
      entry.start = start;
      entry.end = static_cast<uint16_t>(i < k ? marks[i] + 1u : count + 1u);
      start = static_cast<uint16_t>(entry.end + 1u);
    }
    // As typed marks at a paragraph's end, the last entry takes its style's following style.
    (void)TakeFollowingStyle(&block->Paragraph(k + 1));
    if (model.list_number != 0 || block->Paragraph(k + 1).list_number != 0) {
      instance->layout_request_bits |= kLayoutRenumberLists;
    }
  } else {
    block->Paragraph(1).end = static_cast<uint16_t>(block->Paragraph(1).end + count);
  }
  block->Run(1).length = static_cast<uint16_t>(count);
  const ErrorCode sections = ShiftSectionsForEdit(block, static_cast<int>(count), 0, instance);
  block->length = static_cast<uint16_t>(count);
  NoteBlockLengthChanged(instance, block);
  instance->document_length += static_cast<int32_t>(count);
  return sections;
}

}  // namespace

bool IsFreshTextBlock(const CEditorInstance* instance, const CTextBlock* block) {
  if (block->length != 0 || block->text.size() != 1) return false;
  if (block->run_count() != 1 || block->paragraph_count() != 1) return false;
  if (block->line_count != 1 || block->lines.size() != 2) return false;
  const CharRun& run = block->Run(1);
  if (run.start != 1 || run.length != 0 || run.field_id != 0 || run.field_type != 0) return false;
  const ParagraphEntry& paragraph = block->Paragraph(1);
  if (paragraph.start != 1 || paragraph.end != 1) return false;
  if (!block->anchors.empty() || !block->cells.empty() || !block->elements.empty()) return false;
  if (block->proofing_marks.count != 0 || block->sections.items == nullptr || block->sections.count != 1) return false;
  for (const RangeFieldList* list : instance->range_fields) {
    if (list != nullptr && list->count > 0) return false;
  }
  return true;
}

ErrorCode FillFreshTextBlock(CEditorInstance* instance, CTextBlock* block, const WCHAR* text, uint32_t count,
                             bool* refused) {
  *refused = false;
  if (count == 0) return kOk;
  if (block->text.Extend(count) == nullptr) return err::kTextGrow;
  std::vector<uint16_t> marks;
  marks.reserve(count / 256 + 8);
  WCHAR* to = block->text.data();
  if (!CopyStorableUnits(to, text, count, &marks)) {
    *refused = true;
    DropText(block);
    return kOk;
  }
  to[count] = 0;
  return AddEntriesForText(instance, block, count, marks);
}

PreparedText::PreparedText(PreparedText&& other) noexcept
    : storage_(std::exchange(other.storage_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      marks_(std::move(other.marks_)) {}

PreparedText& PreparedText::operator=(PreparedText&& other) noexcept {
  if (this != &other) {
    StoreFree(storage_);
    storage_ = std::exchange(other.storage_, nullptr);
    count_ = std::exchange(other.count_, 0);
    marks_ = std::move(other.marks_);
  }
  return *this;
}

PreparedText::~PreparedText() { StoreFree(storage_); }

namespace {
// Room for the marks of a text: a paragraph in some hundreds of units is the common case.
size_t MarksRoomFor(uint32_t count) { return size_t{count} / 256 + 8; }
}  // namespace

void PreparedText::ReserveMarks(uint32_t count) noexcept {
  try {
    marks_.reserve(MarksRoomFor(count));
  } catch (...) {
    // No room now: PrepareFreshText asks again.
  }
}

void PreparedText::Prefetch() const {
  // The read looks at the last unit, whether the block ends with a mark.
  if (storage_ != nullptr && count_ > 0) __builtin_prefetch(storage_ + count_ - 1);
  const size_t bytes = marks_.size() * sizeof(uint16_t);
  for (size_t at = 0; at < bytes; at += 64) __builtin_prefetch(reinterpret_cast<const uint8_t*>(marks_.data()) + at);
}

void PrepareFreshText(const WCHAR* text, uint32_t count, PreparedText* prepared) noexcept {
  StoreFree(prepared->storage_);
  prepared->storage_ = nullptr;
  prepared->count_ = 0;
  prepared->marks_.clear();  // the room reserved for them stays
  if (count == 0) return;
  auto* storage = static_cast<WCHAR*>(StoreAllocateAhead((size_t{count} + 1) * sizeof(WCHAR)));
  if (storage == nullptr) return;
  bool storable = false;
  try {
    prepared->marks_.reserve(MarksRoomFor(count));
    storable = CopyStorableUnits(storage, text, count, &prepared->marks_);
  } catch (...) {
    storable = false;  // no room for the marks: the read fills the block itself
  }
  if (!storable) {
    StoreFree(storage);
    std::vector<uint16_t>().swap(prepared->marks_);
    return;
  }
  storage[count] = 0;
  prepared->storage_ = storage;
  prepared->count_ = count;
}

ErrorCode FillFreshTextBlock(CEditorInstance* instance, CTextBlock* block, PreparedText* prepared) {
  const uint32_t count = prepared->count_;
  if (block->text.ExtendAllocatesExactly(count)) {
    if (!block->text.ExtendInto(prepared->storage_, count)) return err::kTextGrow;
    prepared->storage_ = nullptr;
  } else {
    // Room enough already (or more to allocate than the text): as the ordinary fill.
    WCHAR* to = block->text.Extend(count);
    if (to == nullptr) return err::kTextGrow;
    std::memcpy(block->text.data(), prepared->storage_, (size_t{count} + 1) * sizeof(WCHAR));
  }
  return AddEntriesForText(instance, block, count, prepared->marks_);
}

}  // namespace qd
