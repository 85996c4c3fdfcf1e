// Mapping modes: logical ↔ device in integers with GDI's rounding (half away from zero).
//
// What stays true: extents are never 0; in MM_TEXT and the fixed metric modes the extents are
// the mode's own and SetWindowExtEx/SetViewportExtEx leave them; in MM_ISOTROPIC one unit is
// as long on both axes (the viewport extent shrinks on the longer axis).
#include <algorithm>
#include <cstdlib>

#include "gdi/device_context.h"
#include "gdi/metafile_recorder.h"

namespace qdwin::gdi {

// Converts between logical and device coordinates and holds the calls that change a DC's mapping.
// The conversions scale by the ratio of viewport to window extent in 64-bit integers, round
// through RoundDiv and saturate to 32 bits. The setters share one pattern: find the DC, hand back
// the old value, record the call, change the mapping, then call MappingChanged. The offset and
// scale calls work out absolute values and go through the plain setters, so recording and the
// isotropic adjustment happen there.
int64_t RoundDiv(int64_t num, int64_t den) {
  if (den == 0) return 0;
  if (den < 0) {
    den = -den;
    num = -num;
  }
  const int64_t half = den / 2;
  return num >= 0 ? (num + half) / den : -((-num + half) / den);
}

// Saturates instead of wrapping, so a far-off point stays on its own side of the origin.
static int Clamp32(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int>(v);
}

// Widening before the subtraction keeps it from overflowing int. Rounding comes before the origin
// is added, so the origin shifts by whole pixels. With window extent 254, viewport extent 96 and
// both origins 0, x = 100 gives 9600 / 254, rounded to 38.
int Mapping::ToDeviceX(int x) const {
  return Clamp32(RoundDiv((int64_t{x} - window_org.x) * viewport_ext.cx, window_ext.cx) + viewport_org.x);
}
int Mapping::ToDeviceY(int y) const {
  return Clamp32(RoundDiv((int64_t{y} - window_org.y) * viewport_ext.cy, window_ext.cy) + viewport_org.y);
}
// The inverse with the extents exchanged, but rounding means a round trip need not return the
// start: in the example above 38 comes back as 9652 / 96, rounded to 101, not 100.
int Mapping::ToLogicalX(int x) const {
  return Clamp32(RoundDiv((int64_t{x} - viewport_org.x) * window_ext.cx, viewport_ext.cx) + window_org.x);
}
int Mapping::ToLogicalY(int y) const {
  return Clamp32(RoundDiv((int64_t{y} - viewport_org.y) * window_ext.cy, viewport_ext.cy) + window_org.y);
}
// Extents need only be equal, not 1, since equal extents scale by one.
bool Mapping::Identity() const {
  return window_ext.cx == viewport_ext.cx && window_ext.cy == viewport_ext.cy && window_org.x == 0 &&
         window_org.y == 0 && viewport_org.x == 0 && viewport_org.y == 0;
}

// Computes (in * a + b) / c + d with one rounding; Invert solves the same formula for `in`. With a
// = 0 every input gives the same output, so there is nothing to solve and Invert answers 0.
int AxisMap::Apply(int in) const { return Clamp32(RoundDiv(int64_t{in} * a + b, c) + d); }
int AxisMap::Invert(int out) const {
  if (a == 0) return 0;
  return Clamp32(RoundDiv((int64_t{out} - d) * c - b, a));
}

// The corners are sorted again after conversion because extents of opposite sign flip an axis, as
// y does in the metric modes, and top would then be greater than bottom.
RECT DeviceContext::ToDeviceRect(const RECT& r) const {
  POINT a = ToDevice(POINT{r.left, r.top});
  POINT b = ToDevice(POINT{r.right, r.bottom});
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}
RECT DeviceContext::ToLogicalRect(const RECT& r) const {
  POINT a = ToLogical(POINT{r.left, r.top});
  POINT b = ToLogical(POINT{r.right, r.bottom});
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

namespace {

// Units per inch of the fixed modes.
int UnitsPerInch(int mode) {
  // The 0 for other modes tells ApplyModeExtents to leave the extents alone.
  switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    default: return 0;
  }
}

// True for MM_TEXT as well. The extent setters and scalers use this to return TRUE without
// changing anything.
bool ExtentsFixed(int mode) { return mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC; }

void ApplyModeExtents(DeviceContext& dc) {
  Mapping& m = dc.state.mapping;
  if (m.mode == MM_TEXT) {
    m.window_ext = SIZE{1, 1};
    m.viewport_ext = SIZE{1, 1};
    return;
  }
  const int units = UnitsPerInch(m.mode);
  if (units == 0) return;
  m.window_ext = SIZE{units, units};
  // One inch of logical units maps to the DC's pixels per inch. The negative y makes logical y
  // grow upwards.
  m.viewport_ext = SIZE{dc.log_pixels_x, -dc.log_pixels_y};
}

// MM_ISOTROPIC: shrink the viewport extent on the axis whose unit is longer.
void MakeIsotropic(Mapping& m) {
  const int64_t wx = std::llabs(m.window_ext.cx), wy = std::llabs(m.window_ext.cy);
  const int64_t vx = std::llabs(m.viewport_ext.cx), vy = std::llabs(m.viewport_ext.cy);
  // Works on absolute values, since the signs only give direction and are put back when the result
  // is stored.
  if (wx == 0 || wy == 0 || vx == 0 || vy == 0) return;
  // Compares vx / wx with vy / wy by cross-multiplying, so no precision is lost. Window 100x100
  // with viewport 300x200 gives 30000 > 20000, so the x extent becomes 200 * 100 / 100 = 200. The
  // larger original is not kept anywhere: a later change of the window extent starts from the
  // shrunk value.
  if (vx * wy > vy * wx) {
    const int64_t nx = RoundDiv(vy * wx, wy);
    m.viewport_ext.cx = static_cast<LONG>(m.viewport_ext.cx < 0 ? -nx : nx);
  } else if (vx * wy < vy * wx) {
    const int64_t ny = RoundDiv(vx * wy, wx);
    m.viewport_ext.cy = static_cast<LONG>(m.viewport_ext.cy < 0 ? -ny : ny);
  }
  // Rounding can bring a shrunk extent to 0, which would break the rule that extents are never 0;
  // ToLogicalX and ToLogicalY divide by them.
  if (m.viewport_ext.cx == 0) m.viewport_ext.cx = 1;
  if (m.viewport_ext.cy == 0) m.viewport_ext.cy = 1;
}

void RecordPoint(DeviceContext& dc, DWORD type, POINT p) {
  const LONG params[2] = {p.x, p.y};
  Record(dc, type, params, sizeof params);
}
void RecordSize(DeviceContext& dc, DWORD type, SIZE s) {
  const LONG params[2] = {s.cx, s.cy};
  Record(dc, type, params, sizeof params);
}

// Has to run after the new mapping is stored; each setter here that changes the mapping ends with
// it.
void MappingChanged(DeviceContext& dc) { dc.ClipChanged(); }

}  // namespace

}  // namespace qdwin::gdi

using qdwin::gdi::DeviceContext;
using qdwin::gdi::LookupDC;

// Returns the previous mode, or 0 for a bad DC or mode.
QDWIN_API int SetMapMode(HDC hdc, int mode) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  const int old = dc->state.mapping.mode;
  const DWORD param = static_cast<DWORD>(mode);
  qdwin::gdi::Record(*dc, EMR_SETMAPMODE, &param, sizeof param);
  dc->state.mapping.mode = mode;
  // Fixed modes load their own extents. The other two start from the extents already there: going
  // from MM_LOMETRIC to MM_ANISOTROPIC keeps 254 units per inch until they are set. Origins are
  // left alone in all modes.
  if (qdwin::gdi::ExtentsFixed(mode)) qdwin::gdi::ApplyModeExtents(*dc);
  if (mode == MM_ISOTROPIC) qdwin::gdi::MakeIsotropic(dc->state.mapping);
  qdwin::gdi::MappingChanged(*dc);
  return old;
}

QDWIN_API int GetMapMode(HDC hdc) {
  DeviceContext* dc = LookupDC(hdc);
  return dc ? dc->state.mapping.mode : 0;
}

QDWIN_API BOOL SetWindowExtEx(HDC hdc, int x, int y, LPSIZE old) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  qdwin::gdi::Mapping& m = dc->state.mapping;
  // Filled in before the checks, so `old` is valid even when the mode ignores the call or a zero
  // extent is refused.
  if (old) *old = m.window_ext;
  if (qdwin::gdi::ExtentsFixed(m.mode)) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  qdwin::gdi::RecordSize(*dc, EMR_SETWINDOWEXTEX, SIZE{x, y});
  m.window_ext = SIZE{x, y};
  // Even when only the window extent is set, it is the viewport extent that gets adjusted.
  if (m.mode == MM_ISOTROPIC) qdwin::gdi::MakeIsotropic(m);
  qdwin::gdi::MappingChanged(*dc);
  return TRUE;
}

QDWIN_API BOOL GetWindowExtEx(HDC hdc, LPSIZE size) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !size) return FALSE;
  *size = dc->state.mapping.window_ext;
  return TRUE;
}

QDWIN_API BOOL SetViewportExtEx(HDC hdc, int x, int y, LPSIZE old) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  qdwin::gdi::Mapping& m = dc->state.mapping;
  if (old) *old = m.viewport_ext;
  if (qdwin::gdi::ExtentsFixed(m.mode)) return TRUE;
  if (x == 0 || y == 0) return FALSE;
  qdwin::gdi::RecordSize(*dc, EMR_SETVIEWPORTEXTEX, SIZE{x, y});
  m.viewport_ext = SIZE{x, y};
  if (m.mode == MM_ISOTROPIC) qdwin::gdi::MakeIsotropic(m);
  qdwin::gdi::MappingChanged(*dc);
  return TRUE;
}

QDWIN_API BOOL GetViewportExtEx(HDC hdc, LPSIZE size) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !size) return FALSE;
  *size = dc->state.mapping.viewport_ext;
  return TRUE;
}

namespace {

using MappingPoint = POINT qdwin::gdi::Mapping::*;

// One body for both origins; the member pointer picks which one to change, and `record` must name
// the matching metafile record. Unlike extents, origins can be set in every mode.
BOOL SetOrigin(HDC hdc, DWORD record, MappingPoint origin, int x, int y, LPPOINT old) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  if (old) *old = dc->state.mapping.*origin;
  qdwin::gdi::RecordPoint(*dc, record, POINT{x, y});
  dc->state.mapping.*origin = POINT{x, y};
  qdwin::gdi::MappingChanged(*dc);
  return TRUE;
}

BOOL GetOrigin(HDC hdc, MappingPoint origin, LPPOINT point) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !point) return FALSE;
  *point = dc->state.mapping.*origin;
  return TRUE;
}

}  // namespace

QDWIN_API BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrigin(hdc, EMR_SETWINDOWORGEX, &qdwin::gdi::Mapping::window_org, x, y, old);
}

QDWIN_API BOOL GetWindowOrgEx(HDC hdc, LPPOINT point) {
  return GetOrigin(hdc, &qdwin::gdi::Mapping::window_org, point);
}

QDWIN_API BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT old) {
  return SetOrigin(hdc, EMR_SETVIEWPORTORGEX, &qdwin::gdi::Mapping::viewport_org, x, y, old);
}

QDWIN_API BOOL GetViewportOrgEx(HDC hdc, LPPOINT point) {
  return GetOrigin(hdc, &qdwin::gdi::Mapping::viewport_org, point);
}

// Recorded as an absolute origin, because the change goes through SetViewportOrgEx.
QDWIN_API BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  const POINT org = dc->state.mapping.viewport_org;
  return SetViewportOrgEx(hdc, org.x + dx, org.y + dy, old);
}

QDWIN_API BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT old) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  const POINT org = dc->state.mapping.window_org;
  return SetWindowOrgEx(hdc, org.x + dx, org.y + dy, old);
}

// Refuses a zero denominator and also a result that rounds to 0: an extent of 1 scaled by 1/3
// fails, while 100 scaled by 1/3 gives 33. `out` may have been written even when the answer is
// FALSE.
static BOOL ScaleExtent(SIZE ext, int xnum, int xdenom, int ynum, int ydenom, SIZE* out) {
  if (xdenom == 0 || ydenom == 0) return FALSE;
  out->cx = static_cast<LONG>(qdwin::gdi::RoundDiv(int64_t{ext.cx} * xnum, xdenom));
  out->cy = static_cast<LONG>(qdwin::gdi::RoundDiv(int64_t{ext.cy} * ynum, ydenom));
  return out->cx != 0 && out->cy != 0;
}

QDWIN_API BOOL ScaleViewportExtEx(HDC hdc, int xnum, int xdenom, int ynum, int ydenom, LPSIZE old) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  SIZE scaled;
  // The old extent is taken here, before scaling, which is why the setter below is given nullptr.
  if (old) *old = dc->state.mapping.viewport_ext;
  if (qdwin::gdi::ExtentsFixed(dc->state.mapping.mode)) return TRUE;
  if (!ScaleExtent(dc->state.mapping.viewport_ext, xnum, xdenom, ynum, ydenom, &scaled)) return FALSE;
  return SetViewportExtEx(hdc, scaled.cx, scaled.cy, nullptr);
}

QDWIN_API BOOL ScaleWindowExtEx(HDC hdc, int xnum, int xdenom, int ynum, int ydenom, LPSIZE old) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return FALSE;
  SIZE scaled;
  if (old) *old = dc->state.mapping.window_ext;
  if (qdwin::gdi::ExtentsFixed(dc->state.mapping.mode)) return TRUE;
  if (!ScaleExtent(dc->state.mapping.window_ext, xnum, xdenom, ynum, ydenom, &scaled)) return FALSE;
  return SetWindowExtEx(hdc, scaled.cx, scaled.cy, nullptr);
}

QDWIN_API BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
  DeviceContext* dc = LookupDC(hdc);
  // A count of 0 succeeds even with a null pointer; a negative count fails. Points are converted
  // in place.
  if (!dc || (count > 0 && !points) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->ToDevice(points[i]);
  return TRUE;
}

QDWIN_API BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || (count > 0 && !points) || count < 0) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = dc->ToLogical(points[i]);
  return TRUE;
}
