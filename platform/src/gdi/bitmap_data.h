// Device-independent bitmaps ↔ cairo image surfaces.
//
// DIBs read: 1, 4, 8 (with colour table), 24 and 32 bits a pixel, BI_RGB (and BI_BITFIELDS
// with the usual 32-bit masks), bottom-up or top-down. DIBs written: 32-bit top-down.
// Readers check every size against the bytes they are given and fail rather than read
// past them.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <vector>

#include "qdwin/gdi.h"

namespace qdwin::gdi {

// The bytes of a DIB's colour table after the header (0 when the header is invalid).
size_t ColorTableBytes(const BITMAPINFOHEADER& header);
// Bytes of the pixel rows (DWORD-aligned rows); 0 when the header is invalid.
size_t DibImageBytes(const BITMAPINFOHEADER& header);
// Checks a header: size, planes, bit count, compression, dimensions within 32767.
bool ValidDibHeader(const BITMAPINFOHEADER& header);

// A new RGB24 surface (ARGB32 when `keep_alpha` and 32-bit) with the DIB's pixels; null on a
// bad header or when bits_size (if not SIZE_MAX) is too small. Rows `start`..`start+lines`
// of a bottom-up DIB only, when lines is not 0 (SetDIBitsToDevice bands).
cairo_surface_t* DibToSurface(const BITMAPINFO* info, size_t info_size, const void* bits, size_t bits_size,
                              bool keep_alpha);
// BITMAPINFOHEADER (32-bit top-down) followed by the pixels of rect of the surface; for
// `mono`, 1-bit rows with a two-entry colour table instead.
std::vector<uint8_t> SurfaceToDib(cairo_surface_t* surface, const RECT& rect, bool mono);

}  // namespace qdwin::gdi
