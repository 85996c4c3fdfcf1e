// DIB reading and writing (see bitmap_data.h).
#include "gdi/bitmap_data.h"

#include <algorithm>
#include <cstring>

namespace qdwin::gdi {

// Converts between DIBs in memory and 32-bit cairo image surfaces, in both directions. Reading
// starts with the header check, on which the size helpers and the decoder rely: they give 0 or
// null for a header it refuses, so the row arithmetic runs on bounded dimensions. The decoder then
// fills the surface from its top row down, whichever way the DIB's rows run. Writing builds
// header, optional colour table and pixels in one buffer. No state is kept between calls, and the
// caller owns the surface or buffer it gets.
bool ValidDibHeader(const BITMAPINFOHEADER& h) {
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1) return false;
  if (h.biWidth <= 0 || h.biWidth > 32767 || h.biHeight == 0 || h.biHeight > 32767 || h.biHeight < -32767)
    return false;
  switch (h.biBitCount) {
    case 1: case 4: case 8: case 24: case 32: break;
    default: return false;
  }
  if (h.biCompression == BI_BITFIELDS) return h.biBitCount == 32;
  return h.biCompression == BI_RGB;
}

// BI_BITFIELDS has three 4-byte masks here; depths up to 8 have 4 bytes an entry. A biClrUsed of 0
// means the full table, and a count beyond what the depth can index is cut: at 8 bits, 300 becomes
// 256 entries, 1024 bytes.
size_t ColorTableBytes(const BITMAPINFOHEADER& h) {
  if (!ValidDibHeader(h)) return 0;
  if (h.biCompression == BI_BITFIELDS) return 12;
  if (h.biBitCount > 8) return 0;
  const size_t entries = h.biClrUsed ? (h.biClrUsed < (1u << h.biBitCount) ? h.biClrUsed : (1u << h.biBitCount))
                                     : (size_t{1} << h.biBitCount);
  return entries * 4;
}

size_t DibImageBytes(const BITMAPINFOHEADER& h) {
  if (!ValidDibHeader(h)) return 0;
  // Rows are padded to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
  // words, so 16 bytes.
  const size_t row = ((size_t(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  const size_t rows = size_t(h.biHeight < 0 ? -h.biHeight : h.biHeight);
  return row * rows;
}

cairo_surface_t* DibToSurface(const BITMAPINFO* info, size_t info_size, const void* bits, size_t bits_size,
                              bool keep_alpha) {
  if (!info || !bits || info_size < sizeof(BITMAPINFOHEADER)) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  if (!ValidDibHeader(h)) return nullptr;
  const size_t table = ColorTableBytes(h);
  // SIZE_MAX marks a length the caller does not know and turns the check off, here and for the
  // pixel rows below.
  if (info_size != SIZE_MAX && info_size < h.biSize + table) return nullptr;
  const size_t need = DibImageBytes(h);
  if (bits_size != SIZE_MAX && bits_size < need) return nullptr;
  const int width = h.biWidth;
  const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const bool top_down = h.biHeight < 0;
  // Only 32-bit pixels can carry alpha. It is copied as it stands, and cairo takes ARGB32 colours
  // as already multiplied by it.
  const bool alpha = keep_alpha && h.biBitCount == 32;
  cairo_surface_t* surface =
      cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
  // cairo reports failure through an error surface, not null, and that surface still has to be
  // destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  const auto* palette = reinterpret_cast<const uint8_t*>(info) + h.biSize;
  const size_t palette_entries = table / 4;
  const size_t row_bytes = ((size_t(width) * h.biBitCount + 31) / 32) * 4;
  const auto* src = static_cast<const uint8_t*>(bits);
  auto* dst = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // Surface rows run from the top, so a bottom-up DIB is read from its end: with height 3, y = 0
    // takes DIB row 2.
    const uint8_t* row = src + row_bytes * size_t(top_down ? y : height - 1 - y);
    auto* out = reinterpret_cast<uint32_t*>(dst + size_t(y) * size_t(stride));
    // The common depths get loops of their own: pictures are converted on every paint.
    if (h.biBitCount == 32) {
      std::memcpy(out, row, size_t(width) * 4);
      if (!alpha) {
        for (int x = 0; x < width; ++x) out[x] |= 0xFF000000u;
      }
      continue;
    }
    if (h.biBitCount == 24) {
      for (int x = 0; x < width; ++x) {
        const uint8_t* p = row + size_t(x) * 3;
        out[x] = 0xFF000000u | uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
      }
      continue;
    }
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      if (h.biBitCount >= 24) {
        const uint8_t* p = row + size_t(x) * (h.biBitCount / 8);
        pixel = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16);
        pixel |= alpha ? (uint32_t{p[3]} << 24) : 0xFF000000u;
      } else {
        const int bpp = h.biBitCount;
        const size_t bit = size_t(x) * size_t(bpp);
        // Pixels are packed from the high bit down. At 4 bits, x = 3 gives bit 12: byte 1, shift 8
        // - 4 - 4 = 0, mask 15, so the low half of that byte.
        const unsigned index = (row[bit / 8] >> (8 - bpp - int(bit % 8))) & ((1u << bpp) - 1);
        // A table shortened by biClrUsed leaves some indices without an entry; they become opaque
        // black instead of reading past the table.
        if (index < palette_entries) {
          const uint8_t* q = palette + index * 4;
          pixel = 0xFF000000u | uint32_t{q[0]} | (uint32_t{q[1]} << 8) | (uint32_t{q[2]} << 16);
        } else {
          pixel = 0xFF000000u;
        }
      }
      out[x] = pixel;
    }
  }
  // The pixels were written without cairo's drawing calls, so it has to be told before the surface
  // is used.
  cairo_surface_mark_dirty(surface);
  return surface;
}

std::vector<uint8_t> SurfaceToDib(cairo_surface_t* surface, const RECT& rect, bool mono) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  std::vector<uint8_t> out;
  // An empty or reversed rectangle gives an empty vector, without even a header.
  if (width <= 0 || height <= 0) return out;
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  // The negative height marks the rows as top-down, the order in which they are copied below.
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = mono ? 1 : 32;
  h.biCompression = BI_RGB;
  const size_t row_bytes = ((size_t(width) * h.biBitCount + 31) / 32) * 4;
  h.biSizeImage = static_cast<DWORD>(row_bytes * size_t(height));
  const size_t table = mono ? 8 : 0;
  out.assign(sizeof h + table + h.biSizeImage, 0);
  std::memcpy(out.data(), &h, sizeof h);
  if (mono) {
    const uint8_t colours[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(out.data() + sizeof h, colours, 8);
  }
  cairo_surface_flush(surface);
  const auto* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
  uint8_t* pixels = out.data() + sizeof h + table;
  if (!mono) {
    // Rows are copied whole where they lie on the surface; what lies off it stays zero.
    const int first_x = std::max(0, -rect.left), last_x = std::min(width, sw - rect.left);
    // With left = -3, width 10 and a surface 5 wide, first_x is 3 and last_x is min(10, 8) = 8:
    // output columns 3 to 7 receive surface columns 0 to 4.
    for (int y = 0; y < height && first_x < last_x; ++y) {
      const int sy = rect.top + y;
      if (sy < 0 || sy >= sh) continue;
      std::memcpy(pixels + size_t(y) * row_bytes + size_t(first_x) * 4,
                  data + ptrdiff_t(sy) * stride + ptrdiff_t(rect.left + first_x) * 4, size_t(last_x - first_x) * 4);
    }
    return out;
  }
  for (int y = 0; y < height; ++y) {
    const int sy = rect.top + y;
    for (int x = 0; x < width; ++x) {
      const int sx = rect.left + x;
      uint32_t pixel = 0;
      if (sx >= 0 && sy >= 0 && sx < sw && sy < sh)
        pixel = reinterpret_cast<const uint32_t*>(data + ptrdiff_t(sy) * stride)[sx];
      if (mono) {
        // Anything but black sets the bit, high bit first: x = 10 is byte 1, 0x80 >> 2 = 0x20.
        // Pixels off the surface count as black.
        if (pixel & 0x00FFFFFF) pixels[size_t(y) * row_bytes + size_t(x) / 8] |= uint8_t(0x80u >> (x % 8));
      } else {
        std::memcpy(pixels + size_t(y) * row_bytes + size_t(x) * 4, &pixel, 4);
      }
    }
  }
  return out;
}

}  // namespace qdwin::gdi
