// Placeholder until the caret lands.
#include "layout/caret.h"

namespace qd {

bool CreateDirectionalCaret(HWND /*window*/, CEditorInstance* /*instance*/, int /*height*/) { return false; }
int PlaceSystemCaret(HWND /*window*/, HDC /*dc*/, CEditorInstance* /*instance*/) { return 0; }
void ShowOwnCaret(HWND /*window*/, CEditorInstance* /*instance*/) {}
void HideOwnCaret(HWND /*window*/, CEditorInstance* /*instance*/) {}
void DestroyOwnCaret(CEditorInstance* /*instance*/) {}
int LocateCaretInLine(CEditorInstance* /*instance*/, CTextBlock* /*block*/, LineFormatRecord* /*record*/,
                      TextBlockAccess* /*access*/, POINT* /*point*/, int32_t* /*metrics*/, HDC /*dc*/,
                      HWND /*window*/) {
  return kCaretNotInLine;
}
int32_t HighlightLineRange(HDC /*dc*/, LineFormatRecord* /*record*/, TextBlockAccess* /*access*/,
                           CEditorInstance* /*instance*/, CTextBlock* /*block*/, bool /*paint*/, LayoutPass* /*pass*/,
                           uint32_t /*target*/) {
  return 0;
}
void DrawEditMark(HWND /*window*/, HDC /*dc*/, CEditorInstance* /*instance*/, int32_t /*x*/, int32_t /*y*/,
                  int32_t /*extent*/, int /*kind*/, uint32_t /*target*/) {}

}  // namespace qd
