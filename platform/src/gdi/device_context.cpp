// DeviceContext: registration, lookup, the effective clip and cairo preparation.
//
// The set of live DCs is a process table (guarded by its mutex) so DeleteObject can tell
// whether an object is selected anywhere; the DCs themselves are owned by their handles.
#include "gdi/device_context.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "gdi/gdi_objects.h"
#include "gdi/metafile_recorder.h"
#include "gdi/printers.h"

namespace qdwin::gdi {
namespace {

struct LiveDcs {
  std::mutex mutex;
  std::set<DeviceContext*> dcs;
};

LiveDcs& Live() {
  static LiveDcs* live = new LiveDcs;  // never freed: DCs may outlive static destruction
  return *live;
}

}  // namespace

DeviceContext::~DeviceContext() {
  delete recorder;
  delete job;
  if (cr) cairo_destroy(cr);
  if (surface) cairo_surface_destroy(surface);
}

std::shared_ptr<Region> DeviceContext::EffectiveClip() const {
  const std::shared_ptr<Region>* parts[] = {&visible, &state.meta, &state.clip};
  std::shared_ptr<Region> result;
  for (const std::shared_ptr<Region>* part : parts) {
    if (!*part) continue;
    if (!result) {
      result = std::make_shared<Region>(**part);
    } else {
      result->Intersect(**part);
    }
  }
  return result;
}

RECT VisiblePart(const DeviceContext& dc, const RECT& rect) {
  // Vector devices are not bounded by the page; keep to what cairo's coordinates can hold.
  const bool raster = dc.surface && cairo_surface_get_type(dc.surface) == CAIRO_SURFACE_TYPE_IMAGE;
  RECT area = raster ? RECT{0, 0, dc.width, dc.height} : RECT{-32768, -32768, 32768, 32768};
  if (std::shared_ptr<Region> clip = dc.EffectiveClip()) {
    const RECT box = clip->Box();
    area = RECT{std::max(area.left, box.left), std::max(area.top, box.top), std::min(area.right, box.right),
                std::min(area.bottom, box.bottom)};
  }
  RECT out{std::max(area.left, rect.left), std::max(area.top, rect.top), std::min(area.right, rect.right),
           std::min(area.bottom, rect.bottom)};
  if (out.right <= out.left || out.bottom <= out.top) return RECT{0, 0, 0, 0};
  return out;
}

RECT DeviceContext::DeviceClipBox() const {
  const RECT whole{0, 0, width, height};
  std::shared_ptr<Region> clip = EffectiveClip();
  if (!clip) return whole;
  return clip->Box();
}

DeviceContext* LookupDC(HDC hdc) {
  return static_cast<DeviceContext*>(LookupHandle(HandleKind::DeviceContext, FromHandle(hdc)));
}

cairo_t* BeginCairo(DeviceContext& dc) {
  // A cairo context that has failed stays failed; a DC gets a fresh one rather than stop drawing.
  if (cairo_status(dc.cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(dc.cr);
    dc.cr = cairo_create(dc.surface);
    dc.clip_dirty = true;
  }
  cairo_t* cr = dc.cr;
  // A DIB section's caller writes its pixels behind cairo's back.
  if (dc.kind == DcKind::Memory && cairo_surface_get_type(dc.surface) == CAIRO_SURFACE_TYPE_IMAGE &&
      cairo_image_surface_get_format(dc.surface) == CAIRO_FORMAT_ARGB32)
    cairo_surface_mark_dirty(dc.surface);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  if (dc.clip_dirty) {
    cairo_reset_clip(cr);
    cairo_translate(cr, dc.surface_origin.x, dc.surface_origin.y);
    if (std::shared_ptr<Region> clip = dc.EffectiveClip()) {
      for (const RECT& r : clip->Rects()) cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
      cairo_clip(cr);  // an empty path clips everything
    }
    dc.clip_dirty = false;
  }
  cairo_identity_matrix(cr);
  cairo_translate(cr, dc.surface_origin.x, dc.surface_origin.y);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_set_fill_rule(cr, dc.state.poly_fill_mode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_set_line_width(cr, 1.0);
  cairo_set_dash(cr, nullptr, 0, 0);
  return cr;
}

void EndCairo(DeviceContext& dc) {
  cairo_new_path(dc.cr);
  cairo_surface_flush(dc.surface);
}

void SetSourceColor(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

HDC RegisterDC(std::unique_ptr<DeviceContext> dc) {
  const uint64_t value = AddHandle(HandleKind::DeviceContext, dc.get());
  if (value == 0) return nullptr;
  dc->handle = ToHandle<HDC>(value);
  LiveDcs& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  live.dcs.insert(dc.release());  // the handle table entry owns it from here
  return ToHandle<HDC>(value);
}

bool DestroyDC(HDC hdc) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !RemoveHandle(HandleKind::DeviceContext, FromHandle(hdc))) return false;
  {
    LiveDcs& live = Live();
    std::lock_guard<std::mutex> lock(live.mutex);
    live.dcs.erase(dc);
  }
  delete dc;
  return true;
}

void SelectDefaults(DeviceContext& dc) {
  dc.state.pen = static_cast<HPEN>(StockObject(BLACK_PEN));
  dc.state.brush = static_cast<HBRUSH>(StockObject(WHITE_BRUSH));
  dc.state.font = static_cast<HFONT>(StockObject(SYSTEM_FONT));
  if (dc.kind == DcKind::Memory) dc.state.bitmap = StockBitmap();
}

void AttachSurface(DeviceContext& dc, cairo_surface_t* surface, int width, int height) {
  cairo_surface_reference(surface);
  if (dc.cr) cairo_destroy(dc.cr);
  if (dc.surface) cairo_surface_destroy(dc.surface);
  dc.surface = surface;
  dc.cr = cairo_create(surface);
  dc.width = width;
  dc.height = height;
  dc.clip_dirty = true;
}

bool IsSelectedAnywhere(HGDIOBJ object) {
  LiveDcs& live = Live();
  std::lock_guard<std::mutex> lock(live.mutex);
  auto selected = [object](const DcState& s) {
    return s.pen == object || s.brush == object || s.font == object || s.bitmap == object;
  };
  for (const DeviceContext* dc : live.dcs) {
    if (selected(dc->state)) return true;
    if (std::any_of(dc->saved.begin(), dc->saved.end(), selected)) return true;
  }
  return false;
}

}  // namespace qdwin::gdi
