// Object lookups, the stock objects, SelectObject, DeleteObject, GetObjectW and friends.
//
// The stock table is a process table made once under std::call_once and read-only after;
// fonts are made and owned by the text layer (text/font_object.h).
#include "gdi/gdi_objects.h"

#include <array>
#include <cstring>
#include <mutex>
#include <set>

#include "gdi/metafile_recorder.h"
#include "text/font_object.h"

namespace qdwin::gdi {

// Resolves handles to the pen, brush, bitmap and region objects behind them, and builds the
// answers of the GDI calls that select, query and delete those objects. The lookups turn a handle
// into a typed pointer through the shared handle table, and the rest of the code goes through
// them. Stock() fills its table on first use, and selection, deletion and colour resolution
// compare handles against it. SelectObject writes handles into the DC state; ResolvedPen and
// ResolveBrush later read that state back as plain values for drawing. Fonts are passed on to the
// text layer.
BitmapObject::~BitmapObject() {
  if (surface) cairo_surface_destroy(surface);
}
// The brush owns its pattern surface, so a BrushView that borrowed it must not be used once the
// brush is deleted.
BrushObject::~BrushObject() {
  if (pattern) cairo_surface_destroy(pattern);
}

// The cast is right only because the kind asked for matches the type cast to; the two must change
// together here and in the three lookups below. Callers test the result for null.
PenObject* LookupPen(HPEN pen) {
  return static_cast<PenObject*>(LookupHandle(HandleKind::Pen, FromHandle(pen)));
}
BrushObject* LookupBrush(HBRUSH brush) {
  return static_cast<BrushObject*>(LookupHandle(HandleKind::Brush, FromHandle(brush)));
}
BitmapObject* LookupBitmap(HBITMAP bitmap) {
  return static_cast<BitmapObject*>(LookupHandle(HandleKind::Bitmap, FromHandle(bitmap)));
}
RegionObject* LookupRegion(HRGN region) {
  return static_cast<RegionObject*>(LookupHandle(HandleKind::Region, FromHandle(region)));
}

namespace {

// DC_PEN is the highest stock index (19), which gives 20 slots, 0 to 19.
constexpr int kStockCount = DC_PEN + 1;

struct StockTable {
  // Slots that Stock() does not fill, such as DEFAULT_PALETTE, stay null, and StockObject returns
  // that null.
  std::array<HGDIOBJ, kStockCount> objects{};
  // Kept outside the array because no GetStockObject index names it; code that walks the array has
  // to treat it separately.
  HBITMAP bitmap = nullptr;
};

// The handle table entry owns the new brush from here on. The handle goes through uintptr_t so
// that the integer has pointer width before it is cast to HGDIOBJ.
HGDIOBJ MakeStockBrush(UINT style, COLORREF color) {
  auto* brush = new BrushObject;
  brush->style = style;
  brush->color = color;
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(AddHandle(HandleKind::Brush, brush)));
}
HGDIOBJ MakeStockPen(UINT style, COLORREF color) {
  auto* pen = new PenObject;
  pen->style = style;
  pen->color = color;
  return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(AddHandle(HandleKind::Pen, pen)));
}

// Both statics are reachable from the lambda without a capture. Nothing called inside the lambda
// may come back to Stock(), since entering call_once again on the same flag from within it would
// never finish; that is why the bitmap is reached through LookupBitmap and not StockBitmap().
const StockTable& Stock() {
  static StockTable table;
  static std::once_flag once;
  std::call_once(once, [] {
    table.objects[WHITE_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    table.objects[LTGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(192, 192, 192));
    table.objects[GRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(128, 128, 128));
    table.objects[DKGRAY_BRUSH] = MakeStockBrush(BS_SOLID, RGB(64, 64, 64));
    table.objects[BLACK_BRUSH] = MakeStockBrush(BS_SOLID, RGB(0, 0, 0));
    table.objects[NULL_BRUSH] = MakeStockBrush(BS_NULL, 0);
    table.objects[WHITE_PEN] = MakeStockPen(PS_SOLID, RGB(255, 255, 255));
    table.objects[BLACK_PEN] = MakeStockPen(PS_SOLID, RGB(0, 0, 0));
    table.objects[NULL_PEN] = MakeStockPen(PS_NULL, 0);
    // The colours given to DC_BRUSH and DC_PEN are only placeholders for drawing: ResolveBrush and
    // ResolvedPen replace them with the colours held in the DC.
    table.objects[DC_BRUSH] = MakeStockBrush(BS_SOLID, RGB(255, 255, 255));
    table.objects[DC_PEN] = MakeStockPen(PS_SOLID, 0);
    for (int index : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                      SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
      // The font layer may hand back one handle for several indices, so slots need not be
      // distinct; StockCount allows for that.
      table.objects[static_cast<size_t>(index)] = text::GetStockFont(index);
    }
    table.bitmap = CreateBitmapObject(1, 1, 1);
    if (BitmapObject* bitmap = LookupBitmap(table.bitmap)) {
      cairo_t* cr = cairo_create(bitmap->surface);
      cairo_set_source_rgb(cr, 1, 1, 1);
      cairo_paint(cr);
      cairo_destroy(cr);
    }
  });
  return table;
}

}  // namespace

HGDIOBJ StockObject(int index) {
  if (index < 0 || index >= kStockCount) return nullptr;
  return Stock().objects[static_cast<size_t>(index)];
}

// Null is refused first because empty slots are null too and would match. With a handle shared by
// several slots the lowest index is returned.
int StockIndexOf(HGDIOBJ object) {
  if (!object) return -1;
  const StockTable& table = Stock();
  for (int i = 0; i < kStockCount; ++i) {
    if (table.objects[static_cast<size_t>(i)] == object) return i;
  }
  return -1;
}

// The second test covers the 1x1 bitmap, which StockIndexOf cannot find.
bool IsStockObject(HGDIOBJ object) {
  return object && (StockIndexOf(object) >= 0 || object == static_cast<HGDIOBJ>(Stock().bitmap));
}

HBITMAP StockBitmap() { return Stock().bitmap; }

uint32_t StockCount(HandleKind kind) {
  const StockTable& table = Stock();
  std::set<HGDIOBJ> seen;  // one stock font may stand for several indices
  for (HGDIOBJ object : table.objects) {
    HandleKind found = HandleKind::None;
    // Each handle is looked up again, so only slots that still resolve to the wanted kind are
    // counted.
    if (object && LookupAnyHandle(FromHandle(object), &found) && found == kind) seen.insert(object);
  }
  uint32_t count = static_cast<uint32_t>(seen.size());
  // The bitmap is not in the array, so the loop above has not counted it.
  if (kind == HandleKind::Bitmap && table.bitmap) ++count;
  return count;
}

// Returns a value, with its own copy of the dash list, so the result stays usable after the pen is
// deleted. If the handle does not resolve, the defaults remain: a solid black pen of width 0.
PenObject ResolvedPen(const DeviceContext& dc) {
  PenObject pen;
  if (const PenObject* selected = LookupPen(dc.state.pen)) {
    pen.style = selected->style;
    pen.width = selected->width;
    pen.color = selected->color;
    pen.extended = selected->extended;
    pen.brush_style = selected->brush_style;
    pen.user_style = selected->user_style;
  }
  // Compared by handle, not by colour or style, so an ordinary pen that looks the same keeps its
  // own colour.
  if (dc.state.pen == static_cast<HPEN>(StockObject(DC_PEN))) pen.color = dc.state.dc_pen_color;
  return pen;
}

// An unresolved handle gives the default view, whose style is BS_NULL, so Null() is true for it.
// The DC colour replaces the brush's own only for the DC_BRUSH handle.
BrushView ResolveBrush(const DeviceContext& dc, HBRUSH handle) {
  BrushView view;
  const BrushObject* brush = LookupBrush(handle);
  if (!brush) return view;
  view.style = brush->style;
  view.color = brush->color;
  view.hatch = brush->hatch;
  view.pattern = brush->pattern;
  view.mono_pattern = brush->mono_pattern;
  if (handle == static_cast<HBRUSH>(StockObject(DC_BRUSH))) view.color = dc.state.dc_brush_color;
  return view;
}

}  // namespace qdwin::gdi

using namespace qdwin::gdi;
using qdwin::FromHandle;
using qdwin::HandleKind;

QDWIN_API HGDIOBJ GetStockObject(int index) { return StockObject(index); }

namespace {

// Null and handles that no longer resolve both come out as None, which lets the callers' switches
// deal with them in the default branch.
HandleKind KindOf(HGDIOBJ object) {
  HandleKind kind = HandleKind::None;
  if (!object || !qdwin::LookupAnyHandle(FromHandle(object), &kind)) return HandleKind::None;
  return kind;
}

// Bitmaps go into memory DCs only. Besides the handle, the DC's surface, size and depth must
// change together, or drawing would go to the previous bitmap.
HGDIOBJ SelectBitmap(DeviceContext& dc, HBITMAP handle) {
  BitmapObject* bitmap = LookupBitmap(handle);
  if (!bitmap || dc.kind != DcKind::Memory) return nullptr;
  // A bitmap may be held by one DC at a time. Two cases are let through: selecting again what this
  // DC already holds, and the stock bitmap, which many memory DCs share.
  if (handle != dc.state.bitmap && handle != StockBitmap() && IsSelectedAnywhere(handle)) return nullptr;
  HGDIOBJ old = dc.state.bitmap;
  dc.state.bitmap = handle;
  AttachSurface(dc, bitmap->surface, bitmap->width, bitmap->height);
  // The DC depth is either 1 or 32: a 24-bit bitmap also makes it 32, while GetObjectW still
  // reports 24.
  dc.bits_pixel = bitmap->bits_pixel == 1 ? 1 : 32;
  return old;
}

}  // namespace

// Pens, brushes and fonts leave the switch with `break` so that the selection reaches the
// recorder; bitmaps and regions return directly and skip RecordSelectObject. Null means failure,
// and the DC state is then unchanged.
QDWIN_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc || !object) return nullptr;
  HGDIOBJ old = nullptr;
  switch (KindOf(object)) {
    case HandleKind::Pen:
      old = dc->state.pen;
      dc->state.pen = static_cast<HPEN>(object);
      break;
    case HandleKind::Brush:
      old = dc->state.brush;
      dc->state.brush = static_cast<HBRUSH>(object);
      break;
    case HandleKind::Font:
      old = dc->state.font;
      dc->state.font = static_cast<HFONT>(object);
      break;
    case HandleKind::Bitmap:
      return SelectBitmap(*dc, static_cast<HBITMAP>(object));
    case HandleKind::Region: {
      // As SelectClipRgn: the answer is the region's complexity, not a handle.
      const int result = SelectClipRgn(hdc, static_cast<HRGN>(object));
      // The integer result is carried in the pointer, so callers must not treat it as a handle to
      // select back or delete.
      return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(result));
    }
    default:
      return nullptr;
  }
  RecordSelectObject(*dc, object);
  return old;
}

// The order of the tests matters. Stock objects are answered before the selection test, so
// deleting one gives TRUE even while a DC holds it; any other selected object is refused with
// FALSE and stays valid.
QDWIN_API BOOL DeleteObject(HGDIOBJ object) {
  const HandleKind kind = KindOf(object);
  if (kind == HandleKind::None) return FALSE;
  if (IsStockObject(object)) return TRUE;
  if (IsSelectedAnywhere(object)) return FALSE;
  switch (kind) {
    case HandleKind::Pen: {
      // The pointer is fetched while the handle still resolves, then the entry is removed, then
      // the object freed, so the table never names freed memory. Each kind deletes through its own
      // type because the objects share no base class with a virtual destructor.
      PenObject* pen = LookupPen(static_cast<HPEN>(object));
      qdwin::RemoveHandle(kind, FromHandle(object));
      delete pen;
      return TRUE;
    }
    case HandleKind::Brush: {
      BrushObject* brush = LookupBrush(static_cast<HBRUSH>(object));
      qdwin::RemoveHandle(kind, FromHandle(object));
      delete brush;
      return TRUE;
    }
    case HandleKind::Bitmap: {
      BitmapObject* bitmap = LookupBitmap(static_cast<HBITMAP>(object));
      qdwin::RemoveHandle(kind, FromHandle(object));
      delete bitmap;
      return TRUE;
    }
    case HandleKind::Region: {
      RegionObject* region = LookupRegion(static_cast<HRGN>(object));
      qdwin::RemoveHandle(kind, FromHandle(object));
      delete region;
      return TRUE;
    }
    case HandleKind::Font:
      return qdwin::text::DeleteFontObject(static_cast<HFONT>(object)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

// Regions cannot be asked for here: any type other than these four gives null.
QDWIN_API HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->state.pen;
    case OBJ_BRUSH: return dc->state.brush;
    case OBJ_FONT: return dc->state.font;
    case OBJ_BITMAP: return dc->state.bitmap;
    default: return nullptr;
  }
}

QDWIN_API DWORD GetObjectType(HGDIOBJ object) {
  switch (KindOf(object)) {
    case HandleKind::Pen: {
      const PenObject* pen = LookupPen(static_cast<HPEN>(object));
      // `&&` binds tighter than `?:`, so a pen that fails to resolve is reported as OBJ_PEN.
      return pen && pen->extended ? OBJ_EXTPEN : OBJ_PEN;
    }
    case HandleKind::Brush: return OBJ_BRUSH;
    case HandleKind::Font: return OBJ_FONT;
    case HandleKind::Bitmap: return OBJ_BITMAP;
    case HandleKind::Region: return OBJ_REGION;
    case HandleKind::EnhMetafile: return OBJ_ENHMETAFILE;
    case HandleKind::DeviceContext: {
      const DeviceContext* dc = LookupDC(static_cast<HDC>(object));
      if (!dc) return 0;
      if (dc->kind == DcKind::Memory) return OBJ_MEMDC;
      if (dc->kind == DcKind::Metafile) return OBJ_ENHMETADC;
      return OBJ_DC;
    }
    default: return 0;
  }
}

namespace {

// Shared size rules for GetObjectW. A null buffer asks for the full size whatever `size` says;
// otherwise the record is cut to fit. For a 16-byte record, `size` 10 copies and returns 10, and
// `size` 0 returns 0.
int CopyOut(const void* record, int record_size, int size, void* buffer) {
  if (!buffer) return record_size;
  if (size <= 0) return 0;
  const int n = size < record_size ? size : record_size;
  std::memcpy(buffer, record, static_cast<size_t>(n));
  return n;
}

int GetPenObject(const PenObject& pen, int size, void* buffer) {
  if (!pen.extended) {
    // LOGPEN keeps the width in the x of a POINT; y is unused and set to 0.
    LOGPEN record{pen.style, POINT{pen.width, 0}, pen.color};
    return CopyOut(&record, sizeof record, size, buffer);
  }
  const size_t entries = pen.user_style.size();
  // EXTLOGPEN ends in an array declared with one element, so room for one entry is kept even when
  // there are none. Three dashes give the offset of elpStyleEntry plus 12 bytes.
  const int bytes = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) + sizeof(DWORD) * (entries ? entries : 1));
  std::vector<uint8_t> out(static_cast<size_t>(bytes), 0);
  auto* record = reinterpret_cast<EXTLOGPEN*>(out.data());
  record->elpPenStyle = pen.style;
  record->elpWidth = static_cast<DWORD>(pen.width);
  record->elpBrushStyle = pen.brush_style;
  record->elpColor = pen.color;
  record->elpHatch = pen.hatch;
  record->elpNumEntries = static_cast<DWORD>(entries);
  if (entries) std::memcpy(record->elpStyleEntry, pen.user_style.data(), entries * sizeof(DWORD));
  return CopyOut(out.data(), bytes, size, buffer);
}

int GetBitmapObject(const BitmapObject& bitmap, int size, void* buffer) {
  BITMAP record{};
  record.bmType = 0;
  record.bmWidth = bitmap.width;
  record.bmHeight = bitmap.height;
  record.bmPlanes = 1;
  record.bmBitsPixel = static_cast<WORD>(bitmap.bits_pixel);
  // Rows are rounded up to whole 16-bit words: width 17 at 1 bit is (17 + 15) / 16 = 2 words, 4
  // bytes; width 3 at 24 bits is 87 / 16 = 5 words, 10 bytes.
  record.bmWidthBytes = ((bitmap.width * bitmap.bits_pixel + 15) / 16) * 2;
  record.bmBits = bitmap.dib_bits;
  // The longer DIBSECTION is given only when the buffer can hold all of it. With a null or smaller
  // buffer a DIB section answers as a plain BITMAP.
  if (bitmap.dib_section && buffer && size >= static_cast<int>(sizeof(DIBSECTION))) {
    DIBSECTION section{};
    section.dsBm = record;
    section.dsBm.bmWidthBytes = bitmap.width * 4;
    section.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
    section.dsBmih.biWidth = bitmap.width;
    // A negative height marks the rows as stored top-down.
    section.dsBmih.biHeight = -bitmap.height;
    section.dsBmih.biPlanes = 1;
    section.dsBmih.biBitCount = 32;
    section.dsBmih.biCompression = BI_RGB;
    section.dsBmih.biSizeImage = static_cast<DWORD>(bitmap.width * 4 * bitmap.height);
    return CopyOut(&section, sizeof section, size, buffer);
  }
  return CopyOut(&record, sizeof record, size, buffer);
}

}  // namespace

QDWIN_API int GetObjectW(HGDIOBJ object, int size, LPVOID buffer) {
  switch (KindOf(object)) {
    case HandleKind::Pen: {
      const PenObject* pen = LookupPen(static_cast<HPEN>(object));
      return pen ? GetPenObject(*pen, size, buffer) : 0;
    }
    case HandleKind::Brush: {
      const BrushObject* brush = LookupBrush(static_cast<HBRUSH>(object));
      if (!brush) return 0;
      LOGBRUSH record{brush->style, brush->color, brush->hatch};
      return CopyOut(&record, sizeof record, size, buffer);
    }
    case HandleKind::Bitmap: {
      const BitmapObject* bitmap = LookupBitmap(static_cast<HBITMAP>(object));
      return bitmap ? GetBitmapObject(*bitmap, size, buffer) : 0;
    }
    case HandleKind::Font:
      return qdwin::text::GetFontObject(static_cast<HFONT>(object), size, buffer);
    default:
      return 0;
  }
}

// The colour is stored whichever brush is selected and is used once ResolveBrush meets the
// DC_BRUSH handle. CLR_INVALID is returned when there is no such DC. SetDCPenColor works the same
// way for DC_PEN.
QDWIN_API COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  const COLORREF old = dc->state.dc_brush_color;
  dc->state.dc_brush_color = color;
  return old;
}

QDWIN_API COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
  DeviceContext* dc = LookupDC(hdc);
  if (!dc) return CLR_INVALID;
  const COLORREF old = dc->state.dc_pen_color;
  dc->state.dc_pen_color = color;
  return old;
}
