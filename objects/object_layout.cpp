// Least form of the object placement that layout calls: no object takes part yet.
#include "objects/object_layout.h"

namespace qd {

int32_t MoveParagraphObjects(CTextBlock* /*block*/, int /*first*/, int /*last*/, int32_t /*left*/, int32_t /*top*/) {
  return 0;
}
void PlaceInlineObjectWindowsOfLine(CTextBlock* /*block*/, int32_t /*line*/) {}
void PlaceInlineObjectWindows(HWND /*window*/, HDC /*dc*/, LineFormatRecord* /*record*/,
                              CEditorInstance* /*instance*/, CTextBlock* /*block*/, TextBlockAccess* /*access*/) {}
int32_t GetMaxObjectBottom(const CTextBlock* /*block*/, int /*first*/, int /*last*/) { return 0; }
int IsYInsidePositionedObject(HWND /*window*/, const CEditorInstance* /*instance*/, int32_t /*y*/) { return 0; }

}  // namespace qd
