// Bitmaps: device bitmaps (RGB24 surfaces), 1-bit bitmaps (RGB24 black and white), DIB
// sections (ARGB32 over the caller's pointer, rows bottom-up when the height is positive),
// and the DIB transfer functions.
#include <cstring>

#include "gdi/bitmap_data.h"
#include "gdi/gdi_objects.h"
#include "gdi/metafile_format.h"
#include "gdi/metafile_recorder.h"
#include "gdi/raster_ops.h"

namespace qdwin::gdi {

namespace {

// Creates bitmap objects backed by cairo image surfaces and copies pixels between them and the
// caller's memory. The creation calls check the size, make a surface, fill in the object and
// register it last, so a handle stands for a complete bitmap. Pixels take 32 bits in memory
// whatever depth the object records. DIB sections differ from the rest: the caller gets a pointer
// to the surface's own memory and can write there without a call. Reading back therefore goes
// through the surface's data pointer and stride, which may be negative.
HBITMAP RegisterBitmap(BitmapObject* bitmap) {
  const uint64_t value = AddHandle(HandleKind::Bitmap, bitmap);
  if (value == 0) {
    delete bitmap;
    return nullptr;
  }
  return ToHandle<HBITMAP>(value);
}

// The upper bound is that of ValidDibHeader, so a header describing a bitmap of this size passes
// its check.
bool SizeOk(int width, int height) { return width > 0 && height > 0 && width <= 32767 && height <= 32767; }

}  // namespace

// The surface is RGB24 even for a 1-bit bitmap; bits_pixel only records the depth the bitmap
// stands for.
HBITMAP CreateBitmapObject(int width, int height, int bits_pixel) {
  if (!SizeOk(width, height)) return nullptr;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  auto* bitmap = new BitmapObject;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bits_pixel = bits_pixel;
  bitmap->surface = surface;  // new surfaces are zero: black
  return RegisterBitmap(bitmap);
}

}  // namespace qdwin::gdi

using namespace qdwin::gdi;

QDWIN_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  const DeviceContext* dc = LookupDC(hdc);
  if (!dc) return nullptr;
  // A zero size is not an error but gives a 1x1 monochrome bitmap. A negative size goes on to
  // SizeOk and fails.
  if (width == 0 || height == 0) return CreateBitmapObject(1, 1, 1);
  // As on Windows: a memory DC still holding its 1x1 stock bitmap makes monochrome bitmaps.
  const int bits = dc->kind == DcKind::Memory && dc->bits_pixel == 1 ? 1 : 32;
  return CreateBitmapObject(width, height, bits);
}

QDWIN_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
  if (planes != 1 || (bits_per_pixel != 1 && bits_per_pixel != 32 && bits_per_pixel != 24)) return nullptr;
  if (width == 0 || height == 0) return CreateBitmapObject(1, 1, 1);
  HBITMAP handle = CreateBitmapObject(width, height, static_cast<int>(bits_per_pixel));
  BitmapObject* bitmap = LookupBitmap(handle);
  // If creation failed, handle is null and is returned as it is. Without bits the new bitmap stays
  // black.
  if (!bitmap || !bits) return handle;
  // Device-bitmap rows are top-down and WORD-aligned.
  const size_t row_bytes = ((size_t(width) * bits_per_pixel + 15) / 16) * 2;
  auto* data = cairo_image_surface_get_data(bitmap->surface);
  const int stride = cairo_image_surface_get_stride(bitmap->surface);
  const auto* src = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < height; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(data + size_t(y) * size_t(stride));
    // The padding is to 16 bits, unlike a DIB's 32: 3 pixels at 24 bits are 72 bits, (72 + 15) /
    // 16 = 5 words, so 10 bytes a row.
    const uint8_t* row = src + size_t(y) * row_bytes;
    for (int x = 0; x < width; ++x) {
      if (bits_per_pixel == 1) {
        out[x] = (row[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
      } else {
        const uint8_t* p = row + size_t(x) * (bits_per_pixel / 8);
        // The fourth byte of a 32-bit source pixel is dropped and the stored pixel is made opaque.
        out[x] = 0xFF000000u | p[0] | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
      }
    }
  }
  cairo_surface_mark_dirty(bitmap->surface);
  return handle;
}

// Sections are 32-bit only and always get their memory here, so a file-mapping handle is refused.
// The output pointer is cleared first, and stays null on every failure.
QDWIN_API HBITMAP CreateDIBSection(HDC /*hdc*/, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                   DWORD /*offset*/) {
  if (bits) *bits = nullptr;
  if (!info || usage != DIB_RGB_COLORS || section) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (!ValidDibHeader(h) || h.biBitCount != 32) return nullptr;
  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  // Equals the stride cairo gives ARGB32 images, 4 bytes a pixel with no padding, which is also
  // the DIB row size at 32 bits.
  const int stride = width * 4;
  auto* bitmap = new BitmapObject;
  cairo_surface_t* probe = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(probe) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(probe);
    delete bitmap;
    return nullptr;
  }
  // The probe surface owns the memory; a bottom-up section views it with a negative stride.
  bitmap->dib_bits = cairo_image_surface_get_data(probe);
  // The caller's first row in memory is the bottom one, while surface row 0 must be the top. With
  // height 3 the view starts at row 2 in memory and steps back, so surface row 2 lies at dib_bits.
  if (h.biHeight > 0) {
    auto* last_row = static_cast<unsigned char*>(bitmap->dib_bits) + size_t(height - 1) * size_t(stride);
    cairo_surface_t* view = cairo_image_surface_create_for_data(last_row, CAIRO_FORMAT_ARGB32, width, height, -stride);
    static const cairo_user_data_key_t kOwner{};
    // The view does not own its pixels. Attaching the probe makes cairo destroy it together with
    // the view, so the memory lasts as long as the bitmap's surface and is freed once.
    cairo_surface_set_user_data(view, &kOwner, probe, reinterpret_cast<cairo_destroy_func_t>(cairo_surface_destroy));
    bitmap->surface = view;
  } else {
    bitmap->surface = probe;
  }
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bits_pixel = 32;
  bitmap->dib_section = true;
  HBITMAP handle = RegisterBitmap(bitmap);
  // RegisterBitmap has deleted the object when it returns null, so the pointer is fetched only
  // through a valid handle.
  if (handle && bits) *bits = LookupBitmap(handle)->dib_bits;
  return handle;
}

QDWIN_API int GetDIBits(HDC hdc, HBITMAP handle, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                        UINT usage) {
  if (!LookupDC(hdc) || !info || usage != DIB_RGB_COLORS) return 0;
  BitmapObject* bitmap = LookupBitmap(handle);
  if (!bitmap) return 0;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  // The positive height written here describes a bottom-up DIB.
  if (!bits && h.biBitCount == 0) {  // the query form: fill the header only
    h.biWidth = bitmap->width;
    h.biHeight = bitmap->height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(bitmap->bits_pixel == 1 ? 1 : 32);
    h.biCompression = BI_RGB;
    // Must follow the other fields: DibImageBytes validates and reads them, and gives 0 for a
    // header it refuses.
    h.biSizeImage = static_cast<DWORD>(DibImageBytes(h));
    return bitmap->height;
  }
  // Pixels are handed out only as 32-bit BI_RGB at the bitmap's exact size; nothing is scaled or
  // converted to another depth.
  if (h.biBitCount != 32 || h.biCompression != BI_RGB || h.biWidth != bitmap->width) return 0;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  if (height != bitmap->height || start >= UINT(height)) return 0;
  const UINT count = std::min<UINT>(lines, UINT(height) - start);
  if (!bits) return int(count);
  // The rows come straight from the surface: the 32-bit DIB row is the surface's pixel row.
  cairo_surface_flush(bitmap->surface);
  const uint8_t* data = cairo_image_surface_get_data(bitmap->surface);
  const ptrdiff_t stride = cairo_image_surface_get_stride(bitmap->surface);
  if (data == nullptr) return 0;
  const size_t row_bytes = size_t(bitmap->width) * 4;
  auto* out = static_cast<uint8_t*>(bits);
  const bool top_down = h.biHeight < 0;
  // Scan line `start` is the first row of the DIB's own order (the bottom row when bottom-up).
  for (UINT i = 0; i < count; ++i) {
    const UINT dib_row = start + i;
    // With height 10 and start 0, a bottom-up request begins at surface row 9. The signed stride
    // in the copy matters because a bottom-up section steps backwards through memory.
    const UINT surface_row = top_down ? dib_row : UINT(height) - 1 - dib_row;
    std::memcpy(out + size_t(i) * row_bytes, data + ptrdiff_t(surface_row) * stride, row_bytes);
    // The top byte of an RGB24 pixel has no meaning, so it is returned as 0. A section's fourth
    // byte belongs to its caller and is kept.
    if (!bitmap->dib_section) {
      for (size_t x = 0; x < size_t(bitmap->width); ++x) out[size_t(i) * row_bytes + x * 4 + 3] = 0;
    }
  }
  return int(count);
}

// Returns the separately stored dimension, not the width and height in pixels.
QDWIN_API BOOL GetBitmapDimensionEx(HBITMAP handle, LPSIZE size) {
  const BitmapObject* bitmap = LookupBitmap(handle);
  if (!bitmap || !size) return FALSE;
  *size = bitmap->dimension;
  return TRUE;
}
