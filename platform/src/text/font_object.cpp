// Font objects, their matching and their realisation (see font_object.h).
#include "text/font_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "common/handle_table.h"
#include "text/rounding.h"

namespace qdwin::text {
namespace {

// The scan stops at LF_FACESIZE, so a name that fills the array without a terminator is not read
// past its end. The view points into logfont and must not outlive it.
std::u16string_view FaceNameOf(const LOGFONTW& logfont) {
  size_t n = 0;
  while (n < LF_FACESIZE && logfont.lfFaceName[n] != 0) ++n;
  return std::u16string_view(logfont.lfFaceName, n);
}

// The charset a face is used in: the one asked for when the face has it, else the face's
// ANSI set, else its first.
uint8_t ChooseCharset(const CatalogueFont& face, uint8_t requested) {
  // DEFAULT_CHARSET and OEM_CHARSET are never taken as asked, even when the face lists them; they
  // fall through to the two steps below.
  if (requested != DEFAULT_CHARSET && requested != OEM_CHARSET && face.HasCharset(requested)) return requested;
  if (face.HasCharset(ANSI_CHARSET)) return ANSI_CHARSET;
  // front() needs a non-empty list, so a face that reaches this line must have at least one
  // charset.
  return face.file->Charsets().front();
}

// Reads font.logfont, so the caller stores that first. With no family the face stays null too, and
// RealizeFont then returns null.
void MatchFont(FontObject& font) {
  const FontCatalogue& catalogue = FontCatalogue::Get();
  const LOGFONTW& lf = font.logfont;
  font.family = catalogue.MatchFamily(FaceNameOf(lf), lf.lfCharSet, lf.lfPitchAndFamily);
  if (font.family == nullptr) return;
  // Weight 0 means "don't care" and is matched as normal.
  const int weight = lf.lfWeight == 0 ? FW_NORMAL : lf.lfWeight;
  font.face = &FontCatalogue::PickStyle(*font.family, weight, lf.lfItalic != 0);
  font.charset = ChooseCharset(*font.face, lf.lfCharSet);
  // Emboldening fills a gap and never doubles a bold. Weight 700 asked of a 400 face sets the
  // flag; 700 on a 600 face, or 500 on a 400 face, does not.
  font.synthetic_bold = weight >= FW_SEMIBOLD && font.face->weight < FW_SEMIBOLD;
  font.synthetic_italic = lf.lfItalic != 0 && !font.face->italic;
}

// Stock fonts: made on first use, kept for the life of the process. Guarded by its mutex.
struct StockFonts {
  std::mutex lock;
  // The slot is the stock index minus 10, so eight slots span 10 to 17. Slot 5 (index 15, a
  // palette) stays null.
  HFONT fonts[8] = {};
};

StockFonts& Stock() {
  static StockFonts stock;
  return stock;
}

// A positive lfHeight here asks for a cell height, a negative one for an em height; RealizeFont
// treats the two differently. Cases that set no face keep Arial.
LOGFONTW StockLogFont(int index) {
  LOGFONTW lf{};
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = ANSI_CHARSET;
  const char16_t* face = u"Arial";
  switch (index) {
    case 10:  // OEM_FIXED_FONT: the bitmap face
      lf.lfHeight = 12;
      lf.lfCharSet = OEM_CHARSET;
      lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      face = u"Terminal";
      break;
    case 11:  // ANSI_FIXED_FONT
    case 16:  // SYSTEM_FIXED_FONT
      lf.lfHeight = 16;
      lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      face = u"Courier New";
      break;
    case 12:  // ANSI_VAR_FONT
      lf.lfHeight = -11;
      lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      face = u"MS Sans Serif";
      break;
    case 13:  // SYSTEM_FONT
    case 14:  // DEVICE_DEFAULT_FONT
      lf.lfHeight = 16;
      lf.lfWeight = FW_BOLD;
      lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      break;
    case 17:  // DEFAULT_GUI_FONT
      lf.lfHeight = -11;
      lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      face = u"Tahoma";
      break;
    default:
      break;
  }
  // Copies at most LF_FACESIZE - 1 characters. The zeroed struct supplies the terminator.
  for (int i = 0; face[i] != 0 && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return lf;
}

// The 64-bit argument lets even the lowest LONG height be negated without overflow.
int64_t Magnitude(int64_t v) { return v < 0 ? -v : v; }

}  // namespace

// The signs of the extents are dropped, so a mirrored axis leaves lengths as they are. With
// viewport 3 and window 2, a length of 12 becomes 18.
int64_t DeviceScale::LogicalToDeviceX(int64_t v) const {
  return ScaleRounded(v, Magnitude(viewport_x), Magnitude(window_x));
}
int64_t DeviceScale::LogicalToDeviceY(int64_t v) const {
  return ScaleRounded(v, Magnitude(viewport_y), Magnitude(window_y));
}
// The inverse of LogicalToDeviceX: the two extents swap places.
int64_t DeviceScale::DeviceToLogicalX(int64_t v) const {
  return ScaleRounded(v, Magnitude(window_x), Magnitude(viewport_x));
}
int64_t DeviceScale::DeviceToLogicalY(int64_t v) const {
  return ScaleRounded(v, Magnitude(window_y), Magnitude(viewport_y));
}

HFONT CreateFontObject(const LOGFONTW& logfont) {
  auto* font = new (std::nothrow) FontObject();
  if (font == nullptr) return nullptr;
  font->logfont = logfont;
  // Terminated before matching, and in the object's own copy, so the caller's struct is untouched.
  font->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  MatchFont(*font);
  // From here the handle table refers to the object. If no handle is given, nothing else knows the
  // object and it is freed here.
  const uint64_t handle = AddHandle(HandleKind::Font, font);
  if (handle == 0) {
    delete font;
    return nullptr;
  }
  return ToHandle<HFONT>(handle);
}

const FontObject* LookupFont(HFONT font) {
  return static_cast<const FontObject*>(LookupHandle(HandleKind::Font, FromHandle(font)));
}

int GetFontObject(HFONT font, int size, void* buffer) {
  const FontObject* object = LookupFont(font);
  if (object == nullptr) return 0;
  // A null buffer is a size query, answered before size is looked at.
  if (buffer == nullptr) return static_cast<int>(sizeof(LOGFONTW));
  // A negative size would turn into a huge count in the cast to size_t below.
  if (size <= 0) return 0;
  // A short buffer gets the leading part of the struct: size 40 copies 40 bytes and returns 40.
  const int copied = std::min(size, static_cast<int>(sizeof(LOGFONTW)));
  std::memcpy(buffer, &object->logfont, static_cast<size_t>(copied));
  return copied;
}

bool DeleteFontObject(HFONT font) {
  const FontObject* object = LookupFont(font);
  if (object == nullptr) return false;
  // Reports success but leaves the handle live, since the slot in Stock() still holds it.
  if (object->stock) return true;
  // The handle leaves the table before the memory goes, and only the call that removed it deletes
  // the object.
  if (!RemoveHandle(HandleKind::Font, FromHandle(font))) return false;
  delete object;
  return true;
}

HFONT GetStockFont(int index) {
  static constexpr int kFirst = 10;  // OEM_FIXED_FONT
  if (index < kFirst || index > 17 || index == 15) return nullptr;  // 15 is DEFAULT_PALETTE
  StockFonts& stock = Stock();
  std::lock_guard<std::mutex> guard(stock.lock);
  HFONT& slot = stock.fonts[index - kFirst];
  // A failed creation leaves the slot null, so the next call tries again.
  if (slot == nullptr) {
    slot = CreateFontObject(StockLogFont(index));
    // Set while the lock is held and before the handle is handed out, so no caller can delete the
    // font first. The object was allocated non-const, which makes the cast legal.
    if (auto* object = const_cast<FontObject*>(LookupFont(slot))) object->stock = true;
  }
  return slot;
}

uint32_t CountFontObjects() { return CountHandles(HandleKind::Font); }

const SizedFont* RealizeFont(const FontObject& font, const DeviceScale& scale) {
  if (font.face == nullptr) return nullptr;
  const FontFile& file = *font.face->file;
  const FaceTables& tables = file.Tables();
  const LOGFONTW& lf = font.logfont;
  const int64_t height = lf.lfHeight;
  // The sign of the height only picks cell or em height further down.
  int64_t device_height = scale.LogicalToDeviceY(Magnitude(height));
  // The default is a physical size that ignores the window and viewport extents: at 96 dpi it is
  // 16 pixels.
  if (height == 0) device_height = ScaleRounded(12, scale.dpi_y, 72);  // 12 points
  int64_t ppem_y = device_height;
  if (file.IsBitmap()) {
    const bool by_cell = height > 0;
    // Bitmap faces come only in their own sizes, so lfWidth and the dpi ratio play no part. The
    // cap of 1 << 20 makes the narrowing to int lossless.
    const BitmapStrike& strike = SnapStrike(file, static_cast<int>(std::min<int64_t>(device_height, 1 << 20)), by_cell);
    return &SizedFont::Get(*font.face, strike.ppem, strike.ppem, font.synthetic_bold);
  }
  // A positive height is the cell height: ascent plus descent.
  if (height > 0) ppem_y = ScaleRounded(device_height, tables.units_per_em, tables.win_ascent + tables.win_descent);
  // A tiny height can round to 0, which is no usable size.
  ppem_y = std::clamp<int64_t>(ppem_y, 1, 16384);
  int64_t ppem_x = ScaleRounded(ppem_y, scale.dpi_x, scale.dpi_y);
  if (lf.lfWidth != 0 && tables.avg_char_width > 0) {
    // A width asks for that average character width.
    const int64_t device_width = scale.LogicalToDeviceX(Magnitude(lf.lfWidth));
    // The width alone sets the horizontal size, whatever the height gave. With 2048 units per em
    // and an average width of 1024, a device width of 8 gives 16.
    ppem_x = ScaleRounded(device_width, tables.units_per_em, tables.avg_char_width);
  }
  ppem_x = std::clamp<int64_t>(ppem_x, 1, 16384);
  return &SizedFont::Get(*font.face, static_cast<int>(ppem_x), static_cast<int>(ppem_y), font.synthetic_bold);
}

}  // namespace qdwin::text
