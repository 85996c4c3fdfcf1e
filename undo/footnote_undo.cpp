/*
 * Builds the undo records for footnotes in two stages. CaptureFootnoteUndo runs before the change:
 * for an insertion it keeps the text to insert, for an edit it saves the affected texts as a
 * native image in an inverse record. CompleteFootnoteRecord then gives the main record of an edit
 * its own image of the edited texts. Both halves of a finished edit replay QDM_SETFOOTNOTETEXTS,
 * with the image handle in held_block and again in lparam_value.
 */
#include "undo/footnote_undo.h"

#include <cstring>

#include "core/editor_instance.h"
#include "fields/footnote_area.h"
#include "fields/footnote_texts.h"
#include "fields/range_field_list.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/windows.h"
#include "undo/undo_blocks.h"
#include "undo/undo_list.h"

namespace qd {
namespace {

constexpr uint32_t kFootnoteInsertKind = 70;
constexpr uint32_t kFootnoteEditKind = 72;
constexpr ErrorCode kCopyFailed = 14929;  // QDERR_UNDO_COPYFAILED

// A movable copy of the first size bytes of a block.
HGLOBAL CopyToGlobal(HGLOBAL source, size_t size) {
  // GlobalSize may report more than was asked for at allocation, so this is a lower bound and only
  // size bytes are copied.
  if (source == nullptr || size == 0 || GlobalSize(source) < size) return nullptr;
  HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
  if (copy == nullptr) return nullptr;
  const void* from = GlobalLock(source);
  void* to = GlobalLock(copy);
  if (from != nullptr && to != nullptr) std::memcpy(to, from, size);
  if (to != nullptr) GlobalUnlock(copy);
  if (from != nullptr) GlobalUnlock(source);
  // Each block is unlocked according to its own lock result before the copy is freed, so one
  // failed lock leaves neither block locked.
  if (from == nullptr || to == nullptr) {
    GlobalFree(copy);
    return nullptr;
  }
  return copy;
}

// The texts of footnotes first..last in the text window as a native image.
HGLOBAL TextsImage(const RangeFieldList* list, int first, int last) {
  HWND text = list->text_window;
  int32_t range[2] = {0, 0};
  if (text == nullptr || GetFootnoteTextRange(text, first, last, range) == 0) return nullptr;
  INT pair[2] = {range[1], range[0]};
  (void)SendMessageW(text, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
  LoadSaveRequest request{};
  request.caller_version = 3405;
  // All bits set stands for no file handle; the saved image comes back in request.result, and the
  // caller then owns it.
  request.file = ~0ull;
  request.format = 10;
  request.flags = QDLS_INSERT;
  if (SendMessageW(text, QDM_SAVE, 0, reinterpret_cast<LPARAM>(&request)) == 0) return nullptr;
  return reinterpret_cast<HGLOBAL>(request.result);
}

}  // namespace

bool IsFootnoteUndoMessage(UINT message) {
  return message == QDM_INSERTFOOTNOTE || message == kFootnoteEditMessage;
}

uint32_t CaptureFootnoteUndo(UINT message, WPARAM wparam, LPARAM lparam, CEditorInstance* instance,
                             UndoRecord* record, ErrorCode* error) {
  record->replay_message = message;
  if (message == QDM_INSERTFOOTNOTE) {
    // Undone from the snapshot, whose blocks hold the footnotes with their texts.
    record->kind = kFootnoteInsertKind;
    const auto* text = reinterpret_cast<const WCHAR*>(lparam);
    // A null or empty text needs no block and is no error; a failed copy sets the error, though
    // the flags are returned all the same.
    if (text != nullptr && text[0] != 0 && (record->lparam_block = CopyStringBlock(text)) == nullptr) {
      *error = undo_error::kNoMemory;
    }
    return kRecDropOnZero | kRecDropOnOne;
  }
  record->kind = kFootnoteEditKind;
  record->wparam_value = wparam;
  const RangeFieldList* list = instance->range_fields[kFootnoteRangeKind];
  // A wparam of 0x00050003 gives first 3 and last 5.
  const auto first = static_cast<int>(wparam & 0xFFFF), last = static_cast<int>((wparam >> 16) & 0xFFFF);
  HGLOBAL before = list != nullptr ? TextsImage(list, first, last) : nullptr;
  if (before == nullptr) {
    *error = undo_error::kNoMemory;
    return kRecDropOnZero | kRecDropOnOne;
  }
  // The handle is used directly as a pointer, which works for a fixed block but not for a movable
  // one.
  auto* inverse = static_cast<UndoRecord*>(static_cast<void*>(AllocCopyBlock(nullptr, sizeof(UndoRecord))));
  if (inverse == nullptr) {
    GlobalFree(before);
    *error = undo_error::kNoMemory;
    return kRecDropOnZero | kRecDropOnOne;
  }
  inverse->replay_message = QDM_SETFOOTNOTETEXTS;
  inverse->kind = kFootnoteEditKind;
  inverse->wparam_value = wparam;
  inverse->held_block = before;
  inverse->lparam_value = reinterpret_cast<uint64_t>(before);
  record->inverse = inverse;
  return kRecDropOnZero | kRecDropOnOne | kRecComplete;
}

ErrorCode CompleteFootnoteRecord(WPARAM wparam, LPARAM lparam, UndoRecord* record) {
  // Without an image the record stays as opened, still replaying the message it was captured for.
  if (lparam == 0) return kOk;
  HGLOBAL copy = CopyToGlobal(reinterpret_cast<HGLOBAL>(lparam), static_cast<size_t>(wparam));
  if (copy == nullptr) return kCopyFailed;
  record->held_block = copy;
  record->lparam_value = reinterpret_cast<uint64_t>(copy);
  record->replay_message = QDM_SETFOOTNOTETEXTS;
  return kOk;
}

}  // namespace qd
