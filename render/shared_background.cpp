/*
 * Keeps one bitmap and its recorded size for the whole process; a replacement deletes the old
 * bitmap first, so a failed creation leaves none.
 */
#include "render/shared_background.h"

#include "qdwin/gdi.h"

namespace qd {

SharedBackground& GetSharedBackground() {
  static SharedBackground shared;
  return shared;
}

bool ReplaceSharedBackground(HDC dc, int width, int height) {
  DeleteSharedBackground();
  SharedBackground& shared = GetSharedBackground();
  shared.bitmap = CreateCompatibleBitmap(dc, width, height);
  if (!shared.bitmap) return false;
  shared.width = width;
  shared.height = height;
  return true;
}

// Leaves served_window as it is; a repeated call finds a null bitmap.
void DeleteSharedBackground() {
  SharedBackground& shared = GetSharedBackground();
  if (shared.bitmap) DeleteObject(shared.bitmap);
  shared.bitmap = nullptr;
  shared.width = shared.height = 0;
}

}  // namespace qd
