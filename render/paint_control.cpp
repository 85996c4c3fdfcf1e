#include "render/paint_control.h"

#include "qdwin/user.h"

namespace qd {

LRESULT PaintControl(HWND window, CEditorInstance* /*instance*/, HDC dc, const RECT* /*rect*/) {
  if (dc) return 0;
  PAINTSTRUCT paint = {};
  if (BeginPaint(window, &paint)) EndPaint(window, &paint);
  return 0;
}

void PaintBorder(HWND /*window*/, CEditorInstance* /*instance*/, HDC /*dc*/) {}

void DeleteSharedDrawingObject() {}

}  // namespace qd
