/*
 * Compares the caret before and after a change and queues the notifications that the difference
 * calls for. SaveCaretState must run before the change and NotifyCaretStateChanges after it, with
 * the same UndoCaretState. Both find the line through CaretLine, which allows for a caret whose
 * line is not known.
 */
#include "undo/undo_caret_state.h"

#include "core/editor_instance.h"
#include "core/notifications.h"
#include "edit/edit_positions.h"
#include "fields/caret_field.h"
#include "layout/line_entry.h"
#include "qd34.h"
#include "store/section_entries.h"
#include "store/text_block.h"

namespace qd {
namespace {

// The caret's line entry, or null while its line is not known.
const LineEntry* CaretLine(const CEditorInstance* instance) {
  const CTextBlock* block = instance->caret.block;
  const int32_t line = instance->caret.line;
  // Line numbers start at 1, so 0 or a number beyond line_count means no known line.
  if (block == nullptr || line < 1 || line > block->line_count) return nullptr;
  return &block->Line(static_cast<uint32_t>(line));
}

}  // namespace

void SaveCaretState(const CEditorInstance* instance, UndoCaretState* state) {
  *state = UndoCaretState{};
  state->caret_x = instance->caret.x;
  state->caret_y = instance->caret.y;
  state->anchor_x = instance->anchor.x;
  state->anchor_y = instance->anchor.y;
  // Only compared later, not dereferenced, so the change may release this block.
  state->caret_block = instance->caret.block;
  state->caret_offset = instance->caret.offset;
  if (const LineEntry* line = CaretLine(instance)) {
    state->line_paragraph = line->paragraph;
    state->line_page = line->page;
  }
  // Without a block, section and position stay 0.
  if (instance->caret.block != nullptr) {
    const int section = GetSectionNumberAtPos(instance, instance->caret.block, instance->caret.offset);
    state->section = static_cast<uint16_t>(section);
    state->caret_position = PositionInDocument(instance, instance->caret.block, instance->caret.offset);
  }
  state->field_id = instance->caret_field_id;
}

void NotifyCaretStateChanges(HWND window, CEditorInstance* instance, const UndoCaretState& saved) {
  const CTextBlock* block = instance->caret.block;
  // True when a selection existed and caret and anchor now coincide. The caret may have kept its
  // offset, so this alone triggers the paragraph and movement notifications.
  const bool collapsed = (saved.caret_x != saved.anchor_x || saved.caret_y != saved.anchor_y) &&
                         block == instance->anchor.block && instance->caret.offset == instance->anchor.offset;
  const bool block_changed = block != saved.caret_block;
  if (const LineEntry* line = CaretLine(instance)) {
    if (line->paragraph != saved.line_paragraph || block_changed || collapsed) {
      QueueNotification(instance, QDN_CARETPARAGRAPHCHANGED, 0, 0);
    }
    if (line->page != saved.line_page) QueueNotification(instance, QDN_CARETPAGECHANGED, 0, 0);
  }
  if (instance->caret.offset != saved.caret_offset || block_changed || collapsed) {
    QueueNotification(instance, QDN_CARETMOVED, 0, 0);
  }
  if (block != nullptr &&
      GetSectionNumberAtPos(instance, block, instance->caret.offset) != static_cast<int>(saved.section)) {
    QueueNotification(instance, QDN_CARETSECTIONCHANGED, 0, 0);
  }
  // Id 0 means the caret was in no field; the notification carries the old id.
  if (saved.field_id != 0 && saved.field_id != instance->caret_field_id) {
    QueueNotification(instance, QDN_FIELDLEFT, saved.field_id, 0);
  }
  NotifyCaretRangeFields(window, instance, saved.caret_position, 0);
}

}  // namespace qd
