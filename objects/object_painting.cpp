// Least form of object painting from the line loop: no object is drawn yet.
#include "objects/object_painting.h"

namespace qd {

void PaintObjectsInRect(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/, const RECT& /*rect*/,
                        bool /*behind*/) {}
void PaintLineObjects(HDC /*dc*/, const LineFormatRecord& /*record*/, CEditorInstance* /*instance*/,
                      CTextBlock* /*block*/, TextBlockAccess* /*access*/, LayoutPass* /*pass*/, uint32_t /*target*/) {}

}  // namespace qd
