#include "edit/find_replace.h"

#include <algorithm>

#include "core/instance_access.h"
#include "core/notifications.h"
#include "edit/deleting.h"
#include "edit/edit_bits.h"
#include "edit/edit_positions.h"
#include "edit/find_areas.h"
#include "edit/find_search.h"
#include "edit/find_target.h"
#include "edit/plain_text_insert.h"
#include "edit/selection_ends.h"
#include "edit/selection_positions.h"
#include "fields/field_services.h"
#include "layout/layout_bits.h"
#include "layout/layout_requests.h"
#include "layout/reformat_driver.h"
#include "layout/update_area.h"
#include "qdwin/user.h"
#include "store/position_lookup.h"
#include "store/text_block.h"
#include "undo/replace_all_undo.h"

namespace qd {
namespace {

constexpr uint32_t kDeleteForReplace = 0x8008000;  // may be tracked; ask before deleting fields
constexpr uint32_t kInsertForReplace = 0x8000000;  // a user edit, tracked when tracking is on
constexpr uint32_t kStyleReplaceAllQuiet = kStyleNotificationsOff | kStyleNoDisplay;
constexpr uint32_t kStyleInsertEpilogue = 0x40;
constexpr uint32_t kBehaviourNoWaitCursor = 0x2;

bool IsPlainChar(WCHAR c) { return c >= 0x20 || c == 9; }

// A replacement of replace all is laid out in one pass, the match going without a pass of its
// own, where the match and the replacement are plain characters of one paragraph of plain
// text: the pass after the insertion then starts and ends where the deletion's would have.
// A window that sizes itself keeps both passes: its pass may grow it by the pending insertion,
// which one pass counts net of the match. (Replace all lays out without painting, so no pass
// of it trims an insertion whose caret falls outside the window.)
bool LaysOutInOnePass(const CEditorInstance* instance, const WCHAR* text) {
  if (instance->track_changes != 0 || instance->field_count > 0) return false;
  if ((instance->style_options & layout_bits::kStyleAutoSize) != 0) return false;
  const CTextBlock* block = instance->caret.block;
  if (block == nullptr || block != instance->anchor.block || block->cell_count() > 0) return false;
  const int from = std::min<int>(instance->caret.offset, instance->anchor.offset);
  const int to = std::max<int>(instance->caret.offset, instance->anchor.offset);
  const WCHAR* chars = block->chars();
  if (chars == nullptr || to > block->length) return false;
  for (int at = from; at < to; ++at) {
    if (!IsPlainChar(chars[at])) return false;
  }
  for (const WCHAR* c = text; c != nullptr && *c != 0; ++c) {
    if (!IsPlainChar(*c)) return false;
  }
  return true;
}

// Whether the match may go back up onto the line above once replaced: it lies in the first
// word of a line that does not begin its paragraph (read in the line table before the edit,
// which still holds for everything before the match).
bool MayRiseToLineAbove(const CEditorInstance* instance) {
  const CTextBlock* block = instance->caret.block;
  const int from = std::min<int>(instance->caret.offset, instance->anchor.offset);
  const int32_t line = FindLineAtPosInBlock(block, from);
  if (line < 1 || line > block->line_count) return true;
  const int first = block->Line(static_cast<uint32_t>(line)).first_char;
  if (IsParagraphStart(block, first)) return false;
  const WCHAR* chars = block->chars();
  for (int at = first; at < from; ++at) {
    const WCHAR c = chars[at];
    if (c == 9 || c == 32) return false;
  }
  return true;
}

LRESULT ReplaceSelection(HWND window, CEditorInstance* instance, const WCHAR* text, bool replace_all) {
  if (IsSelectionEmpty(instance)) return 1;
  // Refused before anything goes: a replacement that cannot be inserted must not delete
  // the match.
  SelectionPositions selection{};
  GetSelectionPositions(instance, &selection);
  const int32_t selected = selection.caret > selection.anchor ? selection.caret - selection.anchor
                                                               : selection.anchor - selection.caret;
  const int32_t added = text != nullptr ? CountInsertableChars(text) : 0;
  const bool too_long =
      instance->max_length != 0 && instance->document_length - selected + added > instance->max_length;
  if (!IsSelectionEditable(instance) || too_long) {
    BeepForRefusal(instance);
    return 0;
  }
  const bool one_pass = replace_all && instance->pending_insertion_length == 0 && LaysOutInOnePass(instance, text);
  const bool rises = one_pass && MayRiseToLineAbove(instance);
  PendingPiece piece;
  if (replace_all) BeginReplacedPiece(instance, &piece);
  const uint32_t deleted = one_pass ? DeleteSelectionForInsertUnformatted(instance, kDeleteForReplace)
                                    : DeleteSelectionForInsert(window, instance, kDeleteForReplace);
  ErrorCode error = ErrorOf(deleted);
  if (StatusOf(deleted) == 0) {
    EndReplacedPiece(instance, piece, false);
    ReportError(window, error);
    return 0;
  }
  uint32_t status = StatusOf(deleted);
  if (error == kOk && text != nullptr && text[0] != 0) {
    int32_t count = 0;
    const uint32_t inserted = InsertPlainText(window, instance, text, kPlainTextWide, 0, kInsertForReplace, &count);
    error = ErrorOf(inserted);
    if (StatusOf(inserted) == kStatusChanged) status = kStatusChanged;
  }
  EndReplacedPiece(instance, piece, status == kStatusChanged);
  if (status == kStatusChanged && one_pass) {
    // Only the match's line on, and the one above where the match may go up onto it, are
    // laid out again: the pass starts at the match, not at the caret (behind a shorter
    // replacement the caret may stand lines further on in the old table), and the old lines
    // behind take over as soon as one begins where it did.
    instance->layout_request_bits &= ~kRequestFromPreviousParagraph;
    instance->layout_request_bits |= kRequestScrollCaretIntoView;
    if (rises) instance->layout_request_bits |= kRequestFromLineAbove;
    if (!(instance->style_options & kStyleInsertEpilogue)) instance->layout_request_bits |= kRequestSettleCaret;
    const int32_t start = std::min(selection.caret, selection.anchor);
    const int32_t changed[2] = {start, start + (added > 0 ? added : 0)};
    (void)ReformatAndDisplay(window, nullptr, changed, instance, kReformatRange);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  } else if (status == kStatusChanged) {
    instance->layout_request_bits |= kRequestScrollCaretIntoView | kRequestFromPreviousParagraph;
    if (!(instance->style_options & kStyleInsertEpilogue)) instance->layout_request_bits |= kRequestSettleCaret;
    (void)ReformatAndDisplay(window, nullptr, nullptr, instance, kReformatChanged);
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  }
  ReportError(window, error);
  return status;
}

LRESULT ReplaceInWindow(HWND window, const FindDialogRecord* record) {
  LockedInstance instance(window);
  if (!instance || IsSelectionEmpty(instance.get())) return 0;
  const bool replace_all = (record->options & kFindReplaceAllRunning) != 0;
  return ReplaceSelection(window, instance.get(), record->replace_with, replace_all);
}

int SearchOnForward(HWND window, FindDialogRecord* record) {
  {
    LockedInstance instance(window);
    if (instance && SearchForward(window, instance.get(), record)) return 1;
  }
  return SearchFootnotes(window, record) || SearchFootnoteText(window, record) ||
         SearchTextFrames(window, record, nullptr) || SearchHeadersFooters(window, record);
}

int SearchOnBackward(HWND window, FindDialogRecord* record) {
  {
    LockedInstance instance(window);
    if (instance && SearchBackward(window, instance.get(), record)) return 1;
  }
  return SearchFootnotes(window, record) || SearchTextFrames(window, record, nullptr) ||
         SearchHeadersFooters(window, record);
}

}  // namespace

LRESULT ReplaceSelectionForFind(HWND window, CEditorInstance* instance, const WCHAR* text) {
  return ReplaceSelection(window, instance, text, false);
}

int ReplaceAndFindNext(HWND window, FindDialogRecord* record, LRESULT* replaced) {
  *replaced = ReplaceInWindow(window, record);
  return SearchOnForward(window, record);
}

int ReplaceAndFindPrevious(HWND window, FindDialogRecord* record, LRESULT* replaced) {
  *replaced = ReplaceInWindow(window, record);
  return SearchOnBackward(window, record);
}

uint32_t ReplaceAll(HWND window, CEditorInstance* instance, FindDialogRecord* record) {
  if (!IsOwnTopControl(window, instance)) return 0;
  const uint32_t style = instance->style_options;
  instance->style_options |= kStyleReplaceAllQuiet;
  (void)SetFindTargetWindow(window, instance, record);
  const uint16_t options = record->options;
  // A replace all selects each match it replaces, whatever the record says.
  record->options = static_cast<uint16_t>((options | kFindReplaceAllRunning) & ~(kFindNoSelect | kFindFootnoteTextDone));
  record->start_position = -1;
  (void)SetSelectionRange(window, instance, 0, 0);
  uint32_t count = 0;
  const bool found = SearchForward(window, instance, record) || SearchFootnoteText(window, record) ||
                     SearchTextFrames(window, record, nullptr) || SearchHeadersFooters(window, record);
  if (found) {
    const bool wait_cursor = (instance->behaviour_options & kBehaviourNoWaitCursor) == 0;
    HCURSOR previous = wait_cursor ? SetCursor(LoadCursorW(nullptr, IDC_WAIT)) : nullptr;
    LRESULT replaced = 0;
    bool more = true;
    while (more) {
      more = ReplaceAndFindNext(record->fr.owner, record, &replaced) != 0;
      if (replaced == kStatusChanged) ++count;
    }
    if (wait_cursor) (void)SetCursor(previous);
    if (count > 0) SetCaretAtPosition(window, instance, nullptr, 0);
  }
  record->options = static_cast<uint16_t>(options & ~(kFindReplaceAllRunning | kFindFootnoteTextDone));
  instance->style_options = (instance->style_options & ~kStyleReplaceAllQuiet) | (style & kStyleReplaceAllQuiet);
  // Queued once the notification bits are back: queued while they were off it would be lost.
  if (count > 0) QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  (void)RedrawControl(window, nullptr, instance);
  return count;
}

}  // namespace qd
