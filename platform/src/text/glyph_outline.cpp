// GetGlyphOutlineW: metrics (GGO_METRICS) and outlines (GGO_NATIVE, GGO_BEZIER) of outline
// fonts, in device pixels of the DC (as on Windows), y up from the baseline. Outlines are
// unhinted: the same glyph outline whatever GGO_UNHINTED says. GGO_NATIVE gives the face's
// own curves (quadratic for TrueType outlines, cubic for CFF); GGO_BEZIER always cubic.
// Bitmap formats are not offered.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "qdwin/gdi.h"
#include "text/c_boundary.h"
#include "text/selected_font.h"

#include FT_OUTLINE_H

using namespace qdwin::text;

namespace {

// The whole part carries the sign and the fraction always adds: -0.5 is value -1 with fract
// 0x8000.
int64_t FixedOf(const FIXED& f) { return (static_cast<int64_t>(f.value) << 16) | f.fract; }

FIXED FixedFrom26Dot6(FT_Pos v) {
  // Six fraction bits become sixteen, hence 2^10. 96 (1.5 pixels) gives 98304, split into value 1
  // and fract 0x8000.
  const int64_t fixed = static_cast<int64_t>(v) * 1024;  // 26.6 to 16.16
  FIXED out;
  out.value = static_cast<SHORT>(fixed >> 16);
  out.fract = static_cast<WORD>(fixed & 0xFFFF);
  return out;
}

POINTFX PointFrom(const FT_Vector& v) { return POINTFX{FixedFrom26Dot6(v.x), FixedFrom26Dot6(v.y)}; }

// Writes TTPOLYGONHEADER / TTPOLYCURVE records for an outline, walking it with FreeType's
// decomposer (which starts each contour with a move and closes it with a line when needed).
class OutlineWriter {
 public:
  explicit OutlineWriter(bool cubic) : cubic_(cubic) {}

  // The lambdas capture nothing, so they convert to FreeType's C callbacks; the writer travels as
  // the user pointer. A callback returns 0 to let the walk go on.
  bool Convert(FT_Outline& outline) {
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* self) { return static_cast<OutlineWriter*>(self)->MoveTo(*to); };
    funcs.line_to = [](const FT_Vector* to, void* self) { return static_cast<OutlineWriter*>(self)->LineTo(*to); };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* self) {
      return static_cast<OutlineWriter*>(self)->ConicTo(*control, *to);
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self) {
      return static_cast<OutlineWriter*>(self)->CubicTo(*c1, *c2, *to);
    };
    const bool ok = FT_Outline_Decompose(&outline, &funcs, this) == 0;
    // FreeType signals only the start of a contour, so the last one has to be closed here.
    EndContour();
    return ok;
  }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

 private:
  int MoveTo(const FT_Vector& to) {
    EndContour();
    // An offset rather than a pointer, since bytes_ may move as it grows. EndContour uses it to
    // fill in the size, which is still 0 when the header is written.
    header_ = bytes_.size();
    open_ = true;
    TTPOLYGONHEADER header{};
    header.dwType = TT_POLYGON_TYPE;
    header.pfxStart = PointFrom(to);
    Put(&header, sizeof(header));
    current_ = to;
    return 0;
  }
  int LineTo(const FT_Vector& to) {
    Add(TT_PRIM_LINE, {to});
    current_ = to;
    return 0;
  }
  int ConicTo(const FT_Vector& control, const FT_Vector& to) {
    // Each control point lies two thirds of the way from its end point to the quadratic one: for
    // 0, 30, 60 the cubic controls are 20 and 40.
    if (cubic_) {
      // A quadratic curve as the cubic that traces it.
      const FT_Vector c1{current_.x + (control.x - current_.x) * 2 / 3, current_.y + (control.y - current_.y) * 2 / 3};
      const FT_Vector c2{to.x + (control.x - to.x) * 2 / 3, to.y + (control.y - to.y) * 2 / 3};
      Add(TT_PRIM_CSPLINE, {c1, c2, to});
    } else {
      Add(TT_PRIM_QSPLINE, {control, to});
    }
    // The format stores no start point for a curve, so the next quadratic needs this one's end to
    // be converted.
    current_ = to;
    return 0;
  }
  int CubicTo(const FT_Vector& c1, const FT_Vector& c2, const FT_Vector& to) {
    Add(TT_PRIM_CSPLINE, {c1, c2, to});
    current_ = to;
    return 0;
  }
  // Does nothing before the first contour, so MoveTo can call it every time.
  void EndContour() {
    if (!open_) return;
    // Pending points must be written before the size is taken. A 16 byte header and one record of
    // three line points (4 + 24 bytes) give 44.
    Flush();
    const DWORD size = static_cast<DWORD>(bytes_.size() - header_);
    std::memcpy(bytes_.data() + header_, &size, sizeof(size));
    open_ = false;
  }
  // Consecutive segments of one kind share a record; a QSPLINE record holds one curve.
  void Add(WORD type, std::initializer_list<FT_Vector> points) {
    // Two lines in a row become one record with two points and two cubics one with six, but two
    // quadratics become two records.
    if (type != run_type_ || type == TT_PRIM_QSPLINE) Flush();
    run_type_ = type;
    for (const FT_Vector& p : points) run_.push_back(PointFrom(p));
  }
  void Flush() {
    if (run_.empty()) return;
    // Each record starts with its type and point count, so points wait in run_ until the count is
    // known.
    const WORD header[2] = {run_type_, static_cast<WORD>(run_.size())};
    Put(header, sizeof(header));
    Put(run_.data(), run_.size() * sizeof(POINTFX));
    run_.clear();
    // Type 0 is none of the primitive types, so the next Add starts a new run.
    run_type_ = 0;
  }
  void Put(const void* data, size_t bytes) {
    const auto* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + bytes);
  }

  bool cubic_;
  bool open_ = false;
  std::vector<uint8_t> bytes_;
  size_t header_ = 0;
  FT_Vector current_{0, 0};
  WORD run_type_ = 0;
  std::vector<POINTFX> run_;
};

DWORD GlyphOutline(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size, LPVOID buffer,
                   const MAT2* matrix) {
  if (matrix == nullptr) return GDI_ERROR;
  // The two modifier flags are removed so that the format itself can be compared.
  const UINT kind = format & ~static_cast<UINT>(GGO_GLYPH_INDEX | GGO_UNHINTED);
  if (kind != GGO_METRICS && kind != GGO_NATIVE && kind != GGO_BEZIER) return GDI_ERROR;
  SelectedFont sel;
  if (!GetSelectedFont(dc, &sel)) return GDI_ERROR;
  const SizedFont& sized = *sel.sized;
  const FontFile& file = sized.File();
  if (file.IsBitmap()) return GDI_ERROR;
  const uint32_t glyph = (format & GGO_GLYPH_INDEX) ? character : file.GlyphOf(character);

  // Held to the end of the function: the size and the loaded glyph belong to the shared face, and
  // another thread's load would replace the outline being read.
  std::lock_guard<std::mutex> guard(file.Lock());
  FT_Face face = file.LockedFace();
  // The pixel size is set on every call because other sizes use the same face.
  if (FT_Set_Pixel_Sizes(face, static_cast<FT_UInt>(sized.PpemX()), static_cast<FT_UInt>(sized.PpemY())) != 0 ||
      FT_Load_Glyph(face, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return GDI_ERROR;
  }
  FT_Outline& outline = face->glyph->outline;
  // FT_Matrix is ordered xx, xy, yx, yy, so eM21 comes second: x' = eM11 * x + eM21 * y.
  FT_Matrix transform{static_cast<FT_Fixed>(FixedOf(matrix->eM11)), static_cast<FT_Fixed>(FixedOf(matrix->eM21)),
                      static_cast<FT_Fixed>(FixedOf(matrix->eM12)), static_cast<FT_Fixed>(FixedOf(matrix->eM22))};
  const bool identity = transform.xx == 0x10000 && transform.yy == 0x10000 && transform.xy == 0 && transform.yx == 0;
  // Changes the loaded outline in place, so the box and the written curves both see the matrix.
  if (!identity) FT_Outline_Transform(&outline, &transform);

  if (metrics != nullptr) {
    FT_BBox box{};
    // The control box encloses control points as well, so it can be larger than the curve itself.
    FT_Outline_Get_CBox(&outline, &box);
    GLYPHMETRICS gm{};
    if (outline.n_points == 0) {
      gm.gmBlackBoxX = gm.gmBlackBoxY = 1;  // empty glyphs have a 1x1 box, as on Windows
    } else {
      // Rounds outwards to whole pixels, for negative values too. In 1/64 pixels, a box from -10
      // to 130 becomes -64 to 192, which is 4 pixels wide.
      const FT_Pos left = box.xMin & ~63, bottom = box.yMin & ~63;
      const FT_Pos right = (box.xMax + 63) & ~63, top = (box.yMax + 63) & ~63;
      // At least one pixel, even for an outline with no width.
      gm.gmBlackBoxX = static_cast<UINT>(std::max<FT_Pos>(64, right - left) >> 6);
      gm.gmBlackBoxY = static_cast<UINT>(std::max<FT_Pos>(64, top - bottom) >> 6);
      gm.gmptGlyphOrigin = POINT{static_cast<LONG>(left >> 6), static_cast<LONG>(top >> 6)};
    }
    // Starts from the whole-pixel advance that text layout uses, not from the outline, and turns
    // with the matrix.
    FT_Vector advance{static_cast<FT_Pos>(sized.GlyphAdvance(glyph)) * 64, 0};
    if (!identity) FT_Vector_Transform(&advance, &transform);
    gm.gmCellIncX = static_cast<SHORT>((advance.x + 32) >> 6);
    // Adding 32 rounds to the nearest pixel. The sign flips because the cell increment counts
    // downwards in device space.
    gm.gmCellIncY = static_cast<SHORT>(-((advance.y + 32) >> 6));
    *metrics = gm;
  }
  // For metrics the buffer and size are ignored.
  if (kind == GGO_METRICS) return 1;
  OutlineWriter writer(kind == GGO_BEZIER);
  if (!writer.Convert(outline)) return GDI_ERROR;
  const std::vector<uint8_t>& bytes = writer.Bytes();
  // A null buffer or zero size asks how many bytes are needed; a glyph without contours needs 0.
  if (buffer == nullptr || size == 0) return static_cast<DWORD>(bytes.size());
  // A short buffer is left untouched, though metrics have been filled in by now.
  if (size < bytes.size()) return GDI_ERROR;
  std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<DWORD>(bytes.size());
}

}  // namespace

QDWIN_API DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                                 LPVOID buffer, const MAT2* matrix) {
  return Guarded<DWORD>(GDI_ERROR, [&] { return GlyphOutline(dc, character, format, metrics, size, buffer, matrix); });
}
