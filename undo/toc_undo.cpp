#include "undo/toc_undo.h"

#include <cstring>

#include "core/wide_text.h"
#include "qd34.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr uint32_t kTocKindOfRecord = 61;

}  // namespace

bool IsTocUndoMessage(UINT message) { return message == QDM_INSERTTOC; }

HGLOBAL CopyTocSettingsForUndo(const void* source) {
  TocSettings settings{};
  std::memcpy(&settings, source, sizeof(settings));
  const WCHAR* title = settings.title;
  const size_t units = title != nullptr ? static_cast<size_t>(GetWideTextLength(title)) + 1 : 0;
  HGLOBAL block = AllocCopyBlock(nullptr, sizeof(settings) + units * sizeof(WCHAR));
  if (block == nullptr) return nullptr;
  auto* bytes = static_cast<uint8_t*>(static_cast<void*>(block));
  if (title != nullptr) {
    auto* copy = reinterpret_cast<WCHAR*>(bytes + sizeof(settings));
    std::memcpy(copy, title, units * sizeof(WCHAR));
    settings.title = copy;
  }
  std::memcpy(bytes, &settings, sizeof(settings));
  return block;
}

uint32_t CaptureTocUndo(WPARAM wparam, LPARAM lparam, UndoRecord* record, ErrorCode* error) {
  if (((wparam >> 16) & 0xFFFF) == 1) return 0;  // hosted openings are not recorded
  record->replay_message = QDM_INSERTTOC;
  record->kind = kTocKindOfRecord;
  if (lparam == 0) return kRecDropOnZero | kRecDropOnOne | kRecSubstitute;
  record->wparam_value = wparam;
  record->lparam_block = CopyTocSettingsForUndo(reinterpret_cast<const void*>(lparam));
  if (record->lparam_block == nullptr) *error = undo_error::kNoMemory;
  return kRecDropOnZero | kRecDropOnOne;
}

}  // namespace qd
