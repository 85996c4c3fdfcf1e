// Resolving the selected font of a device context (see selected_font.h).
#include "text/selected_font.h"

namespace qdwin::text {

// The playback ratio a/c joins the mapping by multiplying a into the viewport side and c into the
// window side, in 64 bits. Window 1000 and viewport 500 with a = 2, c = 1 become 1000 to 1000.
DeviceScale ScaleOf(const gdi::DeviceContext& dc) {
  DeviceScale scale;
  const gdi::Mapping& m = dc.state.mapping;
  const gdi::PostTransform& post = dc.state.post;
  scale.window_x = static_cast<int64_t>(m.window_ext.cx) * post.x.c;
  scale.window_y = static_cast<int64_t>(m.window_ext.cy) * post.y.c;
  scale.viewport_x = static_cast<int64_t>(m.viewport_ext.cx) * post.x.a;
  scale.viewport_y = static_cast<int64_t>(m.viewport_ext.cy) * post.y.a;
  // MM_TEXT ignores the extents, leaving only the playback ratio.
  if (m.mode == MM_TEXT) {
    scale.window_x = post.x.c;
    scale.window_y = post.y.c;
    scale.viewport_x = post.x.a;
    scale.viewport_y = post.y.a;
  }
  // A zero on either side gives no usable ratio, so that axis alone falls back to one to one.
  if (scale.window_x == 0 || scale.viewport_x == 0) scale.window_x = scale.viewport_x = 1;
  if (scale.window_y == 0 || scale.viewport_y == 0) scale.window_y = scale.viewport_y = 1;
  scale.dpi_x = dc.log_pixels_x > 0 ? dc.log_pixels_x : 96;
  scale.dpi_y = dc.log_pixels_y > 0 ? dc.log_pixels_y : 96;
  return scale;
}

// The scale must be filled in before RealizeFont, which takes it. On a false return `out` may be
// partly written.
bool GetSelectedFont(HDC hdc, SelectedFont* out) {
  gdi::DeviceContext* dc = gdi::LookupDC(hdc);
  if (dc == nullptr) return false;
  const FontObject* object = LookupFont(dc->state.font);
  if (object == nullptr) object = LookupFont(GetStockFont(13));  // SYSTEM_FONT, a DC's default
  if (object == nullptr) return false;
  out->dc = dc;
  out->object = object;
  out->scale = ScaleOf(*dc);
  out->sized = RealizeFont(*object, out->scale);
  return out->sized != nullptr;
}

}  // namespace qdwin::text
