#include "render/line_bitmap.h"

#include "qdwin/gdi.h"

namespace qd {
namespace {

struct KeptBitmap {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  bool monochrome = false;
  bool lent = false;  // given out and not yet handed back
};

KeptBitmap& Kept() {
  static KeptBitmap kept;
  return kept;
}

// What CreateCompatibleBitmap makes of the DC: monochrome for a memory DC of one bit.
bool MakesMonochrome(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) == 1; }

}  // namespace

HBITMAP TakeLineBitmap(HDC dc, int width, int height, bool covered) {
  KeptBitmap& kept = Kept();
  if (covered && kept.bitmap && !kept.lent && kept.width == width && kept.height == height &&
      kept.monochrome == MakesMonochrome(dc)) {
    kept.lent = true;
    return kept.bitmap;
  }
  return CreateCompatibleBitmap(dc, width, height);
}

void GiveBackLineBitmap(HBITMAP bitmap) {
  if (!bitmap) return;
  KeptBitmap& kept = Kept();
  if (bitmap == kept.bitmap) {
    kept.lent = false;
    return;
  }
  // The newest size is the likeliest next; a kept bitmap still lent out stays kept.
  if (kept.lent) {
    DeleteObject(bitmap);
    return;
  }
  BITMAP info{};
  if (GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) {
    DeleteObject(bitmap);
    return;
  }
  if (kept.bitmap) DeleteObject(kept.bitmap);
  kept.bitmap = bitmap;
  kept.width = info.bmWidth;
  kept.height = info.bmHeight;
  kept.monochrome = info.bmBitsPixel == 1;
}

void DeleteLineBitmap() {
  KeptBitmap& kept = Kept();
  if (kept.bitmap) DeleteObject(kept.bitmap);
  kept = KeptBitmap{};
}

}  // namespace qd
