// Enhanced metafiles as SVG (see emf_conversion.h). The player keeps the GDI state the
// records change (mapping, pen, brush, font, text colour and alignment, current position)
// and draws each shape through the module's own calls on the new document.
#include "emf_conversion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include "document_access.h"
#include "qdwin/kernel.h"

namespace qdsvg {
namespace {

constexpr DWORD kSignature = 0x464D4520;  // " EMF"
// This high bit in a select record's index means a stock object rather than an entry of the
// player's object table.
constexpr DWORD kStockFlag = 0x80000000u;

enum Record : DWORD {
  kHeader = 1, kPolyBezier = 2, kPolygon = 3, kPolyline = 4, kPolyBezierTo = 5, kPolylineTo = 6,
  kPolyPolyline = 7, kPolyPolygon = 8, kSetWindowExt = 9, kSetWindowOrg = 10, kSetViewportExt = 11,
  kSetViewportOrg = 12, kEof = 14, kSetMapMode = 17, kSetTextAlign = 22, kSetTextColor = 24,
  kMoveTo = 27, kExcludeClipRect = 29, kIntersectClipRect = 30, kSaveDc = 33, kRestoreDc = 34,
  kSelectObject = 37, kCreatePen = 38, kCreateBrush = 39, kDeleteObject = 40, kEllipse = 42,
  kRectangle = 43, kRoundRect = 44, kLineTo = 54, kExtSelectClipRgn = 75, kBitBlt = 76,
  kStretchBlt = 77, kStretchDiBits = 81, kExtCreateFont = 82, kExtTextOutW = 84, kPolyBezier16 = 85,
  kPolygon16 = 86, kPolyline16 = 87, kPolyBezierTo16 = 88, kPolylineTo16 = 89, kPolyPolyline16 = 90,
  kPolyPolygon16 = 91, kExtCreatePen = 95,
};

// Little-endian reads inside one record; every read is checked against the record's size.
class RecordReader {
 public:
  RecordReader(const BYTE* data, size_t size) : data_(data), size_(size) {}
  // The subtraction runs only once offset is known to be within size_, so it can't wrap, and a
  // huge offset or length taken from the data is refused. U32, I32, I16 and At don't check for
  // themselves, so a caller must have passed Has for the range first.
  bool Has(size_t offset, size_t bytes) const { return offset <= size_ && bytes <= size_ - offset; }
  DWORD U32(size_t offset) const {
    DWORD v;
    // Copied with memcpy because the metafile's bytes need not be aligned for a DWORD.
    std::memcpy(&v, data_ + offset, 4);
    return v;
  }
  LONG I32(size_t offset) const { return static_cast<LONG>(U32(offset)); }
  SHORT I16(size_t offset) const {
    SHORT v;
    std::memcpy(&v, data_ + offset, 2);
    return v;
  }
  const BYTE* At(size_t offset) const { return data_ + offset; }
  size_t Size() const { return size_; }

 private:
  const BYTE* data_;
  size_t size_;
};

// A width of 0 stays 0 after mapping. When visible is false, outlines are cleared and open lines
// are skipped altogether.
struct Pen { bool visible = true; COLORREF colour = 0; LONG width = 0; };
struct Brush { bool visible = true; COLORREF colour = 0xFFFFFF; };
struct LogicalFont { std::u16string face; LONG height = 0; LONG weight = 400; bool italic = false; };

// One entry of the metafile's object table. Only the member that matches kind is filled in; the
// others keep their defaults.
struct Object {
  enum Kind { kPen, kBrush, kFont } kind;
  Pen pen;
  Brush brush;
  LogicalFont font;
};

// Extents and origins as the records give them. The window side is in logical units and the
// viewport side in device pixels; twips come in only when a point is mapped.
struct Mapping {
  LONG mode = 1;  // MM_TEXT
  SIZE window_ext{1, 1}, viewport_ext{1, 1};
  POINT window_org{0, 0}, viewport_org{0, 0};
};

// Everything that kSaveDc copies and kRestoreDc puts back. Pen, brush and font are held by value,
// so deleting an object later doesn't disturb the selected one or a saved state. The position is
// kept in logical units, so it is mapped with whatever mapping applies when it is used.
struct State {
  Mapping mapping;
  Pen pen;
  Brush brush;
  LogicalFont font;
  COLORREF text_colour = 0;
  DWORD text_align = 0;
  POINT position{0, 0};
};

// CreateDocumentFromMetafile hands this class the records in file order. State records change
// state_, and drawing records read it, map their coordinates to twips and call the SVG functions
// on doc_. A false result means a record doesn't hold what it claims, which makes the caller drop
// the whole document. The document belongs to the caller.
class Player {
 public:
  Player(HSVGDOC doc, const RecordReader& header) : doc_(doc) {
    // Twips per reference-device pixel, from the device's size in pixels and millimetres.
    LONG px = header.I32(72), py = header.I32(76), mx = header.I32(80), my = header.I32(84);
    // A device 1920 pixels and 508 mm wide is 20 inches or 28800 twips, which gives 15 twips per
    // pixel. The same 15 is the fallback when a size is zero or negative, and it keeps both
    // factors above zero, as the divisions in Map need.
    twips_x_ = px > 0 && mx > 0 ? mx * 1440.0 / (25.4 * px) : 15.0;
    twips_y_ = py > 0 && my > 0 ? my * 1440.0 / (25.4 * py) : 15.0;
    millimetres_ = {mx, my};
    pixels_ = {px, py};
  }

  [[nodiscard]] bool Play(DWORD type, const RecordReader& r);

 private:
  double ScaleX() const;
  double ScaleY() const;
  POINT Map(LONG x, LONG y) const;
  // Lengths lose their sign here: a mapping that flips an axis, or a negative font height, must
  // still give a positive size.
  LONG MapLengthX(LONG v) const { return static_cast<LONG>(std::lround(std::fabs(v * ScaleX()))); }
  LONG MapLengthY(LONG v) const { return static_cast<LONG>(std::lround(std::fabs(v * ScaleY()))); }
  RECT MapRect(const RecordReader& r, size_t at) const;
  void SelectPaint(bool fill);
  void SetFixedMapping();
  bool Polyline(const std::vector<POINT>& points);
  bool ReadPoints(const RecordReader& r, size_t at, DWORD count, bool small, std::vector<POINT>& out) const;
  bool PlayPoly(DWORD type, const RecordReader& r);
  bool PlayPolyPoly(DWORD type, const RecordReader& r);
  bool PlayText(const RecordReader& r);
  bool PlayBitmap(const RecordReader& r, size_t dest, size_t dest_size, size_t bmi, size_t bits, bool has_rop);
  bool PlayClipRegion(const RecordReader& r);
  bool CreateObject(DWORD type, const RecordReader& r);
  bool Select(DWORD index);

  HSVGDOC doc_;
  double twips_x_, twips_y_;
  SIZE millimetres_, pixels_;
  State state_;
  std::vector<State> saved_;
  std::map<DWORD, Object> objects_;
};

double Player::ScaleX() const {
  const Mapping& m = state_.mapping;
  // Twips per logical unit. Mode 1 maps one unit to one pixel whatever the extents say, and a zero
  // window extent counts as a ratio of 1 instead of dividing by zero.
  double ratio = m.mode == 1 || m.window_ext.cx == 0 ? 1.0 : static_cast<double>(m.viewport_ext.cx) / m.window_ext.cx;
  return ratio * twips_x_;
}

double Player::ScaleY() const {
  const Mapping& m = state_.mapping;
  double ratio = m.mode == 1 || m.window_ext.cy == 0 ? 1.0 : static_cast<double>(m.viewport_ext.cy) / m.window_ext.cy;
  return ratio * twips_y_;
}

POINT Player::Map(LONG x, LONG y) const {
  const Mapping& m = state_.mapping;
  // The twips factor is divided out again because the viewport origin is in device pixels and has
  // to be added before the conversion. With a window extent of 1000, a viewport extent of 500, a
  // window origin of 100 and a viewport origin of 20, x = 300 becomes 200 * 0.5 + 20 = 120 pixels,
  // or 1800 twips at 15 per pixel.
  double dx = (static_cast<double>(x) - m.window_org.x) * (ScaleX() / twips_x_) + m.viewport_org.x;
  double dy = (static_cast<double>(y) - m.window_org.y) * (ScaleY() / twips_y_) + m.viewport_org.y;
  // The limit of 2e9 lies inside the range of a 32-bit LONG, so extreme coordinates are pinned
  // there instead of overflowing in the rounding.
  auto clamp = [](double v) { return static_cast<LONG>(std::lround(std::fmax(-2e9, std::fmin(2e9, v)))); };
  return {clamp(dx * twips_x_), clamp(dy * twips_y_)};
}

RECT Player::MapRect(const RecordReader& r, size_t at) const {
  // The two corners are mapped separately and not sorted, so under a flipped axis right may be
  // less than left, or bottom less than top.
  POINT a = Map(r.I32(at), r.I32(at + 4));
  POINT b = Map(r.I32(at + 8), r.I32(at + 12));
  return {a.x, a.y, b.x, b.y};
}

// The fixed mapping modes: logical units of a known physical size, y growing upward.
void Player::SetFixedMapping() {
  // Indexed by mapping mode: tenths and hundredths of a millimetre, hundredths and thousandths of
  // an inch, and twips. The first two entries only fill the places of modes 0 and 1.
  static const double kUnitsPerMillimetre[] = {0, 0, 10, 100, 100 / 25.4, 1000 / 25.4, 1440 / 25.4};
  Mapping& m = state_.mapping;
  if (m.mode < 2 || m.mode > 6) return;
  double units = kUnitsPerMillimetre[m.mode];
  // The window covers the whole device in logical units and the viewport covers it in pixels, so
  // their ratio is pixels per unit. In mode 2 a device 320 mm and 1280 pixels wide gets 3200 units
  // for 1280 pixels, so 100 units (10 mm) map to 40 pixels.
  m.window_ext = {static_cast<LONG>(std::lround(millimetres_.cx * units)),
                  static_cast<LONG>(std::lround(millimetres_.cy * units))};
  // The negative height is what makes y grow upward.
  m.viewport_ext = {pixels_.cx, -pixels_.cy};
}

// Stroke and fill are settings of the document that text and pattern fills overwrite, so this has
// to run again before each shape. Pass false for open lines and curves, which must not be filled.
void Player::SelectPaint(bool fill) {
  const Pen& pen = state_.pen;
  if (pen.visible) {
    (void)SVG_SetStroke(doc_, 255, GetRValue(pen.colour), GetGValue(pen.colour), GetBValue(pen.colour),
                        MapLengthX(pen.width));
  } else {
    (void)SVG_ClearStroke(doc_);
  }
  const Brush& brush = state_.brush;
  // A hollow brush is expressed as a fill with zero alpha.
  BYTE alpha = fill && brush.visible ? 255 : 0;
  (void)SVG_SetFill(doc_, alpha, GetRValue(brush.colour), GetGValue(brush.colour), GetBValue(brush.colour));
}

bool Player::ReadPoints(const RecordReader& r, size_t at, DWORD count, bool small, std::vector<POINT>& out) const {
  // A point is two 16-bit or two 32-bit coordinates.
  size_t each = small ? 4 : 8;
  // The cap on count comes first, so count * each can't overflow, and the range check comes before
  // any point is stored.
  if (count > (1u << 24) || !r.Has(at, count * each)) return false;
  for (DWORD i = 0; i < count; ++i) {
    size_t p = at + i * each;
    // Points are appended already mapped, so a caller may put a starting point into the vector
    // beforehand.
    out.push_back(small ? Map(r.I16(p), r.I16(p + 2)) : Map(r.I32(p), r.I32(p + 4)));
  }
  return true;
}

bool Player::Polyline(const std::vector<POINT>& points) {
  if (!state_.pen.visible) return true;
  SelectPaint(false);
  // Each pair of neighbours becomes one line, so an empty list or a single point draws nothing.
  for (size_t i = 1; i < points.size(); ++i) (void)SVG_DrawLine(doc_, points[i - 1], points[i]);
  return true;
}

bool Player::PlayPoly(DWORD type, const RecordReader& r) {
  if (!r.Has(24, 4)) return false;
  // This comparison works only because Play sends nothing but the single-figure types here, whose
  // 16-bit forms are numbered 85 to 89.
  bool small = type >= kPolyBezier16;
  std::vector<POINT> points;
  bool continues = type == kPolyBezierTo || type == kPolylineTo || type == kPolyBezierTo16 || type == kPolylineTo16;
  // The "To" records don't store their starting point; it is the current position, placed ahead of
  // the points that are read.
  if (continues) points.push_back(Map(state_.position.x, state_.position.y));
  if (!ReadPoints(r, 28, r.U32(24), small, points)) return false;
  if (points.empty()) return true;
  bool bezier = type == kPolyBezier || type == kPolyBezierTo || type == kPolyBezier16 || type == kPolyBezierTo16;
  if (continues) {
    // The new current position is read again from the record because the vector holds mapped
    // points and the position must stay logical. With three 16-bit points the last one is at 28 +
    // 2 * 4 = 36. A record with no points leaves the position alone.
    size_t last = 28 + (r.U32(24) - 1) * (small ? 4 : 8);
    if (r.U32(24) > 0) {
      state_.position = small ? POINT{r.I16(last), r.I16(last + 2)} : POINT{r.I32(last), r.I32(last + 4)};
    }
  }
  if (type == kPolygon || type == kPolygon16) {
    SelectPaint(true);
    (void)SVG_DrawPolygon(doc_, points.data(), static_cast<INT>(points.size()));
    return true;
  }
  if (!bezier) return Polyline(points);
  // A chain of curves has one start and then three points per curve, so 4 or 7 points pass and 6
  // fail the conversion.
  if ((points.size() - 1) % 3 != 0) return false;
  std::vector<BYTE> types(points.size(), SVG_PATH_BEZIERTO);
  types[0] = SVG_PATH_MOVETO;
  SelectPaint(false);
  (void)SVG_DrawPath(doc_, points.data(), types.data(), static_cast<INT>(points.size()));
  return true;
}

bool Player::PlayPolyPoly(DWORD type, const RecordReader& r) {
  if (!r.Has(24, 8)) return false;
  // The point counts of the figures start at offset 32, one DWORD each, and the points of all
  // figures follow in one run. With two figures the counts are at 32 and 36 and the points begin
  // at 40.
  DWORD polygons = r.U32(24), total = r.U32(28);
  bool small = type == kPolyPolygon16 || type == kPolyPolyline16;
  // The limit keeps polygons * 4 small enough not to wrap before it is checked against the record.
  if (polygons > (1u << 20) || !r.Has(32, polygons * 4)) return false;
  std::vector<POINT> points;
  if (!ReadPoints(r, 32 + polygons * 4, total, small, points)) return false;
  size_t start = 0;
  bool filled = type == kPolyPolygon || type == kPolyPolygon16;
  for (DWORD i = 0; i < polygons; ++i) {
    DWORD count = r.U32(32 + i * 4);
    // start never passes points.size(), so the subtraction can't wrap. Counts that add up to more
    // than the stored points fail the conversion.
    if (count > points.size() - start) return false;
    std::vector<POINT> one(points.begin() + static_cast<std::ptrdiff_t>(start),
                           points.begin() + static_cast<std::ptrdiff_t>(start + count));
    start += count;
    if (one.empty()) continue;
    if (filled) {
      SelectPaint(true);
      (void)SVG_DrawPolygon(doc_, one.data(), static_cast<INT>(one.size()));
    } else {
      (void)Polyline(one);
    }
  }
  return true;
}

bool Player::PlayText(const RecordReader& r) {
  // Covers the fixed fields up to and including the offset of the advances at 72. The text and
  // advance offsets count from the start of the record.
  if (!r.Has(36, 40)) return false;
  LONG x = r.I32(36), y = r.I32(40);
  DWORD count = r.U32(44), offset = r.U32(48), options = r.U32(52), dx_offset = r.U32(72);
  if (count == 0) return true;
  // With count capped at about a million, both count * 2 and the count * 8 of the advance check
  // fit a DWORD.
  if (count > (1u << 20) || !r.Has(offset, count * 2)) return false;
  std::u16string text(count, u'\0');
  std::memcpy(text.data(), r.At(offset), count * 2);
  std::vector<INT> advances;
  bool pairs = (options & 0x2000) != 0;  // ETO_PDY: x and y advances
  if (dx_offset != 0) {
    if (!r.Has(dx_offset, count * 4 * (pairs ? 2 : 1))) return false;
    // With paired advances the stride is 8 bytes, and only the x half of each pair is used.
    for (DWORD i = 0; i < count; ++i) advances.push_back(MapLengthX(r.I32(dx_offset + i * 4 * (pairs ? 2 : 1))));
  }
  const LogicalFont& font = state_.font;
  // A negative GDI font height asks for a character height and a positive one for a cell height;
  // both are taken by size alone.
  LONG height = MapLengthY(font.height);
  POINT at = Map(x, y);
  // These two bits choose what the reference point stands for: 0 is the top of the text, 8 the
  // bottom and 24 the baseline. The drawing position is moved to the baseline.
  DWORD vertical = state_.text_align & 24;
  // Without the face's metrics an ascent of four fifths of the height is close enough.
  if (vertical == 0) at.y += height * 4 / 5;
  // For a height of 300 twips, top-aligned text moves down by 240 and bottom-aligned text up by
  // 60, the remaining fifth being the descent.
  if (vertical == 8) at.y -= height / 5;
  // Summed in 64 bits, since up to a million advances could overflow a LONG.
  long long width = 0;
  for (INT a : advances) width += a;
  // The value 6 means centred on the reference point and 2 means ending there. The shift uses the
  // sum of the mapped advances.
  DWORD horizontal = state_.text_align & 6;
  if (horizontal == 6) at.x -= static_cast<LONG>(width / 2);
  if (horizontal == 2) at.x -= static_cast<LONG>(width);
  (void)SVG_SetFont(doc_, font.face.data(), static_cast<INT>(font.face.size()), height, font.italic,
                    font.weight >= 700);
  COLORREF c = state_.text_colour;
  (void)SVG_SetFill(doc_, 255, GetRValue(c), GetGValue(c), GetBValue(c));
  (void)SVG_DrawTextEx(doc_, text.data(), static_cast<INT>(count), at, advances.empty() ? nullptr : advances.data(),
                       100, nullptr);
  return true;
}

// A device-independent bitmap of a record, embedded as a BMP file.
bool Player::PlayBitmap(const RecordReader& r, size_t dest, size_t dest_size, size_t bmi, size_t bits, bool has_rop) {
  // The four arguments are offsets of fields within the record, because the bitmap records lay
  // them out differently. The fields at bmi and bits are each an offset followed by a size,
  // checked below before use.
  if (!r.Has(dest, 8) || !r.Has(dest_size, 8) || !r.Has(bmi, 16) || !r.Has(bits, 8)) return false;
  POINT a = Map(r.I32(dest), r.I32(dest + 4));
  // The far corner is added up in logical units and then mapped, so a flipped or scaled axis
  // affects both corners alike.
  POINT b = Map(r.I32(dest) + r.I32(dest_size), r.I32(dest + 4) + r.I32(dest_size + 4));
  RECT target{a.x, a.y, b.x, b.y};
  DWORD bmi_offset = r.U32(bmi), bmi_size = r.U32(bmi + 4), bits_offset = r.U32(bits), bits_size = r.U32(bits + 4);
  if (bmi_size == 0) {
    // No bitmap: a pattern fill with the brush.
    if (!has_rop || !state_.brush.visible) return true;
    (void)SVG_ClearStroke(doc_);
    COLORREF c = state_.brush.colour;
    (void)SVG_SetFill(doc_, 255, GetRValue(c), GetGValue(c), GetBValue(c));
    (void)SVG_DrawRectangle(doc_, &target);
    return true;
  }
  // Bitmap headers shorter than 40 bytes are refused.
  if (!r.Has(bmi_offset, bmi_size) || !r.Has(bits_offset, bits_size) || bmi_size < 40) return false;
  std::vector<BYTE> file(14, 0);
  // A stored bitmap lacks the 14-byte BMP file header, so one is built: the letters BM, the file
  // size at offset 2 and the start of the pixels at offset 10. With 40 bytes of header and 1000 of
  // pixels, the pixels start at 54 and the size is 1054. The leading BM is also how the image code
  // recognises the data.
  DWORD total = 14 + bmi_size + bits_size, pixels = 14 + bmi_size;
  file[0] = 'B';
  file[1] = 'M';
  std::memcpy(&file[2], &total, 4);
  std::memcpy(&file[10], &pixels, 4);
  file.insert(file.end(), r.At(bmi_offset), r.At(bmi_offset) + bmi_size);
  file.insert(file.end(), r.At(bits_offset), r.At(bits_offset) + bits_size);
  (void)SVG_DrawImageEx(doc_, SVG_IMAGE_FILE, &target, file.data(), static_cast<UINT>(file.size()), 100, nullptr);
  return true;
}

bool Player::PlayClipRegion(const RecordReader& r) {
  if (!r.Has(8, 8)) return false;
  DWORD size = r.U32(8), mode = r.U32(12);
  // A record without region data removes the clipping.
  if (size == 0) {
    (void)SVG_EndClippingRegion(doc_);
    return true;
  }
  if (!r.Has(16, 32)) return false;
  DWORD count = r.U32(24);
  // The rectangles follow the 32-byte region header that starts at 16, each taking 16 bytes.
  if (count > (1u << 20) || !r.Has(48, count * 16)) return false;
  for (DWORD i = 0; i < count; ++i) {
    // Region rectangles are in device units already.
    size_t at = 48 + i * 16;
    RECT box{static_cast<LONG>(std::lround(r.I32(at) * twips_x_)), static_cast<LONG>(std::lround(r.I32(at + 4) * twips_y_)),
             static_cast<LONG>(std::lround(r.I32(at + 8) * twips_x_)), static_cast<LONG>(std::lround(r.I32(at + 12) * twips_y_))};
    // For a copy of three rectangles the first starts a new clipping region and the other two are
    // added to it. A difference takes each rectangle out of the current region.
    if (i == 0 && mode == 5) {  // RGN_COPY
      (void)SVG_BeginClippingRegion(doc_, &box);
    } else if (mode == 4) {  // RGN_DIFF
      (void)SVG_ExcludeClippingRegion(doc_, &box);
    } else {
      (void)SVG_AddClippingRegion(doc_, &box);
    }
  }
  return true;
}

// Each branch checks the fixed part of its record, then reads the fields by offset. The object is
// only stored; nothing is drawn with it until a select record names it.
bool Player::CreateObject(DWORD type, const RecordReader& r) {
  Object object{};
  if (type == kCreatePen) {
    if (!r.Has(8, 20)) return false;
    object.kind = Object::kPen;
    // The low four bits hold the line style, and 5 is the null pen.
    object.pen = {(r.U32(12) & 0xF) != 5, r.U32(24), r.I32(16)};
  } else if (type == kExtCreatePen) {
    if (!r.Has(8, 40)) return false;
    object.kind = Object::kPen;
    // An extended pen is also invisible when its brush style, at offset 36, is 1, the null brush.
    object.pen = {(r.U32(28) & 0xF) != 5 && r.U32(36) != 1, r.U32(40), r.I32(32)};
  } else if (type == kCreateBrush) {
    if (!r.Has(8, 16)) return false;
    object.kind = Object::kBrush;
    // Brush style 1 is the hollow brush.
    object.brush = {r.U32(12) != 1, r.U32(16)};
  } else {
    // The font record is the only remaining type that Play sends here.
    if (!r.Has(8, 96)) return false;
    object.kind = Object::kFont;
    object.font.height = r.I32(12);
    object.font.weight = r.I32(28);
    object.font.italic = *r.At(32) != 0;
    // The face name has room for 32 UTF-16 units and ends at a zero, or after all 32 if there is
    // none.
    for (size_t i = 0; i < 32; ++i) {
      auto unit = static_cast<char16_t>(r.At(40 + i * 2)[0] | (r.At(40 + i * 2)[1] << 8));
      if (unit == 0) break;
      object.font.face.push_back(unit);
    }
  }
  // Creating an object at an index already in use replaces the old one.
  objects_[r.U32(8)] = std::move(object);
  return true;
}

bool Player::Select(DWORD index) {
  // Index 0x80000007, for example, is stock object 7, the black pen. Stock numbers not listed
  // below change nothing.
  if (index & kStockFlag) {
    DWORD stock = index & ~kStockFlag;
    static const COLORREF kBrushes[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    if (stock <= 4) state_.brush = {true, kBrushes[stock]};
    else if (stock == 5) state_.brush = {false, 0};
    else if (stock == 6) state_.pen = {true, 0xFFFFFF, 0};
    else if (stock == 7) state_.pen = {true, 0, 0};
    else if (stock == 8) state_.pen = {false, 0, 0};
    else if (stock >= 10 && stock <= 17) state_.font = {};
    return true;
  }
  auto it = objects_.find(index);
  if (it == objects_.end()) return true;  // an unknown object changes nothing, as in GDI
  const Object& object = it->second;
  // The object is copied into the state, so a delete record may remove it while it is still in
  // use.
  if (object.kind == Object::kPen) state_.pen = object.pen;
  if (object.kind == Object::kBrush) state_.brush = object.brush;
  if (object.kind == Object::kFont) state_.font = object.font;
  return true;
}

// Applies one record. Each case checks the record's size before reading, as the reader doesn't.
// False means a malformed record, while a record type that isn't handled counts as success.
bool Player::Play(DWORD type, const RecordReader& r) {
  Mapping& m = state_.mapping;
  auto size_at = [&](size_t at) { return SIZE{r.I32(at), r.I32(at + 4)}; };
  auto point_at = [&](size_t at) { return POINT{r.I32(at), r.I32(at + 4)}; };
  switch (type) {
    case kSetMapMode:
      if (!r.Has(8, 4)) return false;
      m.mode = r.I32(8);
      // Modes 2 to 6 get their extents from the device here. Other modes keep the extents that are
      // already set.
      SetFixedMapping();
      return true;
    case kSetWindowExt:
      if (!r.Has(8, 8)) return false;
      // Extents can be set only in modes 7 and 8, isotropic and anisotropic; elsewhere the record
      // is accepted and ignored, as in GDI.
      if (m.mode == 7 || m.mode == 8) m.window_ext = size_at(8);
      return true;
    case kSetViewportExt:
      if (!r.Has(8, 8)) return false;
      if (m.mode == 7 || m.mode == 8) m.viewport_ext = size_at(8);
      return true;
    case kSetWindowOrg:
      if (!r.Has(8, 8)) return false;
      m.window_org = point_at(8);
      return true;
    case kSetViewportOrg:
      if (!r.Has(8, 8)) return false;
      m.viewport_org = point_at(8);
      return true;
    case kSaveDc:
      saved_.push_back(state_);
      (void)SVG_GetCurrentClippingRegion(doc_);
      return true;
    case kRestoreDc: {
      if (!r.Has(8, 4)) return false;
      LONG which = r.I32(8);
      // Negative numbers count back from the latest save and positive ones count from the first.
      // With three saves, -1 gives index 2, 2 gives index 1, and -5 is limited to index 0.
      // Widening to 64 bits lets the lowest LONG be negated.
      size_t depth = which < 0 ? saved_.size() - std::min<size_t>(saved_.size(), static_cast<size_t>(-static_cast<int64_t>(which)))
                               : static_cast<size_t>(which) - 1;
      // For 0 the subtraction above has wrapped, so it is excluded here, along with positive
      // numbers beyond the saved states. Such a restore changes nothing.
      if (saved_.empty() || which == 0 || depth >= saved_.size()) return true;
      state_ = saved_[depth];
      // The restored state and those saved after it are dropped, so the same save can't be
      // restored twice.
      saved_.resize(depth);
      (void)SVG_SetCurrentClippingRegion(doc_, static_cast<INT>(depth + 1));
      return true;
    }
    case kSetTextColor:
      if (!r.Has(8, 4)) return false;
      state_.text_colour = r.U32(8);
      return true;
    case kSetTextAlign:
      if (!r.Has(8, 4)) return false;
      state_.text_align = r.U32(8);
      return true;
    case kCreatePen:
    case kExtCreatePen:
    case kCreateBrush:
    case kExtCreateFont:
      return CreateObject(type, r);
    case kSelectObject:
      return r.Has(8, 4) && Select(r.U32(8));
    case kDeleteObject:
      if (!r.Has(8, 4)) return false;
      objects_.erase(r.U32(8));
      return true;
    case kMoveTo:
      if (!r.Has(8, 8)) return false;
      state_.position = point_at(8);
      return true;
    case kLineTo: {
      if (!r.Has(8, 8)) return false;
      POINT to = point_at(8);
      (void)Polyline({Map(state_.position.x, state_.position.y), Map(to.x, to.y)});
      // The position moves even when an invisible pen draws nothing, because later records
      // continue from it.
      state_.position = to;
      return true;
    }
    case kRectangle:
    case kEllipse:
    case kRoundRect: {
      if (!r.Has(8, type == kRoundRect ? 24 : 16)) return false;
      RECT box = MapRect(r, 8);
      SelectPaint(true);
      if (type == kRectangle) (void)SVG_DrawRectangle(doc_, &box);
      else if (type == kRoundRect) (void)SVG_DrawRoundedRectangle(doc_, &box, MapLengthX(r.I32(24)), MapLengthY(r.I32(28)), 15);
      else (void)SVG_DrawRoundedRectangle(doc_, &box, std::abs(box.right - box.left), std::abs(box.bottom - box.top), 15);
      return true;
    }
    case kPolygon: case kPolyline: case kPolyBezier: case kPolyBezierTo: case kPolylineTo:
    case kPolygon16: case kPolyline16: case kPolyBezier16: case kPolyBezierTo16: case kPolylineTo16:
      return PlayPoly(type, r);
    case kPolyPolygon: case kPolyPolyline: case kPolyPolygon16: case kPolyPolyline16:
      return PlayPolyPoly(type, r);
    case kExtTextOutW:
      return PlayText(r);
    case kStretchDiBits:
      // This record keeps its destination size at the far end, at offset 72, apart from the
      // position at 24. It passes false, so without a bitmap it draws nothing.
      return r.Has(8, 72) && PlayBitmap(r, 24, 72, 48, 56, false);
    case kBitBlt:
    case kStretchBlt:
      return r.Has(8, 92) && PlayBitmap(r, 24, 32, 84, 92, true);
    case kIntersectClipRect: {
      if (!r.Has(8, 16)) return false;
      RECT box = MapRect(r, 8);
      (void)SVG_BeginClippingRegion(doc_, &box);
      return true;
    }
    case kExcludeClipRect: {
      if (!r.Has(8, 16)) return false;
      RECT box = MapRect(r, 8);
      (void)SVG_ExcludeClippingRegion(doc_, &box);
      return true;
    }
    case kExtSelectClipRgn:
      return PlayClipRegion(r);
    default:
      return true;  // state the picture does not need, comments and the rest
  }
}

// True when the bytes hold whole records from a valid header to an end record.
bool RecordsAreWhole(const BYTE* data, size_t size) {
  RecordReader all(data, size);
  // The 88 bytes reach past the device sizes at 72 to 84, which the Player constructor reads
  // without checking.
  if (!all.Has(0, 88) || all.U32(0) != kHeader || all.U32(40) != kSignature) return false;
  size_t at = 0;
  while (all.Has(at, 8)) {
    DWORD type = all.U32(at), record = all.U32(at + 4);
    // A record size below 8 could keep the walk from advancing or cut into the type and size
    // fields, so it fails at once. The end record has to pass this test too.
    if (record < 8 || record % 4 != 0 || !all.Has(at, record)) return false;
    if (type == kEof) return true;
    at += record;
  }
  // Reached when the data runs out before an end record.
  return false;
}

// The picture's frame (.01 mm) in twips; the bounds in device pixels when there is none.
RECT FrameInTwips(const RecordReader& header) {
  RECT frame{header.I32(24), header.I32(28), header.I32(32), header.I32(36)};
  // 2540 hundredths of a millimetre are one inch, or 1440 twips; a width of 21000 (210 mm) becomes
  // 11906.
  auto twips = [](LONG hundredths) { return static_cast<LONG>(std::lround(hundredths * 1440.0 / 2540.0)); };
  return {twips(frame.left), twips(frame.top), twips(frame.right), twips(frame.bottom)};
}

}  // namespace

HSVGDOC CreateDocumentFromMetafile(const BYTE* data, size_t size, WORD option) {
  (void)option;  // the host's picture flags change nothing in the drawing
  if (data == nullptr || !RecordsAreWhole(data, size)) return nullptr;
  RECT frame = FrameInTwips(RecordReader(data, size));
  HSVGDOC doc = SVG_Create(&frame);
  if (doc == nullptr) return nullptr;
  bool played = true;
  // Running out of memory while playing is turned into a failed conversion, so the document is
  // still deleted below.
  try {
    Player player(doc, RecordReader(data, size));
    RecordReader all(data, size);
    // The unchecked reads rely on RecordsAreWhole having walked the same bytes: each size is at
    // least 8 and inside the data, and an end record stops the loop.
    for (size_t at = 0; played && all.U32(at) != kEof; at += all.U32(at + 4)) {
      // Each record gets a reader limited to its own size, so an offset in it can't reach into the
      // next record.
      played = player.Play(all.U32(at), RecordReader(data + at, all.U32(at + 4)));
    }
  } catch (const std::bad_alloc&) {
    played = false;
  }
  // A half-drawn document is deleted rather than returned.
  if (!played) {
    (void)SVG_Delete(doc);
    return nullptr;
  }
  (void)SVG_EndClippingRegion(doc);
  return doc;
}

std::optional<std::string> ConvertEnhancedMetafileToSvg(const BYTE* data, size_t size) {
  HSVGDOC doc = CreateDocumentFromMetafile(data, size, 0);
  if (doc == nullptr) return std::nullopt;
  std::optional<std::string> text;
  // The lock is held while the text is finished and copied, and it is released at the end of this
  // block, before the document is deleted.
  if (std::shared_ptr<Document> document = FindDocument(doc)) {
    std::lock_guard<std::mutex> lock(document->mutex);
    // If finishing fails, text stays empty and the caller gets nothing.
    if (document->Finish()) {
      std::u16string wide = document->FinalText();
      text = Utf16ToUtf8ForXml(wide);
    }
  }
  (void)SVG_Delete(doc);
  return text;
}

}  // namespace qdsvg

QD_EXPORT HSVGDOC SVG_CreateFromEMF(HANDLE metafile, WORD option) {
  SIZE_T size = GlobalSize(metafile);
  // A size of 0 covers an invalid handle as well as an empty block, and then nothing is locked.
  const void* bytes = size != 0 ? GlobalLock(metafile) : nullptr;
  if (bytes == nullptr) return nullptr;
  // A copy, so the block is unlocked before the drawing starts.
  std::vector<BYTE> copy;
  // Failure is noted in a flag instead of returning from the handler, so the block is unlocked on
  // both paths.
  bool copied = true;
  try {
    copy.assign(static_cast<const BYTE*>(bytes), static_cast<const BYTE*>(bytes) + size);
  } catch (const std::bad_alloc&) {
    copied = false;
  }
  (void)GlobalUnlock(metafile);
  return copied ? qdsvg::CreateDocumentFromMetafile(copy.data(), copy.size(), option) : nullptr;
}
