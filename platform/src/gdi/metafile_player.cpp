// Playing enhanced metafiles: PlayEnhMetaFile, EnumEnhMetaFile and PlayEnhMetaFileRecord.
//
// Playback saves the target DC, gives it fresh attributes, and sets its post transform so
// the metafile's device space (its reference device's pixels) lands the frame on the target
// rectangle; the records then repeat their calls on the target. When the frame and the
// rectangle have the same size in pixels, the transform is a whole-pixel shift, so the
// pixels come out as if drawn directly. The target's clip at the start stays in force (as
// the meta region) whatever the records select. Every record is checked against its size
// before its fields are read; a record that fails is skipped.
#include <algorithm>
#include <cstring>
#include <vector>

#include "gdi/bitmap_data.h"
#include "gdi/blit.h"
#include "gdi/gdi_objects.h"
#include "gdi/metafile_format.h"
#include "gdi/metafile_object.h"
#include "gdi/region_data.h"

namespace qdwin::gdi {

int SelectClipRegion(DeviceContext& dc, const Region* region, int mode);
void FillDeviceRegion(DeviceContext& dc, const Region& region, const BrushView& brush, uint8_t rop3);
Region RegionFrame(const Region& region, int width, int height);

namespace {

// second(first(x)) as one map, without rounding in between.
AxisMap Compose(const AxisMap& first, const AxisMap& second) {
  // An axis map is (x * a + b) / c + d. Putting the first into the second over the common
  // denominator c1 * c2 gives these terms. With first {1, 0, 2, 3} and second {4, 1, 1, 5} the
  // result is {4, 26, 2, 5}: x = 10 gives 66 / 2 + 5 = 38, the same as going through 8 in two
  // steps.
  AxisMap out;
  out.a = first.a * second.a;
  out.b = first.b * second.a + first.d * first.c * second.a + second.b * first.c;
  out.c = first.c * second.c;
  out.d = second.d;
  return out;
}

// The target mapping of one axis as an AxisMap: dev = RoundDiv((x - worg) * vext, wext) + vorg.
AxisMap MappingAxis(LONG window_org, LONG window_ext, LONG viewport_org, LONG viewport_ext) {
  // With window origin 10 and extent 100, viewport origin 5 and extent 200, the map is {200,
  // -2000, 100, 5}, so x = 20 lands on 2000 / 100 + 5 = 25.
  AxisMap m;
  m.a = viewport_ext;
  m.b = -int64_t{window_org} * viewport_ext;
  m.c = window_ext;
  m.d = viewport_org;
  // The divisor is kept positive; negating all three terms leaves the quotient unchanged. Compose
  // multiplies divisors, so it keeps this rule without a test of its own.
  if (m.c < 0) {
    m.a = -m.a;
    m.b = -m.b;
    m.c = -m.c;
  }
  return m;
}

// Metafile device x in [from0, from1) onto logical [to0, to1).
AxisMap FrameAxis(int64_t from0, int64_t from1, int64_t to0, int64_t to1) {
  AxisMap m;
  const int64_t span = from1 - from0;
  // An empty frame has no scale, so the map keeps its default values instead of getting a zero
  // divisor.
  if (span == 0) return m;
  // Equal spans make a equal to c, which leaves a pure shift: 10..110 onto 30..130 gives (100x +
  // 2000) / 100 = x + 20. Unequal spans scale: 0..200 onto 50..150 takes x = 100 to (10000 +
  // 10000) / 200 = 100, the middle.
  m.a = to1 - to0;
  m.b = to0 * span - from0 * (to1 - to0);
  m.c = span;
  if (m.c < 0) {
    m.a = -m.a;
    m.b = -m.b;
    m.c = -m.c;
  }
  return m;
}

// Maps the edges of the region's rectangles one by one and unites the results. A mirroring
// transform swaps the edges, so 10..20 may become -10..-20; min and max put them back in order
// before the rectangle is built.
Region TransformRegion(const Region& region, const PostTransform& post) {
  if (post.Identity()) return region;
  Region out;
  for (const RECT& r : region.Rects()) {
    const int l = post.x.Apply(r.left), rr = post.x.Apply(r.right);
    const int t = post.y.Apply(r.top), b = post.y.Apply(r.bottom);
    out.Unite(Region(RECT{std::min(l, rr), std::min(t, b), std::max(l, rr), std::max(t, b)}));
  }
  return out;
}

struct Player {
  HDC hdc = nullptr;
  DeviceContext* dc = nullptr;  // null when only enumerating
  // The object slots that records refer to by number; the vector belongs to the caller. Slot 0
  // stands for the metafile itself, and Store never writes to it.
  std::vector<HGDIOBJ>* table = nullptr;
  int base_depth = 0;  // SaveDC depth at the start: records never restore below it
};

// A view of one record with checked reads.
class RecordView {
 public:
  // Takes nSize at its word, so the record must really have that many bytes behind it. For
  // metafile objects CheckMetafileBytes has made sure of this; the view borrows the bytes and does
  // not copy them.
  explicit RecordView(const ENHMETARECORD* record)
      : bytes_(reinterpret_cast<const uint8_t*>(record)), size_(record->nSize) {}
  DWORD type() const { return reinterpret_cast<const ENHMETARECORD*>(bytes_)->iType; }
  template <typename T>
  bool Params(T* out) const {
    // T describes the part after iType and nSize. On a short record nothing is copied, so *out
    // keeps the value the caller gave it.
    if (size_ < kEmrPrefix + sizeof(T)) return false;
    std::memcpy(out, bytes_ + kEmrPrefix, sizeof(T));
    return true;
  }
  // `count` items of `item` bytes at `offset` from the record start; null when outside.
  const uint8_t* At(size_t offset, size_t count, size_t item) const {
    // Dividing the remaining room avoids an overflowing count * item: in a record of 100 bytes,
    // offset 28 leaves room for 9 items of 8. A count of 0 succeeds with a non-null pointer.
    if (offset > size_ || (item && count > (size_ - offset) / item)) return nullptr;
    return bytes_ + offset;
  }
  size_t size() const { return size_; }

 private:
  const uint8_t* bytes_;
  size_t size_;
};

// A slot with the high bit set names a stock object rather than a table entry: 0x80000007 is
// GetStockObject(7). An empty or out-of-range slot gives null.
HGDIOBJ ObjectAt(const Player& p, DWORD slot) {
  if (slot & kStockSlotFlag) return GetStockObject(static_cast<int>(slot & ~kStockSlotFlag));
  if (slot >= p.table->size()) return nullptr;
  return (*p.table)[slot];
}

// Takes ownership of the object. One that has no valid slot is deleted at once, since nothing else
// would free it, and an earlier object in the slot is deleted before it is replaced. A null object
// just empties the slot.
void Store(Player& p, DWORD slot, HGDIOBJ object) {
  if (slot == 0 || (slot & kStockSlotFlag) || slot >= p.table->size()) {
    if (object) DeleteObject(object);
    return;
  }
  HGDIOBJ& entry = (*p.table)[slot];
  if (entry) DeleteObject(entry);
  entry = object;
}

// An empty result can mean either no points or points outside the record, so callers compare the
// size with the count they asked for.
std::vector<POINT> Points(const RecordView& r, size_t offset, DWORD count) {
  std::vector<POINT> out;
  const uint8_t* at = r.At(offset, count, sizeof(POINT));
  if (!at) return out;
  out.resize(count);
  std::memcpy(out.data(), at, size_t{count} * sizeof(POINT));
  return out;
}

// Returns a surface the caller must destroy, or null. A non-null result also proves that a whole
// BITMAPINFOHEADER lies at off_bmi, which callers rely on when they read biBitCount.
cairo_surface_t* RecordDib(const RecordView& r, DWORD off_bmi, DWORD cb_bmi, DWORD off_bits, DWORD cb_bits,
                           bool keep_alpha) {
  const uint8_t* info = r.At(off_bmi, cb_bmi, 1);
  const uint8_t* bits = r.At(off_bits, cb_bits, 1);
  if (!info || !bits || cb_bmi < sizeof(BITMAPINFOHEADER)) return nullptr;
  std::vector<uint8_t> aligned(info, info + cb_bmi);  // BITMAPINFO wants its own alignment
  return DibToSurface(reinterpret_cast<const BITMAPINFO*>(aligned.data()), cb_bmi, bits, cb_bits, keep_alpha);
}

void PlayBlt(Player& p, const RecordView& r) {
  EmrStretchBlt s{};
  const bool stretch = r.type() != EMR_BITBLT;
  // EMR_BITBLT ends before the source extents, so asking for the longer struct would reject a
  // valid record. Since blt is the first member, both forms fill the same fields.
  if (stretch ? !r.Params(&s) : !r.Params(&s.blt)) return;
  const EmrBitBlt& b = s.blt;
  const RECT logical{b.xDest, b.yDest, b.xDest + b.cxDest, b.yDest + b.cyDest};
  const RECT device = p.dc->ToDeviceRect(logical);
  // No bitmap in the record means an operation without a source, such as a pattern fill, so this
  // is not an error.
  if (b.cbBmiSrc == 0) {
    BlitToDevice(*p.dc, device, BlitSource{}, b.dwRop);
    return;
  }
  const bool alpha_blend = r.type() == EMR_ALPHABLEND;
  BLENDFUNCTION blend{};
  // An alpha blend record carries its BLENDFUNCTION in the four bytes that hold the raster
  // operation in the other two records.
  std::memcpy(&blend, &b.dwRop, 4);
  BlitSource source;
  source.surface = RecordDib(r, b.offBmiSrc, b.cbBmiSrc, b.offBitsSrc, b.cbBitsSrc,
                             alpha_blend && (blend.AlphaFormat & AC_SRC_ALPHA));
  if (!source.surface) return;
  // The whole stored bitmap is the source; the record's own source position and extents are not
  // consulted.
  source.rect = RECT{0, 0, cairo_image_surface_get_width(source.surface), cairo_image_surface_get_height(source.surface)};
  BITMAPINFOHEADER header{};
  // At cannot return null here, because RecordDib succeeded with the same offset and at least a
  // full header.
  std::memcpy(&header, r.At(b.offBmiSrc, 1, sizeof header), sizeof header);
  source.mono = header.biBitCount == 1;
  source.bk_color = b.crBkColorSrc;
  if (alpha_blend) {
    BlendToDevice(*p.dc, device, source, blend.SourceConstantAlpha, (blend.AlphaFormat & AC_SRC_ALPHA) != 0);
  } else {
    BlitToDevice(*p.dc, device, source, b.dwRop);
  }
  cairo_surface_destroy(source.surface);
}

void PlayStretchDib(Player& p, const RecordView& r) {
  EmrStretchDiBits s{};
  if (!r.Params(&s)) return;
  BlitSource source;
  // Alpha in the stored pixels is not kept. Unlike in PlayBlt, a record without a usable bitmap
  // draws nothing.
  source.surface = RecordDib(r, s.offBmiSrc, s.cbBmiSrc, s.offBitsSrc, s.cbBitsSrc, false);
  if (!source.surface) return;
  source.rect = RECT{0, 0, cairo_image_surface_get_width(source.surface), cairo_image_surface_get_height(source.surface)};
  const RECT logical{s.xDest, s.yDest, s.xDest + s.cxDest, s.yDest + s.cyDest};
  BlitToDevice(*p.dc, p.dc->ToDeviceRect(logical), source, s.dwRop);
  cairo_surface_destroy(source.surface);
}

// Clip selection is finished first and returns; fill, frame, paint and invert then share one path
// that finds the region data behind their differently sized parameters. Bad region data leaves the
// target untouched.
void PlayRegion(Player& p, const RecordView& r) {
  const DWORD type = r.type();
  size_t head = 0;
  DWORD cb = 0, slot = 0;
  SIZEL stroke{1, 1};
  if (type == EMR_EXTSELECTCLIPRGN) {
    EmrExtSelectClipRgn s{};
    if (!r.Params(&s)) return;
    // Without region data the mode is applied to a null region, which is how a recording that
    // removes its clip is repeated.
    if (s.cbRgnData == 0) {
      SelectClipRegion(*p.dc, nullptr, static_cast<int>(s.iMode));
      return;
    }
    const uint8_t* data = r.At(kEmrPrefix + sizeof s, s.cbRgnData, 1);
    Region region;
    if (!data || !ParseRegionData(data, s.cbRgnData, &region)) return;
    // Region data is already in the metafile's device pixels, so it goes through the post
    // transform alone. Sending it through the logical mapping as well would scale it twice.
    const Region device = TransformRegion(region, p.dc->state.post);
    SelectClipRegion(*p.dc, &device, static_cast<int>(s.iMode));
    return;
  }
  if (type == EMR_FILLRGN) {
    EmrFillRgn s{};
    if (!r.Params(&s)) return;
    head = sizeof s, cb = s.cbRgnData, slot = s.ihBrush;
  } else if (type == EMR_FRAMERGN) {
    EmrFrameRgn s{};
    if (!r.Params(&s)) return;
    head = sizeof s, cb = s.cbRgnData, slot = s.ihBrush, stroke = s.szlStroke;
  } else {
    // Paint and invert records have the same layout, so one struct reads both.
    EmrInvertRgn s{};
    if (!r.Params(&s)) return;
    head = sizeof s, cb = s.cbRgnData;
  }
  const uint8_t* data = r.At(kEmrPrefix + head, cb, 1);
  Region region;
  if (!data || !ParseRegionData(data, cb, &region)) return;
  const Region device = TransformRegion(region, p.dc->state.post);
  switch (type) {
    case EMR_FILLRGN:
      FillDeviceRegion(*p.dc, device, ResolveBrush(*p.dc, static_cast<HBRUSH>(ObjectAt(p, slot))), 0xF0);
      break;
    case EMR_FRAMERGN: {
      // The stroke is in logical units. A mirrored mapping can make it negative and a reducing one
      // can make it 0, so the frame is held to at least 1 pixel each way.
      const int w = std::max(1, std::abs(p.dc->DeviceWidthOf(stroke.cx)));
      const int h = std::max(1, std::abs(p.dc->DeviceHeightOf(stroke.cy)));
      FillDeviceRegion(*p.dc, RegionFrame(device, w, h), ResolveBrush(*p.dc, static_cast<HBRUSH>(ObjectAt(p, slot))),
                       0xF0);
      break;
    }
    case EMR_PAINTRGN: FillDeviceRegion(*p.dc, device, SelectedBrush(*p.dc), 0xF0); break;
    default: FillDeviceRegion(*p.dc, device, BrushView{}, 0x55); break;
  }
}

// Replays object creation, selection and deletion against the slot table. Creation records name
// the slot they fill, and later records find the object there through ObjectAt.
void PlayObject(Player& p, const RecordView& r) {
  switch (r.type()) {
    case EMR_CREATEPEN: {
      EmrCreatePen s{};
      if (r.Params(&s)) Store(p, s.ihPen, CreatePenIndirect(&s.lopn));
      break;
    }
    case EMR_EXTCREATEPEN: {
      EmrExtCreatePen s{};
      if (!r.Params(&s)) break;
      // The entries are checked against the record before the vector is sized, so an absurd count
      // cannot cause a huge allocation.
      const uint8_t* entries = r.At(kEmrPrefix + sizeof s, s.elpNumEntries, 4);
      if (!entries) break;
      std::vector<DWORD> styles(s.elpNumEntries);
      if (!styles.empty()) std::memcpy(styles.data(), entries, styles.size() * 4);
      const LOGBRUSH brush{s.elpBrushStyle, s.elpColor, s.elpHatch};
      Store(p, s.ihPen, ExtCreatePen(s.elpPenStyle, s.elpWidth, &brush, s.elpNumEntries,
                                     styles.empty() ? nullptr : styles.data()));
      break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
      EmrCreateBrush s{};
      if (!r.Params(&s)) break;
      const LOGBRUSH brush{s.lb.lbStyle, s.lb.lbColor, s.lb.lbHatch};
      // For BS_PATTERN, lbHatch would be a bitmap handle, which means nothing outside the process
      // that recorded it. The slot is emptied instead.
      Store(p, s.ihBrush, brush.lbStyle == BS_PATTERN ? nullptr : CreateBrushIndirect(&brush));
      break;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT: {
      EmrCreateDibPatternBrush s{};
      if (!r.Params(&s)) break;
      cairo_surface_t* pattern = RecordDib(r, s.offBmi, s.cbBmi, s.offBits, s.cbBits, false);
      if (!pattern) break;
      BITMAPINFOHEADER header{};
      std::memcpy(&header, r.At(s.offBmi, 1, sizeof header), sizeof header);
      // CreatePatternBrush wants an HBITMAP, so a temporary one is made and its surface swapped
      // for the decoded pattern. A depth of 1 is kept for monochrome patterns; others become 32.
      HBITMAP bitmap = CreateBitmapObject(cairo_image_surface_get_width(pattern), cairo_image_surface_get_height(pattern),
                                          header.biBitCount == 1 ? 1 : 32);
      if (BitmapObject* object = LookupBitmap(bitmap)) {
        cairo_surface_destroy(object->surface);
        // The bitmap takes its own reference, so the local one can be dropped below whether or not
        // the lookup worked. The temporary bitmap is deleted only after the brush has been made
        // from it.
        object->surface = cairo_surface_reference(pattern);
      }
      cairo_surface_destroy(pattern);
      Store(p, s.ihBrush, CreatePatternBrush(bitmap));
      DeleteObject(bitmap);
      break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
      EmrExtCreateFont s{};
      if (r.Params(&s)) Store(p, s.ihFont, CreateFontIndirectW(&s.elfw));
      break;
    }
    case EMR_SELECTOBJECT: {
      DWORD slot = 0;
      if (!r.Params(&slot)) break;
      // An empty slot is ignored, so the previous selection stays in force.
      if (HGDIOBJ object = ObjectAt(p, slot)) SelectObject(p.hdc, object);
      break;
    }
    case EMR_DELETEOBJECT: {
      DWORD slot = 0;
      // Stock objects are never deleted: their slot numbers have the high bit set and lie past the
      // end of a metafile's table.
      if (!r.Params(&slot) || slot == 0 || slot >= p.table->size()) break;
      HGDIOBJ& entry = (*p.table)[slot];
      if (entry && DeleteObject(entry)) entry = nullptr;  // a selected one waits for the end
      break;
    }
    default: break;
  }
}

void PlayText(Player& p, const RecordView& r) {
  EmrExtTextOutW s{};
  if (!r.Params(&s)) return;
  const EmrText& t = s.emrtext;
  const uint8_t* chars = r.At(t.offString, t.nChars, 2);
  if (!chars) return;
  std::vector<WCHAR> text(t.nChars);
  if (t.nChars) std::memcpy(text.data(), chars, size_t{t.nChars} * 2);
  std::vector<INT> dx;
  // An offset of 0 means the record has no spacing array, and the text falls back to the font's
  // own advances.
  if (t.offDx) {
    // This option stores a horizontal and a vertical step per character, so 5 characters need 10
    // values instead of 5.
    const size_t count = size_t{t.nChars} * ((t.fOptions & 0x2000) ? 2 : 1);
    const uint8_t* at = r.At(t.offDx, count, 4);
    if (!at) return;
    dx.resize(count);
    if (count) std::memcpy(dx.data(), at, count * 4);
  }
  const RECT rect{t.rcl.left, t.rcl.top, t.rcl.right, t.rcl.bottom};
  // The record holds a rectangle in any case, but it is passed on only when an option makes use of
  // it.
  const bool has_rect = (t.fOptions & (0x0002 | 0x0004)) != 0;  // ETO_OPAQUE, ETO_CLIPPED
  ExtTextOutW(p.hdc, t.ptlReference.x, t.ptlReference.y, t.fOptions, has_rect ? &rect : nullptr, text.data(),
              t.nChars, dx.empty() ? nullptr : dx.data());
}

// This helper and the two below read one, two or four values and call f with them. A record too
// short for them never reaches f, so the target's state does not change.
template <typename F>
void WithDword(const RecordView& r, F f) {
  DWORD v = 0;
  if (r.Params(&v)) f(v);
}
template <typename F>
void WithPair(const RecordView& r, F f) {
  LONG v[2] = {0, 0};
  if (r.Params(&v)) f(v[0], v[1]);
}
template <typename F>
void WithBox(const RecordView& r, F f) {
  LONG v[4] = {0, 0, 0, 0};
  if (r.Params(&v)) f(v[0], v[1], v[2], v[3]);
}

void PlayPoly(Player& p, const RecordView& r) {
  EmrPoly s{};
  if (!r.Params(&s)) return;
  const std::vector<POINT> points = Points(r, kEmrPrefix + sizeof s, s.cptl);
  // A size mismatch means the points ran past the record. Empty lists are dropped too, so the
  // drawing calls below get at least one point.
  if (points.size() != s.cptl || points.empty()) return;
  switch (r.type()) {
    case EMR_POLYLINE: Polyline(p.hdc, points.data(), int(points.size())); break;
    case EMR_POLYGON: Polygon(p.hdc, points.data(), int(points.size())); break;
    case EMR_POLYLINETO: PolylineTo(p.hdc, points.data(), DWORD(points.size())); break;
    default: break;
  }
}

void PlayPolyPolygon(Player& p, const RecordView& r) {
  EmrPolyPoly s{};
  if (!r.Params(&s) || s.nPolys == 0) return;
  const uint8_t* counts_at = r.At(kEmrPrefix + sizeof s, s.nPolys, 4);
  if (!counts_at) return;
  std::vector<INT> counts(s.nPolys);
  std::memcpy(counts.data(), counts_at, counts.size() * 4);
  // The sum is 64 bits wide so that large counts cannot wrap round to a matching total. It must
  // equal cptl, as PolyPolygon takes its points by these counts.
  uint64_t total = 0;
  for (INT c : counts) total += uint64_t(c < 0 ? 0 : c);
  if (total != s.cptl) return;
  // The points follow the counts, so with two polygons they start at 8 + 24 + 2 * 4 = 40.
  const std::vector<POINT> points = Points(r, kEmrPrefix + sizeof s + counts.size() * 4, s.cptl);
  if (points.size() != s.cptl) return;
  PolyPolygon(p.hdc, points.data(), counts.data(), int(counts.size()));
}

void PlayGradient(Player& p, const RecordView& r) {
  EmrGradientFill s{};
  if (!r.Params(&s) || s.ulMode > GRADIENT_FILL_TRIANGLE) return;
  const uint8_t* vertices = r.At(kEmrPrefix + sizeof s, s.nVer, sizeof(TRIVERTEX));
  if (!vertices) return;
  // A triangle names three vertices of 4 bytes each, while the rectangle modes name two corners.
  const size_t mesh_item = s.ulMode == GRADIENT_FILL_TRIANGLE ? 12 : 8;
  // The meshes follow the vertices, which take 16 bytes apiece: with 4 vertices they start at 8 +
  // 28 + 64 = 100.
  const uint8_t* meshes = r.At(kEmrPrefix + sizeof s + size_t{s.nVer} * sizeof(TRIVERTEX), s.nTri, mesh_item);
  if (!meshes) return;
  std::vector<TRIVERTEX> v(s.nVer);
  if (!v.empty()) std::memcpy(v.data(), vertices, v.size() * sizeof(TRIVERTEX));
  std::vector<uint8_t> m(meshes, meshes + size_t{s.nTri} * mesh_item);
  if (v.empty() || m.empty()) return;
  GradientFill(p.hdc, v.data(), s.nVer, m.data(), s.nTri, s.ulMode);
}

// Turns one record back into the GDI call it stands for. The calls go through the public functions
// on hdc, so the target's current mapping, clip and post transform apply to them as to direct
// drawing.
void PlayRecord(Player& p, const ENHMETARECORD* record) {
  const RecordView r(record);
  HDC hdc = p.hdc;
  switch (r.type()) {
    case EMR_HEADER:
    case EMR_EOF:
    case EMR_GDICOMMENT: break;
    case EMR_SETMAPMODE: WithDword(r, [hdc](DWORD v) { SetMapMode(hdc, int(v)); }); break;
    case EMR_SETWINDOWEXTEX: WithPair(r, [hdc](LONG x, LONG y) { SetWindowExtEx(hdc, x, y, nullptr); }); break;
    case EMR_SETWINDOWORGEX: WithPair(r, [hdc](LONG x, LONG y) { SetWindowOrgEx(hdc, x, y, nullptr); }); break;
    case EMR_SETVIEWPORTEXTEX: WithPair(r, [hdc](LONG x, LONG y) { SetViewportExtEx(hdc, x, y, nullptr); }); break;
    case EMR_SETVIEWPORTORGEX: WithPair(r, [hdc](LONG x, LONG y) { SetViewportOrgEx(hdc, x, y, nullptr); }); break;
    case EMR_SETBRUSHORGEX: WithPair(r, [hdc](LONG x, LONG y) { SetBrushOrgEx(hdc, x, y, nullptr); }); break;
    case EMR_SETBKMODE: WithDword(r, [hdc](DWORD v) { SetBkMode(hdc, int(v)); }); break;
    case EMR_SETPOLYFILLMODE: WithDword(r, [hdc](DWORD v) { SetPolyFillMode(hdc, int(v)); }); break;
    case EMR_SETROP2: WithDword(r, [hdc](DWORD v) { SetROP2(hdc, int(v)); }); break;
    case EMR_SETSTRETCHBLTMODE: WithDword(r, [hdc](DWORD v) { SetStretchBltMode(hdc, int(v)); }); break;
    case EMR_SETTEXTALIGN: WithDword(r, [hdc](DWORD v) { SetTextAlign(hdc, v); }); break;
    case EMR_SETTEXTCOLOR: WithDword(r, [hdc](DWORD v) { SetTextColor(hdc, v); }); break;
    case EMR_SETBKCOLOR: WithDword(r, [hdc](DWORD v) { SetBkColor(hdc, v); }); break;
    case kEmrSetTextCharacterExtra: WithDword(r, [hdc](DWORD v) { SetTextCharacterExtra(hdc, int(v)); }); break;
    case EMR_SETTEXTJUSTIFICATION: WithPair(r, [hdc](LONG e, LONG b) { SetTextJustification(hdc, e, b); }); break;
    case EMR_MOVETOEX: WithPair(r, [hdc](LONG x, LONG y) { MoveToEx(hdc, x, y, nullptr); }); break;
    case EMR_LINETO: WithPair(r, [hdc](LONG x, LONG y) { LineTo(hdc, x, y); }); break;
    case EMR_OFFSETCLIPRGN: WithPair(r, [hdc](LONG x, LONG y) { OffsetClipRgn(hdc, x, y); }); break;
    case EMR_SAVEDC: SaveDC(hdc); break;
    case EMR_RESTOREDC: {
      LONG relative = 0;
      // Only relative levels are followed; an absolute level would count saves made on the target
      // before playback began.
      if (!r.Params(&relative) || relative >= 0) break;
      const int depth = int(p.dc->saved.size());
      // With a base depth of 1, a restore by -1 at depth 1 gives 1 > 1 and is skipped, which
      // protects the state BeginPlayback saved. At depth 2, after a recorded SaveDC, it gives 2 >
      // 1 and goes ahead.
      if (depth + relative + 1 > p.base_depth) RestoreDC(hdc, relative);
      break;
    }
    case EMR_INTERSECTCLIPRECT:
      WithBox(r, [hdc](LONG l, LONG t, LONG rr, LONG b) { IntersectClipRect(hdc, l, t, rr, b); });
      break;
    case EMR_EXCLUDECLIPRECT:
      WithBox(r, [hdc](LONG l, LONG t, LONG rr, LONG b) { ExcludeClipRect(hdc, l, t, rr, b); });
      break;
    case EMR_RECTANGLE: WithBox(r, [hdc](LONG l, LONG t, LONG rr, LONG b) { Rectangle(hdc, l, t, rr, b); }); break;
    case EMR_ELLIPSE: WithBox(r, [hdc](LONG l, LONG t, LONG rr, LONG b) { Ellipse(hdc, l, t, rr, b); }); break;
    case EMR_ROUNDRECT: {
      EmrRoundRect s{};
      if (r.Params(&s))
        RoundRect(hdc, s.rclBox.left, s.rclBox.top, s.rclBox.right, s.rclBox.bottom, s.szlCorner.cx, s.szlCorner.cy);
      break;
    }
    case EMR_SETPIXELV: {
      EmrSetPixel s{};
      if (r.Params(&s)) SetPixel(hdc, s.ptlPixel.x, s.ptlPixel.y, s.crColor);
      break;
    }
    case EMR_POLYLINE:
    case EMR_POLYGON:
    case EMR_POLYLINETO: PlayPoly(p, r); break;
    case EMR_POLYPOLYGON: PlayPolyPolygon(p, r); break;
    case EMR_CREATEPEN:
    case EMR_EXTCREATEPEN:
    case EMR_CREATEBRUSHINDIRECT:
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_EXTCREATEFONTINDIRECTW:
    case EMR_SELECTOBJECT:
    case EMR_DELETEOBJECT: PlayObject(p, r); break;
    case EMR_EXTSELECTCLIPRGN:
    case EMR_FILLRGN:
    case EMR_FRAMERGN:
    case EMR_PAINTRGN:
    case EMR_INVERTRGN: PlayRegion(p, r); break;
    case EMR_BITBLT:
    case EMR_STRETCHBLT:
    case EMR_ALPHABLEND: PlayBlt(p, r); break;
    case EMR_STRETCHDIBITS: PlayStretchDib(p, r); break;
    case EMR_GRADIENTFILL: PlayGradient(p, r); break;
    case EMR_EXTTEXTOUTW: PlayText(p, r); break;
    default: break;  // records this GDI does not write are skipped
  }
}

// Sets up the target for playback; returns the SaveDC level to restore.
int BeginPlayback(DeviceContext& dc, const ENHMETAHEADER& header, const RECT& rect) {
  // The save comes first so that EndPlayback can bring back everything changed below.
  const int level = SaveDC(dc.handle);
  const int dpi_x = MetafileDpiX(header), dpi_y = MetafileDpiY(header);
  const RECTL& f = header.rclFrame;
  // Converts the frame from .01 mm to the metafile's own pixels: an edge at 2540 with 96 dpi is
  // pixel 96.
  const int64_t fx0 = RoundDiv(int64_t{f.left} * dpi_x, 2540), fx1 = RoundDiv(int64_t{f.right} * dpi_x, 2540);
  const int64_t fy0 = RoundDiv(int64_t{f.top} * dpi_y, 2540), fy1 = RoundDiv(int64_t{f.bottom} * dpi_y, 2540);
  const Mapping& m = dc.state.mapping;
  PostTransform post;
  // The order is metafile pixels to the logical rectangle, through the target's mapping, then
  // through any post transform already in force, which lets playback be nested. They are joined
  // before rounding, so errors do not add up. m refers to the live state, so this must be done
  // before dc.state is replaced.
  post.x = Compose(Compose(FrameAxis(fx0, fx1, rect.left, rect.right),
                           MappingAxis(m.window_org.x, m.window_ext.cx, m.viewport_org.x, m.viewport_ext.cx)),
                   dc.state.post.x);
  post.y = Compose(Compose(FrameAxis(fy0, fy1, rect.top, rect.bottom),
                           MappingAxis(m.window_org.y, m.window_ext.cy, m.viewport_org.y, m.viewport_ext.cy)),
                   dc.state.post.y);
  // Read while the old state is still in place; afterwards the target's own clip could no longer
  // be worked out.
  std::shared_ptr<Region> clip = dc.EffectiveClip();
  DcState fresh;
  // The bitmap is carried over because the DC still draws on it. The other attributes start at
  // their defaults, so the target's settings do not leak into the recording.
  fresh.bitmap = dc.state.bitmap;
  fresh.post = post;
  fresh.meta = clip;
  fresh.pen = static_cast<HPEN>(GetStockObject(BLACK_PEN));
  fresh.brush = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  fresh.font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  dc.state = fresh;
  dc.ClipChanged();
  return level;
}

// Restoring comes first because it deselects the objects the records selected; one still selected
// could not be deleted. This also frees those that an EMR_DELETEOBJECT record had to leave behind.
void EndPlayback(DeviceContext& dc, int level, std::vector<HGDIOBJ>& table) {
  RestoreDC(dc.handle, level);
  for (HGDIOBJ& object : table) {
    if (object) DeleteObject(object);
    object = nullptr;
  }
}

// Needs no checks of its own, since CheckMetafileBytes has shown that the sizes tile the bytes
// exactly. The pointers lead into the metafile and are valid only as long as it exists.
std::vector<const ENHMETARECORD*> Records(const EnhMetafile& metafile) {
  std::vector<const ENHMETARECORD*> out;
  size_t at = 0;
  while (at < metafile.bytes.size()) {
    const auto* record = reinterpret_cast<const ENHMETARECORD*>(metafile.bytes.data() + at);
    out.push_back(record);
    at += record->nSize;
  }
  return out;
}

}  // namespace
}  // namespace qdwin::gdi

using namespace qdwin::gdi;

QDWIN_API BOOL EnumEnhMetaFile(HDC hdc, HENHMETAFILE metafile, ENHMFENUMPROC callback, LPVOID data, const RECT* rect) {
  const EnhMetafile* object = LookupMetafile(metafile);
  if (!object || !callback) return FALSE;
  DeviceContext* dc = hdc ? LookupDC(hdc) : nullptr;
  // Without a DC the records are just listed and no rectangle is needed; with one, the rectangle
  // is required to place the frame.
  if (hdc && (!dc || !rect)) return FALSE;
  // At least one slot is made even if the header says 0, because table[0] is written next.
  const int handles = std::max<int>(1, object->header().nHandles);
  std::vector<HGDIOBJ> table(size_t(handles), nullptr);
  table[0] = metafile;
  int level = 0;
  if (dc) level = BeginPlayback(*dc, object->header(), *rect);
  BOOL result = TRUE;
  for (const ENHMETARECORD* record : Records(*object)) {
    // The callback gets the live table, so objects it makes by PlayEnhMetaFileRecord are there for
    // later records. A zero return stops the loop, but the cleanup below still runs.
    if (!callback(hdc, reinterpret_cast<HANDLETABLE*>(table.data()), record, handles, reinterpret_cast<LPARAM>(data))) {
      result = FALSE;
      break;
    }
  }
  // Slot 0 holds the caller's metafile handle, so it is cleared before the cleanup deletes what is
  // left in the table.
  table[0] = nullptr;
  if (dc) {
    EndPlayback(*dc, level, table);
  } else {
    for (HGDIOBJ o : table) {
      if (o) DeleteObject(o);
    }
  }
  return result;
}

// Plays one record, usually from an EnumEnhMetaFile callback. The caller's table is copied into a
// vector so that the slot checks know its length.
QDWIN_API BOOL PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE table, const ENHMETARECORD* record, UINT objects) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !table || !record || record->nSize < 8) return FALSE;
  std::vector<HGDIOBJ> slots(table->objectHandle, table->objectHandle + objects);
  Player player{hdc, dc, &slots, 0};
  PlayRecord(player, record);
  // Objects the record made are handed back to the caller's table.
  std::copy(slots.begin(), slots.end(), table->objectHandle);
  return TRUE;
}

QDWIN_API BOOL PlayEnhMetaFile(HDC hdc, HENHMETAFILE metafile, const RECT* rect) {
  DeviceContext* dc = LookupDC(hdc);
  const EnhMetafile* object = LookupMetafile(metafile);
  if (!dc || !object || !rect) return FALSE;
  // As in EnumEnhMetaFile, the table has at least one slot. The records' objects live in it until
  // EndPlayback deletes them.
  std::vector<HGDIOBJ> table(std::max<size_t>(1, object->header().nHandles), nullptr);
  const int level = BeginPlayback(*dc, object->header(), *rect);
  // The level from BeginPlayback becomes the floor for recorded restores, so EndPlayback still
  // finds the saved state.
  Player player{hdc, dc, &table, level};
  // A skipped record does not stop playback or change the result: TRUE means the arguments were
  // valid, not that everything was drawn.
  for (const ENHMETARECORD* record : Records(*object)) PlayRecord(player, record);
  EndPlayback(*dc, level, table);
  return TRUE;
}
