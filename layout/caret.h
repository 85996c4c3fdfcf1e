// The system caret of an editor window, the caret's place in a laid-out line, the selection
// highlight of a line, and the small marks layout and editing leave on the screen.
//
// Hosts that draw the caret themselves (host modes 2, 3 and 4) get no system caret. The
// caret functions live in caret.cpp, HighlightLineRange in line_highlight.cpp and
// DrawEditMark in edit_marks.cpp.
#pragma once

#include <cstdint>

#include "qdwin/types.h"

namespace qd {

struct CEditorInstance;
struct CTextBlock;
struct LineFormatRecord;
struct TextBlockAccess;
struct LayoutPass;

// DrawEditMark kinds.
enum EditMark : int {
  kMarkHiddenAtStart = 1,
  kMarkHiddenAtEnd = 2,
  kMarkOverflow = 3,
  kMarkBreakLine = 5,
  kMarkDropLine = 7,
  kMarkSectionBreak = 9,
  kMarkAnchorLeft = 10,
  kMarkAnchorRight = 11,
};

// Behaviour option bit: set while ShowOwnCaret keeps the caret hidden.
constexpr uint32_t kBehaviourCaretHidden = 0x4000;
// Style option bit: the text at the caret is right to left; the caret carries a flag.
constexpr uint32_t kStyleRightToLeftCaret = 0x100;

// LocateCaretInLine results.
constexpr int kCaretNotInLine = 0;
constexpr int kCaretLocated = 1;
constexpr int kCaretOutsideShown = 2;
constexpr int kCaretFailed = 3;

// Creates the flag caret of right-to-left text (the bitmap kept in the instance); false when
// it fell back to a solid caret of the system width.
bool CreateDirectionalCaret(HWND window, CEditorInstance* instance, int height);
// Deletes the instance's flag bitmap; the window's teardown calls it.
void FreeDirectionalCaretBitmap(CEditorInstance* instance);
// Puts the system caret at the instance's caret (twips to pixels, inside the caret line's
// box), shows it where it may be shown and moves the input method windows; the answer of
// PlaceImeWindows.
int PlaceSystemCaret(HWND window, HDC dc, CEditorInstance* instance);
void ShowOwnCaret(HWND window, CEditorInstance* instance);
void HideOwnCaret(HWND window, CEditorInstance* instance);
void DestroyOwnCaret(CEditorInstance* instance);
// Whether a block offset belongs to the line: from its start up to the next line's start,
// the block's end included in the line that reaches it.
bool LineHoldsOffset(const LineFormatRecord& record, const TextBlockAccess& access, int offset);
// point: caret x and y (document twips); metrics: caret top offset and caret height. dc is
// the window's DC (for the visible area); the font metrics come from the formatting IC.
int LocateCaretInLine(CEditorInstance* instance, CTextBlock* block, LineFormatRecord* record, TextBlockAccess* access,
                      POINT* point, int32_t* metrics, HDC dc, HWND window);
// Refreshes the selection ends that lie in the line and, with the paint flag, paints the
// line's share of the selection. Returns the line's top.
int32_t HighlightLineRange(HDC dc, LineFormatRecord* record, TextBlockAccess* access, CEditorInstance* instance,
                           CTextBlock* block, bool paint, LayoutPass* pass, uint32_t target);
void DrawEditMark(HWND window, HDC dc, CEditorInstance* instance, int32_t x, int32_t y, int32_t extent, int kind,
                  uint32_t target);

}  // namespace qd
