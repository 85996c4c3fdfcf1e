#include "render/line_bitmap.h"

#include <array>

#include "qdwin/gdi.h"

namespace qd {
namespace {

struct KeptBitmap {
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  bool monochrome = false;
  bool lent = false;  // given out and not yet handed back
  uint64_t used = 0;  // when it was last handed back
};

// Line heights in pixels differ by one from line to line where twips round either way, and
// headings are taller: a few sizes cover a page.
constexpr size_t kKept = 4;

struct KeptBitmaps {
  std::array<KeptBitmap, kKept> slots;
  uint64_t clock = 0;
  int scopes = 0;  // LineBitmapScopes alive
};

KeptBitmaps& Kept() {
  static KeptBitmaps kept;
  return kept;
}

// What CreateCompatibleBitmap makes of the DC: monochrome for a memory DC of one bit.
bool MakesMonochrome(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) == 1; }

}  // namespace

HBITMAP TakeLineBitmap(HDC dc, int width, int height, bool covered) {
  if (covered) {
    const bool monochrome = MakesMonochrome(dc);
    for (KeptBitmap& slot : Kept().slots) {
      if (slot.bitmap && !slot.lent && slot.width == width && slot.height == height && slot.monochrome == monochrome) {
        slot.lent = true;
        return slot.bitmap;
      }
    }
  }
  return CreateCompatibleBitmap(dc, width, height);
}

void GiveBackLineBitmap(HBITMAP bitmap) {
  if (!bitmap) return;
  KeptBitmaps& kept = Kept();
  ++kept.clock;
  for (KeptBitmap& slot : kept.slots) {
    if (slot.bitmap == bitmap) {
      slot.lent = false;
      slot.used = kept.clock;
      return;
    }
  }
  if (kept.scopes == 0) {
    DeleteObject(bitmap);
    return;
  }
  // A new bitmap takes the place of the one unused longest; none is free while all are lent.
  KeptBitmap* oldest = nullptr;
  for (KeptBitmap& slot : kept.slots) {
    if (slot.lent) continue;
    if (!slot.bitmap) {
      oldest = &slot;
      break;
    }
    if (!oldest || slot.used < oldest->used) oldest = &slot;
  }
  BITMAP info{};
  if (!oldest || GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) {
    DeleteObject(bitmap);
    return;
  }
  if (oldest->bitmap) DeleteObject(oldest->bitmap);
  *oldest = KeptBitmap{bitmap, static_cast<int>(info.bmWidth), static_cast<int>(info.bmHeight), info.bmBitsPixel == 1,
                       false, kept.clock};
}

void DeleteLineBitmap() {
  // One still lent out (a paint inside a line's paint) is kept for its painter to hand back.
  for (KeptBitmap& slot : Kept().slots) {
    if (slot.lent) continue;
    if (slot.bitmap) DeleteObject(slot.bitmap);
    slot = KeptBitmap{};
  }
}

LineBitmapScope::LineBitmapScope() { ++Kept().scopes; }

LineBitmapScope::~LineBitmapScope() {
  if (--Kept().scopes == 0) DeleteLineBitmap();
}

}  // namespace qd
