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
  // The last line painted outside a paint (the line a keystroke changed), kept for the next
  // keystroke's line until the last editor window goes: typing paints one line at a time.
  KeptBitmap typed;
  uint64_t clock = 0;
  int scopes = 0;  // LineBitmapScopes alive
};

KeptBitmaps& Kept() {
  static KeptBitmaps kept;
  return kept;
}

bool Fits(const KeptBitmap& slot, int width, int height, bool monochrome) {
  return slot.bitmap && !slot.lent && slot.width == width && slot.height == height && slot.monochrome == monochrome;
}

// Deletes the kept bitmaps that are not lent; `typed` too when asked.
void DeleteKept(bool typed) {
  KeptBitmaps& kept = Kept();
  for (KeptBitmap& slot : kept.slots) {
    if (slot.lent) continue;
    if (slot.bitmap) DeleteObject(slot.bitmap);
    slot = KeptBitmap{};
  }
  if (typed && !kept.typed.lent) {
    if (kept.typed.bitmap) DeleteObject(kept.typed.bitmap);
    kept.typed = KeptBitmap{};
  }
}

// What CreateCompatibleBitmap makes of the DC: monochrome for a memory DC of one bit.
bool MakesMonochrome(HDC dc) { return GetDeviceCaps(dc, BITSPIXEL) == 1; }

}  // namespace

HBITMAP TakeLineBitmap(HDC dc, int width, int height, bool covered) {
  if (covered) {
    const bool monochrome = MakesMonochrome(dc);
    KeptBitmaps& kept = Kept();
    for (KeptBitmap& slot : kept.slots) {
      if (Fits(slot, width, height, monochrome)) {
        slot.lent = true;
        return slot.bitmap;
      }
    }
    if (Fits(kept.typed, width, height, monochrome)) {
      kept.typed.lent = true;
      return kept.typed.bitmap;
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
  if (kept.typed.bitmap == bitmap) {
    kept.typed.lent = false;
    return;
  }
  BITMAP info{};
  if (kept.scopes == 0) {
    // Outside a paint only the one line is kept; a line lent out meanwhile keeps its own.
    if (kept.typed.lent || GetObjectW(bitmap, sizeof(info), &info) != sizeof(info)) {
      DeleteObject(bitmap);
      return;
    }
    if (kept.typed.bitmap) DeleteObject(kept.typed.bitmap);
    kept.typed = KeptBitmap{bitmap, static_cast<int>(info.bmWidth), static_cast<int>(info.bmHeight),
                            info.bmBitsPixel == 1, false, kept.clock};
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
  DeleteKept(true);
}

LineBitmapScope::LineBitmapScope() { ++Kept().scopes; }

LineBitmapScope::~LineBitmapScope() {
  if (--Kept().scopes == 0) DeleteKept(false);
}

}  // namespace qd
