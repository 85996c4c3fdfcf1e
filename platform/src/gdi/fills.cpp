// Rectangle and region fills: FillRect, FrameRect, InvertRect, DrawFocusRect, DrawEdge and
// the region painters. The rectangle functions are made of PatBlt with a brush, as GDI
// makes them, so a metafile records them as the same primitives.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/gdi_objects.h"
#include "gdi/metafile_format.h"
#include "gdi/metafile_recorder.h"
#include "gdi/raster_ops.h"
#include "gdi/region_data.h"
#include "gdi/system_colors.h"

namespace qdwin::gdi {

// Paints a device region with a brush under a ROP3 (PATCOPY, DSTINVERT ...).
void FillDeviceRegion(DeviceContext& dc, const Region& region, const BrushView& brush, uint8_t rop3) {
  if (region.Empty()) return;
  // A null brush stops only PATCOPY. DSTINVERT goes on, which lets InvertRgn pass an empty
  // BrushView.
  if (rop3 == 0xF0 && brush.Null()) return;
  // Cairo takes solid fills on every device. On a device that is not raster it takes the other
  // brush styles too, and paints them flat in brush.color.
  if (rop3 == 0xF0 && (brush.style == BS_SOLID || !IsRaster(dc))) {
    cairo_t* cr = BeginCairo(dc);
    // The region's rectangles don't overlap, so they can share one path and one fill under either
    // fill rule. BeginCairo has already applied the DC's clip.
    for (const RECT& r : region.Rects()) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    SetSourceColor(cr, brush.color);
    cairo_fill(cr);
    EndCairo(dc);
    return;
  }
  BrushSampler sampler(dc, brush);
  // The sampler is handed over only when the ROP reads the pattern; no source is given, so this
  // path suits only ROPs without one.
  for (const RECT& r : region.Rects()) RasterOp(dc, r, rop3, RopUsesPattern(rop3) ? &sampler : nullptr, nullptr, nullptr);
}

// The frame of a region: its pixels within width x height of the outside.
Region RegionFrame(const Region& region, int width, int height) {
  // A pixel stays in `eroded` only if the pixels `width` to its left and right and `height` above
  // and below are also in the region. For {0,0,10,6} with width 2 and height 1 that leaves
  // {2,1,8,5}, so the frame is 2 wide at the sides and 1 high at top and bottom. A rectangle 3
  // wide erodes to nothing and is framed whole.
  Region eroded = region;
  const int shifts[4][2] = {{width, 0}, {-width, 0}, {0, height}, {0, -height}};
  for (const auto& s : shifts) {
    Region moved = region;
    moved.Offset(s[0], s[1]);
    eroded.Intersect(moved);
  }
  Region frame = region;
  frame.Subtract(eroded);
  return frame;
}

}  // namespace qdwin::gdi

using namespace qdwin::gdi;

namespace {

HBRUSH BrushArgument(HBRUSH brush) {
  // (HBRUSH)(COLOR_x + 1), as window classes and FillRect accept.
  const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // Values 1 to 31 stand for colour indexes 0 to 30, so 6 gives index 5. Null stays null and is
  // left for the callers to fail on.
  if (value > 0 && value <= 31) return SystemColorBrush(static_cast<int>(value - 1));
  return brush;
}

BOOL PatBltWith(HDC hdc, HBRUSH brush, const RECT& r, DWORD rop) {
  // A null result means the selection failed, so nothing is painted and there is nothing to
  // restore.
  HGDIOBJ old = SelectObject(hdc, brush);
  if (!old) return FALSE;
  const BOOL ok = PatBlt(hdc, r.left, r.top, r.right - r.left, r.bottom - r.top, rop);
  // Must run whether or not PatBlt succeeded: callers delete their brush afterwards, and
  // DeleteObject refuses one that is still selected.
  SelectObject(hdc, old);
  return ok;
}

// Builds the payload in a fixed order: bounds (16 bytes), region data size (4), brush slot (4,
// optional), stroke (8, optional), then the region data. A FrameRgn record therefore has 32 bytes
// ahead of the data. The flags must match what the record type expects.
void RecordRegion(DeviceContext& dc, DWORD type, const Region& region, HBRUSH brush, SIZE stroke, bool with_brush,
                  bool with_stroke) {
  if (!dc.recorder) return;
  std::vector<uint8_t> data = RegionData(region);
  std::vector<uint8_t> bytes;
  auto put = [&bytes](const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes.insert(bytes.end(), b, b + n);
  };
  const RECT box = region.Box();
  // Record bounds include their last pixel while RECT excludes it: a box from 0 to 10 is written
  // as 0 to 9, and an empty region as 0,0,-1,-1.
  const RECTL bounds{box.left, box.top, box.right - 1, box.bottom - 1};
  put(&bounds, sizeof bounds);
  const DWORD size = static_cast<DWORD>(data.size());
  put(&size, 4);
  if (with_brush) {
    // The record names the brush by its recorder slot, since a handle means nothing outside this
    // process.
    const DWORD slot = dc.recorder->SlotOf(dc, brush);
    put(&slot, 4);
  }
  if (with_stroke) put(&stroke, sizeof stroke);
  put(data.data(), data.size());
  dc.recorder->Append(type, bytes.data(), bytes.size());
}

}  // namespace

QDWIN_API int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect) return FALSE;
  return PatBltWith(hdc, BrushArgument(brush), *rect, PATCOPY);
}

QDWIN_API int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  if (!rect || !LookupDC(hdc)) return FALSE;
  const RECT& r = *rect;
  if (r.right <= r.left || r.bottom <= r.top) return TRUE;
  brush = BrushArgument(brush);
  // The corners belong to two sides and are painted twice, which does no harm because PATCOPY
  // gives the same pixels each time.
  const RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top, r.left + 1, r.bottom},
                         {r.right - 1, r.top, r.right, r.bottom}};
  for (const RECT& side : sides) {
    if (!PatBltWith(hdc, brush, side, PATCOPY)) return FALSE;
  }
  return TRUE;
}

QDWIN_API BOOL InvertRect(HDC hdc, const RECT* rect) {
  if (!rect) return FALSE;
  // DSTINVERT reads only the destination, so no brush is selected, and a second call with the same
  // rectangle restores the pixels.
  return PatBlt(hdc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, DSTINVERT);
}

QDWIN_API BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !rect) return FALSE;
  // Every other pixel inverted: a checkered 1-bit pattern, PATINVERT, black text on white.
  static const WORD kChecker[8] = {0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555};
  HBITMAP bits = CreateBitmap(8, 8, 1, 1, kChecker);
  HBRUSH pattern = CreatePatternBrush(bits);
  // A pattern brush keeps its own copy of the bits, so the bitmap can go at once.
  DeleteObject(bits);
  if (!pattern) return FALSE;
  // A 1-bit pattern takes its colours from the DC. Under PATINVERT black leaves a pixel alone and
  // white inverts it, so other colours would tint the dots. The caller's colours are put back
  // below.
  const COLORREF text = SetTextColor(hdc, RGB(0, 0, 0));
  const COLORREF back = SetBkColor(hdc, RGB(255, 255, 255));
  const RECT& r = *rect;
  // Unlike FrameRect, the left and right sides stop short of the corners: for {0,0,10,10} they run
  // from 1 to 9. A corner inverted twice would return to its old colour.
  const RECT sides[4] = {{r.left, r.top, r.right, r.top + 1},
                         {r.left, r.bottom - 1, r.right, r.bottom},
                         {r.left, r.top + 1, r.left + 1, r.bottom - 1},
                         {r.right - 1, r.top + 1, r.right, r.bottom - 1}};
  for (const RECT& side : sides) {
    // A rectangle 2 high has empty left and right sides, which are skipped.
    if (side.right > side.left && side.bottom > side.top) PatBltWith(hdc, pattern, side, PATINVERT);
  }
  SetTextColor(hdc, text);
  SetBkColor(hdc, back);
  DeleteObject(pattern);
  return TRUE;
}

QDWIN_API BOOL FillRgn(HDC hdc, HRGN handle, HBRUSH brush) {
  DeviceContext* dc = LookupDC(hdc);
  const RegionObject* region = LookupRegion(handle);
  brush = BrushArgument(brush);
  // Everything is checked before recording, so a failed call leaves no record in the metafile.
  if (!dc || !region || !LookupBrush(brush)) return FALSE;
  RecordRegion(*dc, EMR_FILLRGN, region->region, brush, SIZE{0, 0}, true, false);
  FillDeviceRegion(*dc, region->region, ResolveBrush(*dc, brush), 0xF0);
  return TRUE;
}

QDWIN_API BOOL PaintRgn(HDC hdc, HRGN handle) {
  DeviceContext* dc = LookupDC(hdc);
  const RegionObject* region = LookupRegion(handle);
  if (!dc || !region) return FALSE;
  // No brush slot is written: the fill uses the brush selected in the DC, so playback depends on
  // the selection at that point.
  RecordRegion(*dc, EMR_PAINTRGN, region->region, nullptr, SIZE{0, 0}, false, false);
  FillDeviceRegion(*dc, region->region, SelectedBrush(*dc), 0xF0);
  return TRUE;
}

QDWIN_API BOOL InvertRgn(HDC hdc, HRGN handle) {
  DeviceContext* dc = LookupDC(hdc);
  const RegionObject* region = LookupRegion(handle);
  if (!dc || !region) return FALSE;
  RecordRegion(*dc, EMR_INVERTRGN, region->region, nullptr, SIZE{0, 0}, false, false);
  FillDeviceRegion(*dc, region->region, BrushView{}, 0x55);
  return TRUE;
}

QDWIN_API BOOL FrameRgn(HDC hdc, HRGN handle, HBRUSH brush, int width, int height) {
  DeviceContext* dc = LookupDC(hdc);
  const RegionObject* region = LookupRegion(handle);
  brush = BrushArgument(brush);
  if (!dc || !region || !LookupBrush(brush) || width <= 0 || height <= 0) return FALSE;
  RecordRegion(*dc, EMR_FRAMERGN, region->region, brush, SIZE{width, height}, true, true);
  // Only the stroke is mapped here; the region is already in device units. The mapping can flip
  // the sign or round to 0, and a zero shift would leave no frame on that axis, so a width of 1
  // scaled down by 10 still gives 1 pixel. The record keeps the logical stroke.
  const int w = std::max(1, std::abs(dc->DeviceWidthOf(width)));
  const int h = std::max(1, std::abs(dc->DeviceHeightOf(height)));
  FillDeviceRegion(*dc, RegionFrame(region->region, w, h), ResolveBrush(*dc, brush), 0xF0);
  return TRUE;
}

namespace {

// One ring of DrawEdge: top-left and bottom-right colours on the asked sides.
void EdgeRing(HDC hdc, RECT& r, UINT flags, COLORREF top_left, COLORREF bottom_right) {
  HBRUSH tl = CreateSolidBrush(top_left);
  HBRUSH br = CreateSolidBrush(bottom_right);
  if (flags & BF_LEFT) PatBltWith(hdc, tl, RECT{r.left, r.top, r.left + 1, r.bottom}, PATCOPY);
  if (flags & BF_TOP) PatBltWith(hdc, tl, RECT{r.left, r.top, r.right, r.top + 1}, PATCOPY);
  // Right and bottom are painted after left and top, so the shared top-right and bottom-left
  // corners take the bottom-right colour.
  if (flags & BF_RIGHT) PatBltWith(hdc, br, RECT{r.right - 1, r.top, r.right, r.bottom}, PATCOPY);
  if (flags & BF_BOTTOM) PatBltWith(hdc, br, RECT{r.left, r.bottom - 1, r.right, r.bottom}, PATCOPY);
  DeleteObject(tl);
  DeleteObject(br);
  // Shrinks only the asked sides, and only after all four are painted, so the next ring starts
  // just inside this one. With left and top asked, {0,0,20,10} becomes {1,1,20,10}.
  if (flags & BF_LEFT) ++r.left;
  if (flags & BF_TOP) ++r.top;
  if (flags & BF_RIGHT) --r.right;
  if (flags & BF_BOTTOM) --r.bottom;
}

}  // namespace

QDWIN_API BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  if (!rect || !LookupDC(hdc)) return FALSE;
  // The rings shrink this copy, so the caller's rectangle stays as it was unless BF_ADJUST is set.
  RECT r = *rect;
  const bool flat = (flags & (BF_FLAT | BF_MONO)) != 0;
  const COLORREF light = SystemColor(SystemColorIndex::Light3D), hilight = SystemColor(SystemColorIndex::Highlight3D);
  const COLORREF shadow = SystemColor(SystemColorIndex::Shadow3D), dark = SystemColor(SystemColorIndex::DarkShadow3D);
  const COLORREF face = SystemColor(SystemColorIndex::Face3D);
  const COLORREF mono = SystemColor(SystemColorIndex::WindowFrame);
  // The outer ring must come first, because the inner one is drawn in what it leaves. If the
  // raised and sunken bits are both set, raised wins.
  if (edge & BDR_OUTER) {
    if (flat) {
      const COLORREF c = (flags & BF_MONO) ? mono : shadow;
      EdgeRing(hdc, r, flags, c, c);
    } else if (edge & BDR_RAISEDOUTER) {
      EdgeRing(hdc, r, flags, light, dark);
    } else {
      EdgeRing(hdc, r, flags, shadow, hilight);
    }
  }
  if (edge & BDR_INNER) {
    if (flat) {
      const COLORREF c = (flags & BF_MONO) ? SystemColor(SystemColorIndex::Window) : face;
      EdgeRing(hdc, r, flags, c, c);
    } else if (edge & BDR_RAISEDINNER) {
      EdgeRing(hdc, r, flags, hilight, shadow);
    } else {
      EdgeRing(hdc, r, flags, dark, light);
    }
  }
  if (flags & BF_MIDDLE) {
    HBRUSH brush = CreateSolidBrush(flat ? SystemColor(SystemColorIndex::Window) : face);
    // Two full rings can turn a small rectangle inside out: {0,0,2,2} becomes {1,1,1,1} and then
    // {2,2,0,0}, leaving no middle to fill.
    if (r.right > r.left && r.bottom > r.top) PatBltWith(hdc, brush, r, PATCOPY);
    DeleteObject(brush);
  }
  // Hands back the area inside the edges: {0,0,20,10} with both rings on all four sides becomes
  // {2,2,18,8}.
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}
