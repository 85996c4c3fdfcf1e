// Clipping: the DC's clip region (device units) and the functions that change and read it.
// A DC without a clip region is clipped to its device (and, for window DCs, to the visible
// area); combining with "no clip" combines with the whole device, as GDI does.
#include <cstring>

#include "gdi/gdi_objects.h"
#include "gdi/metafile_format.h"
#include "gdi/metafile_recorder.h"
#include "gdi/region_data.h"

using namespace qdwin::gdi;

namespace {

Region CurrentClip(const DeviceContext& dc) {
  if (dc.state.clip) return *dc.state.clip;
  return Region(RECT{0, 0, dc.width, dc.height});
}

int SetClip(DeviceContext& dc, Region region) {
  dc.state.clip = std::make_shared<Region>(std::move(region));
  dc.ClipChanged();
  return dc.state.clip->Complexity();
}

void RecordClipRegion(DeviceContext& dc, const Region* region, int mode) {
  if (!dc.recorder) return;
  std::vector<uint8_t> data = region ? RegionData(*region) : std::vector<uint8_t>{};
  const DWORD head[2] = {static_cast<DWORD>(data.size()), static_cast<DWORD>(mode)};
  std::vector<uint8_t> bytes(sizeof head + data.size());
  std::memcpy(bytes.data(), head, sizeof head);
  if (!data.empty()) std::memcpy(bytes.data() + sizeof head, data.data(), data.size());
  dc.recorder->Append(EMR_EXTSELECTCLIPRGN, bytes.data(), bytes.size());
}

void RecordRect(DeviceContext& dc, DWORD type, int l, int t, int r, int b) {
  const LONG params[4] = {l, t, r, b};
  Record(dc, type, params, sizeof params);
}

}  // namespace

namespace qdwin::gdi {

// ExtSelectClipRgn on a region value (playback passes transformed regions this way).
int SelectClipRegion(DeviceContext& dc, const Region* region, int mode) {
  if (mode < RGN_AND || mode > RGN_COPY) return ERROR;
  RecordClipRegion(dc, region, mode);
  if (!region) {
    if (mode != RGN_COPY) return ERROR;
    dc.state.clip.reset();
    dc.ClipChanged();
    return SIMPLEREGION;
  }
  if (mode == RGN_COPY) return SetClip(dc, *region);
  Region current = CurrentClip(dc);
  switch (mode) {
    case RGN_AND: current.Intersect(*region); break;
    case RGN_OR: current.Unite(*region); break;
    case RGN_XOR: current.Xor(*region); break;
    case RGN_DIFF: current.Subtract(*region); break;
    default: break;
  }
  return SetClip(dc, std::move(current));
}

}  // namespace qdwin::gdi

QDWIN_API int ExtSelectClipRgn(HDC hdc, HRGN handle, int mode) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return ERROR;
  if (!handle) return SelectClipRegion(*dc, nullptr, mode);
  const RegionObject* region = LookupRegion(handle);
  if (!region) return ERROR;
  return SelectClipRegion(*dc, &region->region, mode);
}

QDWIN_API int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

QDWIN_API int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return ERROR;
  RecordRect(*dc, EMR_INTERSECTCLIPRECT, left, top, right, bottom);
  Region clip = CurrentClip(*dc);
  clip.Intersect(Region(dc->ToDeviceRect(RECT{left, top, right, bottom})));
  return SetClip(*dc, std::move(clip));
}

QDWIN_API int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return ERROR;
  RecordRect(*dc, EMR_EXCLUDECLIPRECT, left, top, right, bottom);
  Region clip = CurrentClip(*dc);
  clip.Subtract(Region(dc->ToDeviceRect(RECT{left, top, right, bottom})));
  return SetClip(*dc, std::move(clip));
}

QDWIN_API int OffsetClipRgn(HDC hdc, int dx, int dy) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return ERROR;
  const LONG params[2] = {dx, dy};
  Record(*dc, EMR_OFFSETCLIPRGN, params, sizeof params);
  if (!dc->state.clip) return SIMPLEREGION;
  Region clip = *dc->state.clip;
  clip.Offset(dc->DeviceWidthOf(dx), dc->DeviceHeightOf(dy));
  return SetClip(*dc, std::move(clip));
}

QDWIN_API int GetClipBox(HDC hdc, LPRECT rect) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !rect) return ERROR;
  Region area(RECT{0, 0, dc->width, dc->height});
  if (std::shared_ptr<Region> clip = dc->EffectiveClip()) area.Intersect(*clip);
  *rect = area.Empty() ? RECT{0, 0, 0, 0} : dc->ToLogicalRect(area.Box());
  return area.Complexity();
}

QDWIN_API int GetClipRgn(HDC hdc, HRGN handle) {
  DeviceContext* dc = LookupDC(hdc);
  RegionObject* region = LookupRegion(handle);
  if (!dc || !region) return -1;
  if (!dc->state.clip) return 0;
  region->region = *dc->state.clip;
  return 1;
}

QDWIN_API BOOL PtVisible(HDC hdc, int x, int y) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  const POINT p = dc->ToDevice(POINT{x, y});
  if (p.x < 0 || p.y < 0 || p.x >= dc->width || p.y >= dc->height) return FALSE;
  std::shared_ptr<Region> clip = dc->EffectiveClip();
  return !clip || clip->Contains(p.x, p.y) ? TRUE : FALSE;
}

QDWIN_API BOOL RectVisible(HDC hdc, const RECT* rect) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !rect) return FALSE;
  Region area(RECT{0, 0, dc->width, dc->height});
  if (std::shared_ptr<Region> clip = dc->EffectiveClip()) area.Intersect(*clip);
  return area.Overlaps(dc->ToDeviceRect(*rect)) ? TRUE : FALSE;
}
