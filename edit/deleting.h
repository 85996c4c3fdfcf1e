// Deleting: the selection (DeleteSelectedText, and before an insertion
// DeleteSelectionForInsert) and the character after the caret (DeleteCharAtCaret, the Delete
// key through ClearSelectionOrChar).
//
// Results are (error << 16) | status, status 0 nothing done (refused or nothing selected),
// 1 nothing to delete, 2 deleted. What stays true after a deletion: the selection is empty
// at the start of what was deleted, a selection over several blocks leaves one block (the
// blocks in between are freed, the two ends merged), and the layout is brought up to date.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

namespace delete_flags {
constexpr uint32_t kCellPiecesAsText = 0x20;
constexpr uint32_t kDespiteKeepSelection = 0x2000;
constexpr uint32_t kAskFieldDeletion = 0x8000;
constexpr uint32_t kMayBeTracked = 0x8000000;
constexpr uint32_t kRebuildFormulaLinks = 0x40000000;
constexpr uint32_t kClearMessage = 0x40000010;
// The caller puts the range back at once (an undo restoring a snapshot): a form field the
// deletion empties keeps no placeholder, as its own copy comes back.
constexpr uint32_t kPutBackAtOnce = 0x80000000;
}  // namespace delete_flags

// The answers of CanDeleteForward.
enum ForwardDeletion : int {
  kForwardRefused = 0,
  kForwardChar = 1,
  kForwardBeforePageStart = 2,  // the next line starts a page
  kForwardCellEnd = 3,          // the end mark of a cell alone on its line
};

// 0 for an empty selection, else (error << 16) | 2.
uint32_t DeleteSelectedText(HWND window, HDC dc, CEditorInstance* instance, uint32_t flags);
// The same without the layout pass after it, for a caller that puts text back at once and
// lays out both changes in one pass (the blocks behind keep their places meanwhile).
uint32_t DeleteSelectedTextUnformatted(CEditorInstance* instance, uint32_t flags);
// 0 refused, 1 empty selection (or the selection kept and collapsed), 2 deleted.
uint32_t DeleteSelectionForInsert(HWND window, CEditorInstance* instance, uint32_t flags);
// The same checks and deletion without its pass, for a caller whose pass after the insertion
// lays out both changes; the pending length keeps what the deletion took (negative).
uint32_t DeleteSelectionForInsertUnformatted(CEditorInstance* instance, uint32_t flags);
// 0 nothing deleted, 2 deleted, 3 a tracked cell-end deletion the host declined.
uint32_t DeleteCharAtCaret(HWND window, CEditorInstance* instance, uint32_t flags);
int CanDeleteForward(CEditorInstance* instance);
// Delete with no selection, else the selection, with the layout and notices after it.
uint32_t ClearSelectionOrChar(HWND window, CEditorInstance* instance, uint32_t flags);

}  // namespace qd
