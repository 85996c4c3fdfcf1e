// GradientFill: rectangles (horizontal or vertical) and triangles, colours interpolated per
// pixel centre from the 16-bit vertex colours and painted as an image through the clip.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gdi/blit.h"
#include "gdi/metafile_format.h"
#include "gdi/metafile_recorder.h"
#include "gdi/raster_ops.h"

using namespace qdwin::gdi;

namespace {

// Draws colour gradients by computing an off-screen RGB24 image and painting it onto the DC.
// GradientFill checks its arguments, has the call recorded if the DC has a recorder, then draws
// the meshes one by one. Rectangles are blitted as they are; for triangles the image covers the
// bounding box and a cairo path cuts out the shape. Both work in device coordinates and compute
// only the part that VisiblePart leaves.
struct Colour {
  double r, g, b;
};

// Scales 16-bit channels to the 0 to 255 range: 0xFF00 becomes 255.0 and 0x8000 becomes 128.0.
// 0xFFFF gives 255.996, which Pack cuts to 255.
Colour ColourOf(const TRIVERTEX& v) { return Colour{v.Red / 256.0, v.Green / 256.0, v.Blue / 256.0}; }

uint32_t Pack(const Colour& c) {
  // The clamp is needed because triangle pixels whose centre lies outside the shape get negative
  // weights, and converting a negative double to unsigned is undefined.
  auto channel = [](double v) { return static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)); };
  return 0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

void GradientRect(DeviceContext& dc, const TRIVERTEX& a, const TRIVERTEX& b, bool vertical) {
  POINT p0 = dc.ToDevice(POINT{a.x, a.y}), p1 = dc.ToDevice(POINT{b.x, b.y});
  Colour c0 = ColourOf(a), c1 = ColourOf(b);
  // Points and colours are swapped together so that c0 belongs to the left or top end, whichever
  // order the vertices came in. The other axis may still be reversed, so `whole` takes the minimum
  // and maximum on both.
  if ((vertical ? p1.y < p0.y : p1.x < p0.x)) {
    std::swap(p0, p1);
    std::swap(c0, c1);
  }
  const RECT whole{std::min(p0.x, p1.x), std::min(p0.y, p1.y), std::max(p0.x, p1.x), std::max(p0.y, p1.y)};
  const RECT rect = VisiblePart(dc, whole);  // only what can show is computed
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  auto* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  // The ramp is measured over the whole rectangle, not the visible part, so clipping does not
  // shift the colours. With `whole` from 10 to 110 and a visible part starting at 60, the first
  // pixel has t = 50 / 100 = 0.5. The last pixel of the rectangle has t = 0.99, just short of c1.
  const int steps = vertical ? whole.bottom - whole.top : whole.right - whole.left;
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const int along = vertical ? rect.top + y - whole.top : rect.left + x - whole.left;
      const double t = steps > 1 ? double(along) / steps : 0.0;
      row[x] = Pack(Colour{c0.r + (c1.r - c0.r) * t, c0.g + (c1.g - c0.g) * t, c0.b + (c1.b - c0.b) * t});
    }
  }
  // Cairo must be told that the pixels were written directly, before the surface is used as a
  // source.
  cairo_surface_mark_dirty(image);
  BlitSource source;
  source.surface = image;
  source.rect = RECT{0, 0, w, h};
  BlitToDevice(dc, rect, source, SRCCOPY);
  cairo_surface_destroy(image);
}

void GradientTriangle(DeviceContext& dc, const TRIVERTEX& a, const TRIVERTEX& b, const TRIVERTEX& c) {
  const POINT p[3] = {dc.ToDevice(POINT{a.x, a.y}), dc.ToDevice(POINT{b.x, b.y}), dc.ToDevice(POINT{c.x, c.y})};
  const Colour col[3] = {ColourOf(a), ColourOf(b), ColourOf(c)};
  const RECT box = VisiblePart(dc, RECT{std::min({p[0].x, p[1].x, p[2].x}), std::min({p[0].y, p[1].y, p[2].y}),
                                        std::max({p[0].x, p[1].x, p[2].x}), std::max({p[0].y, p[1].y, p[2].y})});
  const int w = box.right - box.left, h = box.bottom - box.top;
  // Twice the signed area. Zero means the corners lie on one line, and the weights below would
  // divide by it.
  const double area = double(p[1].x - p[0].x) * (p[2].y - p[0].y) - double(p[2].x - p[0].x) * (p[1].y - p[0].y);
  if (w <= 0 || h <= 0 || area == 0) return;
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(image);
    return;
  }
  auto* data = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + ptrdiff_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const double px = box.left + x + 0.5, py = box.top + y + 0.5;
      // Weights of the three corners at the pixel centre; they add up to 1. The sign of `area`
      // cancels, so either winding works. For corners (0,0), (4,0), (0,4) the area is 16, and the
      // first pixel, centre (0.5, 0.5), gets 0.75, 0.125 and 0.125.
      const double l1 = ((p[1].x - px) * (p[2].y - py) - (p[2].x - px) * (p[1].y - py)) / area;
      const double l2 = ((p[2].x - px) * (p[0].y - py) - (p[0].x - px) * (p[2].y - py)) / area;
      const double l3 = 1.0 - l1 - l2;
      row[x] = Pack(Colour{col[0].r * l1 + col[1].r * l2 + col[2].r * l3, col[0].g * l1 + col[1].g * l2 + col[2].g * l3,
                           col[0].b * l1 + col[1].b * l2 + col[2].b * l3});
    }
  }
  cairo_surface_mark_dirty(image);
  cairo_t* cr = BeginCairo(dc);
  cairo_move_to(cr, p[0].x, p[0].y);
  cairo_line_to(cr, p[1].x, p[1].y);
  cairo_line_to(cr, p[2].x, p[2].y);
  cairo_close_path(cr);
  // The image is placed at the box origin so that its pixels line up with the device pixels they
  // were computed for.
  cairo_set_source_surface(cr, image, box.left, box.top);
  cairo_fill(cr);
  EndCairo(dc);
  cairo_surface_destroy(image);
}

// The record is the header, then the vertices, then the mesh indices, without gaps. Vertices are
// stored as the caller gave them, in logical units. Header fields not set here stay zero.
void RecordGradient(DeviceContext& dc, const TRIVERTEX* vertices, ULONG count, const void* meshes, ULONG mesh_count,
                    ULONG mode) {
  if (!dc.recorder) return;
  // A triangle mesh is three 32-bit indices, a rectangle mesh two.
  const size_t mesh_bytes = size_t(mesh_count) * (mode == GRADIENT_FILL_TRIANGLE ? 12 : 8);
  EmrGradientFill head{};
  head.nVer = count;
  head.nTri = mesh_count;
  head.ulMode = mode;
  std::vector<uint8_t> bytes(sizeof head + size_t(count) * sizeof(TRIVERTEX) + mesh_bytes);
  std::memcpy(bytes.data(), &head, sizeof head);
  std::memcpy(bytes.data() + sizeof head, vertices, size_t(count) * sizeof(TRIVERTEX));
  std::memcpy(bytes.data() + sizeof head + size_t(count) * sizeof(TRIVERTEX), meshes, mesh_bytes);
  dc.recorder->Append(EMR_GRADIENTFILL, bytes.data(), bytes.size());
}

}  // namespace

QDWIN_API BOOL GradientFill(HDC hdc, TRIVERTEX* vertices, ULONG vertex_count, void* meshes, ULONG mesh_count,
                            ULONG mode) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !vertices || !meshes || mode > GRADIENT_FILL_TRIANGLE) return FALSE;
  RecordGradient(*dc, vertices, vertex_count, meshes, mesh_count, mode);
  if (mode == GRADIENT_FILL_TRIANGLE) {
    const auto* triangles = static_cast<const GRADIENT_TRIANGLE*>(meshes);
    for (ULONG i = 0; i < mesh_count; ++i) {
      const GRADIENT_TRIANGLE& t = triangles[i];
      // Indices are checked just before each mesh is drawn, so a bad one ends the call with FALSE
      // while the meshes before it are already painted.
      if (t.Vertex1 >= vertex_count || t.Vertex2 >= vertex_count || t.Vertex3 >= vertex_count) return FALSE;
      GradientTriangle(*dc, vertices[t.Vertex1], vertices[t.Vertex2], vertices[t.Vertex3]);
    }
    return TRUE;
  }
  const auto* rects = static_cast<const GRADIENT_RECT*>(meshes);
  for (ULONG i = 0; i < mesh_count; ++i) {
    if (rects[i].UpperLeft >= vertex_count || rects[i].LowerRight >= vertex_count) return FALSE;
    GradientRect(*dc, vertices[rects[i].UpperLeft], vertices[rects[i].LowerRight], mode == GRADIENT_FILL_RECT_V);
  }
  return TRUE;
}
