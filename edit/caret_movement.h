// MoveCaretByCommand: one caret command code, shared by the keys and the mouse.
//
// Plain commands move the caret and collapse the selection (the anchor follows); their
// Shift forms move only the caret through ExtendSelectionTo. Vertical movement and mouse
// placement leave the offset to the next layout pass, which resolves it on the target line
// from CaretGoalX (layout request 0x4000 makes the anchor follow, 0x2000 keeps it). The
// caret never enters a line's edge characters. Every other code does nothing.
//
// The movers answer 1 (nothing moved), 2 (moved) or 4 (refused: a beep unless the no-beep
// behaviour bit is set).
#pragma once

#include "edit/caret_goal.h"
#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;

enum CaretCommand : int {
  kCaretCharRight = 1,
  kCaretCharLeft = 2,
  kCaretLineDown = 3,
  kCaretLineUp = 4,
  kCaretLineStart = 5,
  kCaretLineEnd = 6,
  kCaretDocumentEnd = 7,
  kCaretDocumentStart = 8,
  kCaretWordRight = 9,
  kCaretWordLeft = 10,
  kCaretPlaceAtPoint = 11,
  kCaretExtendCharRight = 15,
  kCaretExtendCharLeft = 16,
  kCaretExtendLineDown = 17,
  kCaretExtendLineUp = 18,
  kCaretExtendLineStart = 19,
  kCaretExtendLineEnd = 20,
  kCaretExtendDocumentEnd = 21,
  kCaretExtendDocumentStart = 22,
  kCaretExtendWordRight = 23,
  kCaretExtendWordLeft = 24,
  kCaretDragToPoint = 27,
  kCaretShiftClickAtPoint = 28,
  kCaretSelectWord = 29,
  kCaretSelectParagraphAtPoint = 30,
  kCaretPageUp = 45,
  kCaretExtendPageUp = 46,
  kCaretPageDown = 47,
  kCaretExtendPageDown = 48,
};

// The selection band: a click this many twips or more beside the text selects a line.
constexpr int32_t kSelectionBandTwips = 60;

// point: x in the DC's twips mapping, y in twips without the scroll offset; needed by the
// codes 11 to 48. 1 when the caret or the selection changed, 0 otherwise.
int MoveCaretByCommand(HWND window, CEditorInstance* instance, HDC dc, const POINT* point, int command);

}  // namespace qd
