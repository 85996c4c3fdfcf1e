#include "io/pdf_document_index.h"

#include <cstring>
#include <initializer_list>

#include "core/editor_instance.h"
#include "qdwin/kernel.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"

namespace qd {
namespace {

constexpr size_t kSectionEntrySize = 16;
constexpr size_t kSectionArrayField = 4;
constexpr size_t kTableArrayField = 28;
constexpr size_t kCellArrayField = 40;
constexpr size_t kObjectArrayField = 52;
constexpr size_t kLanguageField = 60;

template <typename T>
void Put(uint8_t* at, T value) {
  std::memcpy(at, &value, sizeof(value));
}

HGLOBAL ArrayAt(const uint8_t* record, size_t field) {
  uint64_t handle = 0;
  std::memcpy(&handle, record + field, sizeof(handle));
  return reinterpret_cast<HGLOBAL>(handle);
}

}  // namespace

uint8_t* BuildPdfDocumentIndex(const CEditorInstance* instance, uint8_t* record, ErrorCode* error) {
  *error = kOk;
  std::memset(record, 0, kPdfDocumentIndexSize);
  const CTextBlock* last = instance->last_block;
  const int sections = last != nullptr ? GetSectionNumberAtPos(instance, last, last->length) : 1;
  const auto count = static_cast<uint32_t>(sections > 0 ? sections : 1);
  Put(record, count);
  HGLOBAL array = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, count * kSectionEntrySize);
  if (array == nullptr) {
    *error = kErrorIndexNoMemory;
    return nullptr;
  }
  Put(record + kSectionArrayField, reinterpret_cast<uint64_t>(array));
  auto* entries = static_cast<uint8_t*>(GlobalLock(array));
  for (uint32_t n = 1; n <= count && *error == kOk; ++n) {
    int32_t range[2] = {0, 0};
    if (GetSectionRange(instance, static_cast<int>(n), range) == 0 && n > 1) {
      *error = kErrorIndexSection;
      break;
    }
    uint8_t* entry = entries + (n - 1) * kSectionEntrySize;
    Put(entry, GetParagraphNumberAtPos(instance, range[0]));
    Put(entry + 4, GetParagraphNumberAtPos(instance, range[1]) + 1);
  }
  GlobalUnlock(array);
  // The language differs across the document unless one is known to be common.
  Put<uint16_t>(record + kLanguageField, 0xFFFF);
  if (*error != kOk) {
    FreePdfDocumentIndex(record);
    return nullptr;
  }
  return record;
}

void FreePdfDocumentIndex(uint8_t* record) {
  if (record == nullptr) return;
  for (size_t field : {kSectionArrayField, kTableArrayField, kCellArrayField, kObjectArrayField}) {
    if (HGLOBAL array = ArrayAt(record, field)) GlobalFree(array);
    Put<uint64_t>(record + field, 0);
  }
}

}  // namespace qd
