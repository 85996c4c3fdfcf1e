// Text fields by id (least form, see text_field_access.h).
#include "fields/text_field_access.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "qd34.h"
#include "fields/field_data_table.h"
#include "fields/field_edges.h"
#include "fields/field_lookup.h"
#include "qdwin/kernel.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/insert_delete.h"
#include "store/text_block.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr ErrorCode kErrorFieldText = 0x30C8;
constexpr ErrorCode kErrorTextOfNamedField = 0xA782;
constexpr ErrorCode kErrorCheckBoxText = 0xA78E;

const CharRun* FirstRunOf(const CEditorInstance* instance, uint16_t field_id, CTextBlock** block_out) {
  for (CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      if (run.field_id != field_id) continue;
      if (block_out != nullptr) *block_out = block;
      return &run;
    }
  }
  return nullptr;
}

// The field's runs in its first block: 1-based first position and character count.
void FieldExtent(const CTextBlock* block, uint16_t field_id, int* start, int* length) {
  *start = 0;
  *length = 0;
  for (const CharRun& run : block->runs) {
    if (run.field_id != field_id) {
      if (*start != 0) return;  // the field's runs are contiguous
      continue;
    }
    if (*start == 0) *start = run.start;
    *length += run.length;
  }
}

uint32_t Failed(ErrorCode rc) { return static_cast<uint32_t>(rc) << 16; }

// The caret and anchor after a field's old_length characters at first became new_length:
// behind the old end they keep their distance from the end; in the part that is gone they
// go to the new end.
void KeepAfterNewText(CEditorInstance* instance, const CTextBlock* block, int first, int old_length, int new_length) {
  const int old_end = first + old_length;
  const int new_end = first + new_length;
  const auto moved = [&](uint16_t offset) -> uint16_t {
    if (offset >= old_end) return static_cast<uint16_t>(offset + new_length - old_length);
    if (offset > new_end) return static_cast<uint16_t>(new_end);
    return offset;
  };
  if (instance->caret.block == block) {
    const uint16_t offset = moved(instance->caret.offset);
    if (offset != instance->caret.offset) {
      instance->caret.offset = offset;
      instance->caret.line = 0;
      instance->caret.x = -1;
      instance->caret.y = -1;
    }
  }
  if (instance->anchor.block == block) {
    const uint16_t offset = moved(instance->anchor.offset);
    if (offset != instance->anchor.offset) {
      instance->anchor.offset = offset;
      instance->anchor.x = -1;
      instance->anchor.y = -1;
    }
  }
}

}  // namespace

uint16_t FindAdjacentField(const CEditorInstance* instance, uint16_t field_id, uint32_t filter) {
  const bool backward = (filter & 0x10) != 0;
  if (backward && field_id == 0) return 0;
  uint16_t last = 0;  // the last considered field id
  bool passed = field_id == 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      if ((filter & 0x1) != 0 && (run.field_flags & 0x3) != 0) continue;
      if ((filter & 0x2) != 0 && (run.field_flags & 0x2) == 0) continue;
      if ((filter & 0x4) != 0 && (run.field_flags & 0x1) == 0) continue;
      if ((filter & 0x20) != 0 && (run.field_extra & 0x4) != 0) continue;
      if (!FieldTypePasses(run.field_type, filter)) continue;
      if (run.field_id == 0 || run.field_id == last) continue;
      if (backward && run.field_id == field_id) return last;
      if (passed) return run.field_id;
      last = run.field_id;
      if (run.field_id == field_id) passed = true;
    }
  }
  return 0;
}

int GetFieldTypeData(const CEditorInstance* instance, uint16_t field_id, FieldTypeData* record) {
  const uint16_t request = record->request_flags;
  std::memset(record, 0, sizeof(*record));
  FieldDataEntry entry{};
  if (field_id != 0 && GetFieldDataEntry(instance, field_id, &entry) && entry.type_kind != 0) {
    record->field_type = entry.type_kind;
    if ((request & kTypeDataOnly) != 0) return 1;
    record->type_value = static_cast<uint32_t>(entry.type_value);
    const bool extra = (request & kTypeDataExtra) != 0;
    const HGLOBAL block = extra ? entry.extra_data : entry.type_data;
    record->data_size = extra ? entry.extra_size : entry.type_size;
    if ((request & kTypeDataStoredBlock) != 0) {
      record->data = block;
    } else if ((request & kTypeDataCopy) != 0 && block != nullptr && record->data_size != 0) {
      record->data = GlobalAlloc(GMEM_FIXED, record->data_size);
      const void* from = GlobalLock(block);
      if (record->data != nullptr && from != nullptr) {
        std::memcpy(record->data, from, record->data_size);
      } else if (record->data != nullptr) {
        GlobalFree(record->data);
        record->data = nullptr;
      }
      if (from != nullptr) GlobalUnlock(block);
    }
    return 1;
  }
  const CharRun* run = field_id != 0 ? FirstRunOf(instance, field_id, nullptr) : nullptr;
  if (run == nullptr) return 0;
  record->field_type = run->field_type;
  record->type_value = run->field_value;
  return run->field_value != 0 ? 1 : 0;
}

bool FieldShowsText(const CEditorInstance* instance, uint16_t field_id, const WCHAR* text) {
  CTextBlock* block = nullptr;
  if (field_id == 0 || FirstRunOf(instance, field_id, &block) == nullptr) return false;
  int start = 0, length = 0;
  FieldExtent(block, field_id, &start, &length);
  const int count = text != nullptr ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
  return count == length && (count == 0 || std::memcmp(block->chars() + start - 1, text, count * sizeof(WCHAR)) == 0);
}

uint32_t SetFieldText(HWND /*window*/, CEditorInstance* instance, uint16_t field_id, const WCHAR* text, int /*flags*/) {
  CTextBlock* block = nullptr;
  const CharRun* found = field_id != 0 ? FirstRunOf(instance, field_id, &block) : nullptr;
  if (found == nullptr) return Failed(kErrorFieldNotFound);
  const CharRun model = *found;  // the runs move while the text changes
  int start = 0, length = 0;
  FieldExtent(block, field_id, &start, &length);
  int count = text != nullptr ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0;
  if ((model.field_type == 4 || model.field_type == 6) && count > 0) return Failed(kErrorTextOfNamedField);
  if (model.field_type == kFieldTypeCheckBox && count != 1) return Failed(kErrorCheckBoxText);
  // An emptied drop-down, text or date field keeps the placeholder, so that it lives on.
  static constexpr WCHAR kPlaceholderText[] = {kFieldPlaceholder, 0};
  if (count == 0 && IsTypedFormFieldType(model.field_type)) {
    text = kPlaceholderText;
    count = 1;
  }
  if (FieldShowsText(instance, field_id, text)) return 0;
  if (block->length + count - length > 0xFFFF) return Failed(kErrorFieldText);
  // A caret in the field stays in it: the current field keeps its pop-up.
  const bool caret_inside = instance->caret_field_id == field_id && instance->caret.block == block;
  ErrorCode rc = kOk;
  if (count > 0) rc = InsertDeleteText(instance, block, start - 1, count, text, true, 0);
  if (rc == kOk && length > 0) rc = InsertDeleteText(instance, block, start - 1 + count + length, -length, nullptr, true, 0);
  if (rc != kOk) return Failed(rc);
  KeepAfterNewText(instance, block, start - 1, length, count);
  if (count == 0) return 0;
  // The new characters take the field's format whichever run the insertion joined.
  CharAttributes change;
  InitCharAttributes(&change, &model);
  change.flag = 0;
  int16_t font = model.font_id;
  if (CFontTable* fonts = ProcessFontTable(); fonts == nullptr || fonts->TryAddRef(&font) != kOk) {
    return Failed(kErrorFieldText);
  }
  rc = SetRunFormat(block, font, start, count, change);
  if (rc != kOk) {
    (void)ProcessFontTable()->TryRelease(font, false);
    return Failed(rc);
  }
  MergeEqualRuns(block);
  if (caret_inside && instance->caret.offset == start - 1) (void)ApplyFieldEdgeRule(instance, 1, false);
  QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  if (model.field_type == kFieldTypeDropDown) QueueNotification(instance, QDN_DROPDOWNFIELDCHANGED, field_id, 0);
  return 2;
}

}  // namespace qd

namespace qd {

HGLOBAL CollectFieldsInRange(const CEditorInstance* instance, uint32_t filter, int32_t from, int32_t to) {
  std::vector<uint32_t> found;
  uint16_t open = 0;
  uint8_t open_type = 0;
  int32_t open_start = 0, open_end = 0;
  const auto close = [&] {
    const bool passes = filter == 0 || FieldTypePasses(open_type, filter);
    if (open != 0 && passes && open_start >= from && open_end <= to) {
      found.push_back(static_cast<uint32_t>(open_type) << 16 | open);
    }
    open = 0;
  };
  int32_t block_start = 0;
  for (const CTextBlock* block = instance->first_block; block != nullptr; block = block->next) {
    for (const CharRun& run : block->runs) {
      const int32_t first = block_start + run.start - 1;
      if (run.field_id != open) {
        close();
        if (run.field_id != 0) {
          open = run.field_id;
          open_type = run.field_type;
          open_start = first;
        }
      }
      if (open != 0) open_end = first + static_cast<int32_t>(run.length);
    }
    block_start += block->length;
    if (block_start > to && open == 0) break;
  }
  close();
  if (found.empty()) return nullptr;
  const size_t bytes = (found.size() + 1) * sizeof(uint32_t);
  HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
  if (block != nullptr) std::memcpy(block, found.data(), found.size() * sizeof(uint32_t));
  return block;
}

}  // namespace qd
