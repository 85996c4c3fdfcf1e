// The system caret of an editor window, the caret's place in a laid-out line, the selection
// highlight of a line, and the small marks layout and editing leave on the screen.
//
// Hosts that draw the caret themselves (host modes 2, 3 and 4) get no system caret.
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

// LocateCaretInLine results.
constexpr int kCaretNotInLine = 0;
constexpr int kCaretLocated = 1;
constexpr int kCaretOutsideShown = 2;
constexpr int kCaretFailed = 3;

bool CreateDirectionalCaret(HWND window, CEditorInstance* instance, int height);
int PlaceSystemCaret(HWND window, HDC dc, CEditorInstance* instance);
void ShowOwnCaret(HWND window, CEditorInstance* instance);
void HideOwnCaret(HWND window, CEditorInstance* instance);
void DestroyOwnCaret(CEditorInstance* instance);
// point: caret x and y (document twips); metrics: caret top offset and caret height.
int LocateCaretInLine(CEditorInstance* instance, CTextBlock* block, LineFormatRecord* record, TextBlockAccess* access,
                      POINT* point, int32_t* metrics, HDC dc, HWND window);
// Refreshes the selection ends that lie in the line and, with the paint flag, paints the
// line's share of the selection. Returns the line's top.
int32_t HighlightLineRange(HDC dc, LineFormatRecord* record, TextBlockAccess* access, CEditorInstance* instance,
                           CTextBlock* block, bool paint, LayoutPass* pass, uint32_t target);
void DrawEditMark(HWND window, HDC dc, CEditorInstance* instance, int32_t x, int32_t y, int32_t extent, int kind,
                  uint32_t target);

}  // namespace qd
