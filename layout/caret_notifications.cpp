// Caret notices and the caret's state after a pass.
#include "layout/caret_notifications.h"

#include "core/editor_instance.h"
#include "core/hosted_mode.h"
#include "core/notifications.h"
#include "fields/caret_field.h"
#include "fields/field_services.h"
#include "fields/form_fields.h"
#include "format/char_format_ops.h"
#include "format/style_sheet.h"
#include "layout/caret.h"
#include "layout/document_extent.h"
#include "layout/layout_bits.h"
#include "layout/layout_requests.h"
#include "qd34.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "store/position_lookup.h"
#include "store/section_entries.h"
#include "store/text_block.h"

namespace qd {
namespace {

using namespace layout_bits;


// Compares the caret a layout pass arrived at with what the instance remembers of the pass before,
// queues a notice for each difference, then stores the new caret and shows it.
// QueueCaretNotifications has to run before UpdateCaretAfterLayout: it tells whether the old
// selection was empty from the stored caret and anchor points, and the latter overwrites the caret
// point. The remembered values live in last_caret, in the style sheet's current style and in the
// instance's caret field members.
bool SelectionEmpty(const CEditorInstance* instance) {
  return instance->caret.block == instance->anchor.block && instance->caret.offset == instance->anchor.offset;
}

// The previous pass left equal caret and anchor points exactly when its selection was empty.
bool PreviousSelectionEmpty(const CEditorInstance* instance) {
  return instance->caret.x == instance->anchor.x && instance->caret.y == instance->anchor.y;
}

// Needs a caret block when the selection is empty, which the caller's check guarantees. Null means
// that no run was found.
StyleNode* StyleAtCaret(const CEditorInstance* instance) {
  if (!SelectionEmpty(instance)) {
    CharFormatAnswer answer{};
    GetSelectionCharFormat(instance, 0, &answer);
    return answer.style;
  }
  const CTextBlock* block = instance->caret.block;
  const int position = instance->caret.offset;
  uint16_t run = FindRunAtPos(block->runs.data(), position, block->run_count(), 0);
  if (run == 0) return nullptr;
  const int32_t line = instance->caret.line;
  const bool line_start = line >= 1 && line <= block->line_count &&
                          block->Line(static_cast<uint32_t>(line)).first_char == position;
  // At a line start the style comes from the character after the caret. Offsets count from 0 and
  // run starts from 1: with the caret at offset 10, a run starting at 11 replaces the run that
  // ends at 10.
  if (line_start && run < block->run_count() && block->Run(run + 1u).start == position + 1) ++run;
  return block->Run(run).style;
}

void QueueStyleNotice(CEditorInstance* instance) {
  if (instance->style_sheet == nullptr) return;
  auto* sheet = static_cast<StyleSheet*>(GlobalLock(instance->style_sheet));
  if (sheet == nullptr) return;
  StyleNode* style = StyleAtCaret(instance);
  if (style != sheet->current_style) {
    // Stored before the notice is queued, so the same style is not announced again on the next
    // pass. Both ways out release the lock on the sheet.
    sheet->current_style = style;
    GlobalUnlock(instance->style_sheet);
    QueueNotification(instance, QDN_CARETSTYLECHANGED, 0, 0);
    return;
  }
  GlobalUnlock(instance->style_sheet);
}

void FollowCaretField(HWND window, HDC dc, CEditorInstance* instance) {
  uint8_t flags = 0, extra = 0, type = 0;
  const uint16_t id = GetCaretFieldId(instance, &flags, &extra, &type);
  // The old id and type are saved first, because OnCurrentFieldChanged needs them after the
  // instance already holds the new field.
  const uint16_t old_id = instance->caret_field_id;
  const uint8_t old_type = instance->caret_field_type;
  instance->caret_field_id = id;
  instance->current_field_id = id;
  instance->caret_field_flags = flags;
  instance->caret_field_extra = extra;
  instance->caret_field_type = type;
  if (id != old_id) OnCurrentFieldChanged(window, dc, instance, old_id, old_type);
}

bool IsExportReason(int32_t reason) { return reason == 4 || reason == 9 || reason == 14 || reason == 15 || reason == 16; }

}  // namespace

void QueueCaretNotifications(CEditorInstance* instance, bool caret_before_anchor) {
  const CaretPosition caret = instance->caret;
  LastCaretState last = instance->last_caret;
  const bool empty = SelectionEmpty(instance);
  const bool was_empty = PreviousSelectionEmpty(instance);
  const bool just_emptied = empty && !was_empty;
  CTextBlock* block = caret.block;
  // Lines count from 1. With a line number out of range, the paragraph, page and style checks are
  // skipped, but movement and section are still compared.
  if (block != nullptr && caret.line >= 1 && caret.line <= block->line_count) {
    const LineEntry& line = block->Line(static_cast<uint32_t>(caret.line));
    if (line.paragraph != last.paragraph || block != last.block || just_emptied) {
      uint16_t paragraph = line.paragraph;
      // A selection running forward up to the very start of paragraph 5 holds none of its text, so
      // paragraph 4 is stored.
      if (!empty && !caret_before_anchor && IsParagraphStart(block, caret.offset) && paragraph > 1) --paragraph;
      last.paragraph = paragraph;
      QueueNotification(instance, QDN_CARETPARAGRAPHCHANGED, 0, 0);
    }
    if (line.page != last.page) {
      last.page = line.page;
      QueueNotification(instance, QDN_CARETPAGECHANGED, 0, 0);
    }
    instance->last_caret = last;
    QueueStyleNotice(instance);
    // Read again, so that the final store does not overwrite with an older copy what last_caret
    // holds after the style notice.
    last = instance->last_caret;
  }
  if (caret.offset != last.offset || block != last.block || just_emptied) {
    QueueNotification(instance, QDN_CARETMOVED, 0, 0);
  }
  if (block != nullptr) {
    const int section = GetSectionNumberAtPos(instance, block, caret.offset);
    if (section != last.section) {
      last.section = static_cast<uint16_t>(section);
      QueueNotification(instance, QDN_CARETSECTIONCHANGED, 0, 0);
    }
  }
  instance->last_caret = last;
  if ((instance->layout_request_bits & kRequestFromLineAbove) != 0) {
    QueueNotification(instance, QDN_CHARFORMATCHANGED, 0, 0);
  }
  if ((instance->layout_request_bits & kRequestFromPreviousParagraph) != 0) {
    QueueNotification(instance, QDN_PARAFORMATCHANGED, 0, 0);
  }
  // Only a change between empty and not empty counts: growing a selection from three characters to
  // five queues nothing.
  if (empty != was_empty) QueueNotification(instance, QDN_CANCOPYCHANGED, 0, 0);
}

void UpdateCaretAfterLayout(HWND window, HDC dc, int32_t reason, CEditorInstance* instance, POINT point,
                            const int32_t metrics[2]) {
  if (IsExportReason(reason)) return;
  // These passes keep the stored point and metrics and leave a scroll request waiting, yet may
  // still place the system caret.
  const bool paint_only = reason == 2 || reason == 5 || reason == 10;
  if (!paint_only) {
    CaretPosition caret = instance->caret;
    caret.x = point.x;
    caret.y = point.y;
    // Stored before the scroll below, since ScrollCaretIntoView takes the caret from the instance
    // and is passed no point.
    instance->caret = caret;
    instance->caret_top_offset = metrics[0];
    instance->caret_height = metrics[1];
    FollowCaretField(window, dc, instance);
    if ((instance->layout_request_bits & kRequestScrollCaretIntoView) != 0) {
      (void)ScrollCaretIntoView(window, instance, dc, 0, 0);
      // Cleared whatever the call answered, so a request refused for lack of focus is not repeated
      // by a later pass.
      instance->layout_request_bits &= ~kRequestScrollCaretIntoView;
    }
  }
  const bool display = (instance->style_options & kStyleNoDisplay) == 0;
  if (IsFocusedWindow(window, instance) && display &&
      (IsSelectionEditable(instance) != 0 || CanEditCurrentFormField(instance))) {
    (void)PlaceSystemCaret(window, dc, instance);
  }
}

}  // namespace qd
