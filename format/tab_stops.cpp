// Tab stop sets: merging, normalising, mirroring and the pixel form of positions.
#include "format/tab_stops.h"

#include <algorithm>

#include "qdwin/gdi.h"
#include "qdwin/kernel.h"

namespace qd {
namespace {

bool IsEndOfSet(const TabStop& stop) { return stop.type == 0 || stop.position == kEmptyTabPosition; }

// A right-most stop sits at the right edge, after every positioned stop.
int32_t OrderKey(const TabStop& stop) { return stop.type == kTabRightMost ? 0x10000 : stop.position; }

// The layout unit conversion of the screen lives in one place here until the units module
// offers it: the resolution as GetEffectiveDpi chooses it for a display DC.
int ScreenDpi(const CEditorInstance* instance) {
  if (instance->resolution_override != 0) return instance->resolution_override;
  if (instance->screen_resolution != 0 && instance->screen_resolution != 0xFFFF) return instance->screen_resolution;
  HDC dc = GetDC(nullptr);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  return dpi > 0 ? dpi : 96;
}

// The window and viewport extents of the twips mapping at the window's zoom.
void TwipsExtents(const CEditorInstance* instance, int* window_extent, int* viewport_extent) {
  const int zoom = instance->zoom != 0 ? instance->zoom : 100;
  const int dpi = ScreenDpi(instance);
  if (zoom <= 400) {
    *window_extent = 144000 / zoom;
    *viewport_extent = dpi;
  } else {
    *window_extent = 1440;
    *viewport_extent = zoom * dpi / 100;
  }
}

}  // namespace

void MergeTabStops(const TabStop tabs[kTabStopCount], TabStop answer[kTabStopCount]) {
  TabStop kept[kTabStopCount] = {};
  int i = 0, j = 0, k = 0;
  while (i < kTabStopCount && j < kTabStopCount) {
    const TabStop& a = answer[i];
    const TabStop& b = tabs[j];
    if (IsEndOfSet(a) || IsEndOfSet(b)) break;
    if (OrderKey(a) < OrderKey(b)) {
      ++i;
    } else if (OrderKey(b) < OrderKey(a)) {
      ++j;
    } else {
      if (a.type == b.type) {
        const int16_t position = a.type == kTabRightMost ? 0 : a.position;
        kept[k++] = TabStop{a.type, position, a.leader == b.leader ? a.leader : kMixedLeader};
      }
      ++i;
      ++j;
    }
  }
  for (int n = 0; n < kTabStopCount; ++n) answer[n] = kept[n];
}

void NormaliseTabSet(TabStop stops[kTabStopCount]) {
  int kept = 0;
  while (kept < kTabStopCount) {
    TabStop& stop = stops[kept];
    if (stop.type == 0) break;
    if (stop.type == kTabRightMost) {
      stop.position = 0;
      ++kept;
      break;
    }
    if (stop.position == 0) break;
    ++kept;
  }
  for (int n = kept; n < kTabStopCount; ++n) stops[n] = TabStop{kTabLeft, kEmptyTabPosition, 0};
}

void ClearEmptyTabStops(TabStop stops[kTabStopCount]) {
  for (int n = 0; n < kTabStopCount; ++n) {
    if (stops[n].position == kEmptyTabPosition) stops[n] = TabStop{0, 0, 0};
  }
}

void MirrorTabTypes(TabStop stops[kTabStopCount]) {
  for (int n = 0; n < kTabStopCount; ++n) {
    if (stops[n].type == kTabLeft) {
      stops[n].type = kTabRight;
    } else if (stops[n].type == kTabRight) {
      stops[n].type = kTabLeft;
    }
  }
}

int32_t TabPositionToPixels(const CEditorInstance* instance, int32_t twips) {
  int window_extent = 0, viewport_extent = 0;
  TwipsExtents(instance, &window_extent, &viewport_extent);
  return MulDiv(twips, viewport_extent, window_extent);
}

int16_t TabPositionFromPixels(const CEditorInstance* instance, int32_t pixels) {
  if (pixels > TabPositionToPixels(instance, kEmptyTabPosition)) return kEmptyTabPosition;
  int window_extent = 0, viewport_extent = 0;
  TwipsExtents(instance, &window_extent, &viewport_extent);
  const int32_t twips = MulDiv(pixels, window_extent, viewport_extent);
  return static_cast<int16_t>(std::clamp<int32_t>(twips, -kEmptyTabPosition, kEmptyTabPosition));
}

}  // namespace qd
