/*
 * Carries out one find or replace action described by the flags of a record. The working search
 * text is prepared first, since the searches compare against it, and then a single action runs.
 * Find next and replace act on the given window and report the edge of the text once nothing more
 * is found, while replace all moves to the top control window. Replacements run between the begin
 * and end of an undo record.
 */
#include "edit/find_event.h"

#include <cstring>

#include "core/instance_access.h"
#include "core/message_box.h"
#include "core/notifications.h"
#include "edit/find_areas.h"
#include "edit/find_replace.h"
#include "edit/find_search.h"
#include "edit/selection_ends.h"
#include "fields/footnote_area.h"
#include "qd34.h"
#include "undo/undo_record.h"

namespace qd {
namespace {

constexpr uint16_t kStringTextStart = 103;
constexpr uint16_t kStringTextEnd = 104;
constexpr uint16_t kStringReplaced = 105;
constexpr uint16_t kStringNotFound = 106;
constexpr uint16_t kCaptionFindReplace = 68;
constexpr int kJoinedTextLimit = 1000;  // characters of both texts with their terminators

bool Down(const FindDialogRecord* record) { return (record->fr.flags & FR_DOWN) != 0; }

void Tell(HWND window, const CEditorInstance* instance, const FindDialogRecord* record, uint16_t id,
          uint32_t number) {
  if (record->options & kFindNoMessages) return;
  ShowMessageById(window, id, instance, number, kCaptionFindReplace, record->dialog);
}

void TellEdge(HWND window, const CEditorInstance* instance, const FindDialogRecord* record) {
  Tell(window, instance, record, Down(record) ? kStringTextEnd : kStringTextStart, 0);
}

void FindNext(HWND window, CEditorInstance* instance, FindDialogRecord* record) {
  const int found = Down(record) ? SearchForward(window, instance, record) : SearchBackward(window, instance, record);
  if (found) return;
  // Each search runs only when those before it found nothing, so the first match ends the chain
  // and the edge message needs all of them to fail.
  if (SearchFootnotes(window, record) || SearchTextFrames(window, record, nullptr) ||
      SearchHeadersFooters(window, record)) {
    return;
  }
  TellEdge(window, instance, record);
}

void ReplaceOne(HWND window, CEditorInstance* instance, FindDialogRecord* record) {
  const auto text = reinterpret_cast<LPARAM>(record->replace_with);
  // With an empty selection nothing is replaced: no undo record is begun, the call below only
  // searches on, and the 0 kept here skips the matching end.
  const uintptr_t recording =
      IsSelectionEmpty(instance) ? 0 : BeginUndoRecord(window, QDM_REPLACESEL, 0, text, instance);
  LRESULT replaced = 0;
  const int found = Down(record) ? ReplaceAndFindNext(window, record, &replaced)
                                 : ReplaceAndFindPrevious(window, record, &replaced);
  if (found) {
    QueueNotification(instance, QDN_CONTENTCHANGED, 0, 1);
  } else {
    TellEdge(window, instance, record);
  }
  if (recording != 0) EndUndoRecord(window, QDM_REPLACESEL, 0, text, instance, replaced, recording);
}

// The working search text and the replacement behind its terminator, as QDM_FINDTEXT takes
// them.
void JoinTexts(const FindDialogRecord* record, WCHAR* joined) {
  int n = 0;
  // The limits leave room for both terminators: a search text of 998 or more characters stops at n
  // = 998, its terminator takes index 998, the second loop copies nothing and the last terminator
  // lands on index 999.
  for (int i = 0; record->search_text[i] != 0 && n < kJoinedTextLimit - 2; ++i) joined[n++] = record->search_text[i];
  joined[n++] = 0;
  for (int i = 0; record->replace_with[i] != 0 && n < kJoinedTextLimit - 1; ++i) joined[n++] = record->replace_with[i];
  joined[n] = 0;
}

void ReplaceEverywhere(HWND window, CEditorInstance* instance, FindDialogRecord* record) {
  // ReplaceAll returns 0 for a window that is not its own top control, so the work, messages and
  // undo record all use the top window and its instance.
  HWND top = GetFindTopWindow(window, instance);
  LockedInstance locked(top);
  if (!locked) return;
  CEditorInstance* t = locked.get();
  (void)CloseFootnoteEditor(GetFootnoteList(t), top, nullptr, t);
  WCHAR joined[kJoinedTextLimit];
  JoinTexts(record, joined);
  const auto text = reinterpret_cast<LPARAM>(joined);
  const uintptr_t recording = BeginUndoRecord(top, QDM_FINDTEXT, record->fr.flags, text, t);
  const uint32_t count = ReplaceAll(top, t, record);
  if (count > 0) {
    Tell(top, t, record, kStringReplaced, count);
    QueueNotification(t, QDN_CONTENTCHANGED, 0, 1);
  } else {
    Tell(top, t, record, kStringNotFound, 0);
  }
  if (recording != 0) EndUndoRecord(top, QDM_FINDTEXT, record->fr.flags, text, t, count, recording);
}

}  // namespace

void ProcessFindEvent(HWND window, CEditorInstance* instance, FindDialogRecord* record) {
  PrepareSearchText(record);
  const uint32_t flags = record->fr.flags;
  // When several of these flags are set, find next wins over replace, and replace over replace
  // all; with none set no search runs.
  if (flags & FR_FINDNEXT) {
    FindNext(window, instance, record);
  } else if (flags & FR_REPLACE) {
    ReplaceOne(window, instance, record);
  } else if (flags & FR_REPLACEALL) {
    ReplaceEverywhere(window, instance, record);
  }
}

}  // namespace qd
