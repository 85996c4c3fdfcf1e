// The device context: what a HDC names (handle kind DeviceContext), for every kind of DC.
//
// Coordinates. GDI calls take logical units; `DcState::mapping` turns them into device units
// of this DC (integers, GDI rounding), then `post` (identity except while a metafile plays
// onto this DC, where it scales the metafile's device space onto the target rectangle)
// gives the final device units. Device units are pixels of the DC's own device: for a window
// DC, (0,0) is the window's client (or window) origin, and the cairo surface pixel is device
// plus `surface_origin`. Regions and clip rectangles are kept in final device units.
//
// Drawing. Every drawing call goes: LookupDC → convert to device units with the helpers
// below → `BeginCairo(dc)` (sets the identity-plus-origin matrix, antialias NONE and the clip)
// → cairo calls on `dc.cr` with integer pixel edges → `dc.MarkDrawn()`. A metafile DC is a
// real DC drawing into a cairo recording surface (so its bounds are what was drawn), and in
// addition appends one record per call: an exported function first calls the matching
// `Record*` helper of metafile_recorder.h when `dc.recorder` is set.
//
// Text (platform/src/text/) reads `state.font`, the colours, `bk_mode`, `text_align`,
// `char_extra`, the mapping helpers (font pixel height = DeviceHeightOf(lfHeight)), and draws
// through BeginCairo. ExtTextOutW on a metafile DC calls RecordExtTextOutW (declared in
// metafile_recorder.h) before drawing. The text state setters SetTextColor/GetTextColor,
// SetBkColor/GetBkColor, SetBkMode/GetBkMode, SetTextAlign/GetTextAlign,
// SetTextCharacterExtra/GetTextCharacterExtra are defined here in gdi/ (dc_text_state.cpp),
// because SaveDC and the recorder own that state.
//
// What stays true: `cr` is non-null for every live DC (an information context draws into a
// 1x1 surface nobody reads); `saved` holds the SaveDC stack, bottom first; selected objects
// are live handles (DeleteObject refuses a selected object); `state.clip` is null when no
// clip region is selected.
#pragma once

#include <cairo.h>
#include <pixman.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "common/handle_table.h"
#include "qdwin/gdi.h"

namespace qdwin::gdi {

class MetafileRecorder;
struct PrintJob;

enum class DcKind : uint8_t {
  Window,       // GetDC/GetWindowDC/BeginPaint: paints into the desktop surface
  Memory,       // CreateCompatibleDC: paints into the selected bitmap
  Information,  // CreateICW: answers questions, draws nowhere
  Printer,      // CreateDCW of a printer: pages go to a PDF surface
  Metafile,     // CreateEnhMetaFileW: records, and draws into a recording surface
  Display,      // CreateDCW(u"DISPLAY"): the whole desktop
};

// value * num / den rounded half away from zero (GDI's rounding); 0 when den is 0.
int64_t RoundDiv(int64_t num, int64_t den);

// A region in device units: pixman's banded rectangles.
class Region {
 public:
  Region();
  explicit Region(const RECT& rect);
  Region(const Region& other);
  Region& operator=(const Region& other);
  ~Region();
  pixman_region32_t* get() { return &region_; }
  const pixman_region32_t* get() const { return &region_; }
  void SetRect(const RECT& rect);
  void SetEmpty() { SetRect(RECT{0, 0, 0, 0}); }
  bool Empty() const;
  RECT Box() const;  // {0,0,0,0} when empty
  int Complexity() const;  // NULLREGION, SIMPLEREGION or COMPLEXREGION
  std::vector<RECT> Rects() const;
  void Intersect(const Region& other);
  void Unite(const Region& other);
  void Subtract(const Region& other);
  void Xor(const Region& other);
  void Offset(int dx, int dy);
  bool Contains(int x, int y) const;
  // Contains, and the band rectangle holding the point in *box when it does.
  bool Contains(int x, int y, RECT* box) const;
  bool Overlaps(const RECT& rect) const;
  bool Equals(const Region& other) const;

 private:
  pixman_region32_t region_;
};

// Logical → device for one DC: window/viewport origins and extents, as GDI keeps them.
// dev = RoundDiv((log - window_org) * viewport_ext, window_ext) + viewport_org, per axis.
struct Mapping {
  int mode = MM_TEXT;
  POINT window_org{0, 0};
  SIZE window_ext{1, 1};
  POINT viewport_org{0, 0};
  SIZE viewport_ext{1, 1};

  int ToDeviceX(int x) const;
  int ToDeviceY(int y) const;
  int ToLogicalX(int x) const;
  int ToLogicalY(int y) const;
  bool Identity() const;  // MM_TEXT with both origins 0
};

// One affine axis map out = RoundDiv(in * a + b, c) + d (c > 0); identity by default.
struct AxisMap {
  int64_t a = 1, b = 0, c = 1, d = 0;
  int Apply(int in) const;
  int Invert(int out) const;
  bool Identity() const { return a == 1 && b == 0 && c == 1 && d == 0; }
};
struct PostTransform {
  AxisMap x, y;
  bool Identity() const { return x.Identity() && y.Identity(); }
};

// Everything SaveDC saves.
struct DcState {
  Mapping mapping;
  PostTransform post;
  HPEN pen = nullptr;
  HBRUSH brush = nullptr;
  HFONT font = nullptr;
  HBITMAP bitmap = nullptr;       // memory DCs: the selected bitmap (a stock 1x1 at first)
  std::shared_ptr<Region> clip;   // selected clip region (device units); null: none
  std::shared_ptr<Region> meta;   // clip of the DC a metafile plays onto; null: none
  COLORREF text_color = 0x000000;
  COLORREF bk_color = 0xFFFFFF;
  int bk_mode = 2;            // OPAQUE
  UINT text_align = 0;        // TA_LEFT | TA_TOP | TA_NOUPDATECP
  int char_extra = 0;         // logical units
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  int poly_fill_mode = ALTERNATE;
  POINT brush_org{0, 0};
  POINT current_position{0, 0};  // logical units
  COLORREF dc_pen_color = 0x000000;
  COLORREF dc_brush_color = 0xFFFFFF;
  int text_justification_extra = 0;
  int text_justification_breaks = 0;
};

struct DeviceContext {
  DeviceContext() = default;
  DeviceContext(const DeviceContext&) = delete;
  DeviceContext& operator=(const DeviceContext&) = delete;
  ~DeviceContext();

  DcKind kind = DcKind::Memory;
  HDC handle = nullptr;
  cairo_surface_t* surface = nullptr;  // owned reference
  cairo_t* cr = nullptr;               // owned
  POINT surface_origin{0, 0};          // device (0,0) on the surface
  int width = 0, height = 0;           // device size in pixels (HORZRES/VERTRES)
  int log_pixels_x = 96, log_pixels_y = 96;
  int bits_pixel = 32;
  int technology = DT_RASDISPLAY;  // metafile DCs report their reference device's
  SIZE physical{0, 0};             // printers: the paper in device pixels
  POINT physical_offset{0, 0};     // printers: the unprintable margin
  // The system clip: what of the device may be touched (window DCs: the visible area),
  // device units; null: the whole device.
  std::shared_ptr<Region> visible;
  HWND window = nullptr;  // window DCs
  bool from_get_dc = false;  // GetDC/GetWindowDC: ReleaseDC frees it
  DcState state;
  std::vector<DcState> saved;
  MetafileRecorder* recorder = nullptr;  // metafile DCs; owned (freed with the DC)
  PrintJob* job = nullptr;               // printer DCs and printer ICs; owned
  bool clip_dirty = true;                // cairo clip needs setting again

  // ---- coordinates (logical → final device, and back) ----
  int ToDeviceX(int x) const { return state.post.x.Apply(state.mapping.ToDeviceX(x)); }
  int ToDeviceY(int y) const { return state.post.y.Apply(state.mapping.ToDeviceY(y)); }
  POINT ToDevice(POINT p) const { return POINT{ToDeviceX(p.x), ToDeviceY(p.y)}; }
  int ToLogicalX(int x) const { return state.mapping.ToLogicalX(state.post.x.Invert(x)); }
  int ToLogicalY(int y) const { return state.mapping.ToLogicalY(state.post.y.Invert(y)); }
  POINT ToLogical(POINT p) const { return POINT{ToLogicalX(p.x), ToLogicalY(p.y)}; }
  // A logical rectangle in device units, ordered (left <= right, top <= bottom).
  RECT ToDeviceRect(const RECT& logical) const;
  RECT ToLogicalRect(const RECT& device) const;
  // Lengths (no origins), signed as the mapping makes them.
  int DeviceWidthOf(int logical_dx) const { return ToDeviceX(logical_dx) - ToDeviceX(0); }
  int DeviceHeightOf(int logical_dy) const { return ToDeviceY(logical_dy) - ToDeviceY(0); }
  int LogicalWidthOf(int device_dx) const { return ToLogicalX(device_dx) - ToLogicalX(0); }
  int LogicalHeightOf(int device_dy) const { return ToLogicalY(device_dy) - ToLogicalY(0); }

  // The clip drawing obeys: visible ∩ meta ∩ clip, device units; null: the whole device.
  std::shared_ptr<Region> EffectiveClip() const;
  void ClipChanged() { clip_dirty = true; }
  // Clip box in device units (whole device when unclipped).
  RECT DeviceClipBox() const;
};

// The DC behind a handle, or null (also after DeleteDC/ReleaseDC).
DeviceContext* LookupDC(HDC hdc);

// Prepares dc.cr for drawing in device units: matrix = translate(surface_origin), antialias
// NONE, line width 1, operator OVER, and the effective clip. Returns dc.cr (a new one when
// the old one had failed).
cairo_t* BeginCairo(DeviceContext& dc);
// The part of a device rectangle drawing can reach (device, clip box); empty when none.
RECT VisiblePart(const DeviceContext& dc, const RECT& rect);
// After drawing: flushes the surface where readers need it (memory bitmaps, the desktop).
void EndCairo(DeviceContext& dc);

// Sets cairo's source to a COLORREF (opaque).
void SetSourceColor(cairo_t* cr, COLORREF color);

// Registers a new DC (owning it) and returns its handle; null when the table is full.
HDC RegisterDC(std::unique_ptr<DeviceContext> dc);
// Unregisters and destroys; false when not a live DC.
bool DestroyDC(HDC hdc);
// Gives the DC the stock defaults (pen, brush, font) and the 1x1 bitmap for memory DCs.
void SelectDefaults(DeviceContext& dc);
// Replaces the DC's surface (after SelectObject of a bitmap, ResetDCW, StartPage).
void AttachSurface(DeviceContext& dc, cairo_surface_t* surface, int width, int height);

// True when some live DC has the object selected (DeleteObject refuses it then).
bool IsSelectedAnywhere(HGDIOBJ object);

}  // namespace qdwin::gdi
