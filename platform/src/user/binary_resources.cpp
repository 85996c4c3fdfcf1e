// FindResourceW, LoadResource, LockResource and SizeofResource over a module's exported
// resource table. As on Windows, a loaded resource is no memory block of its own: the
// "handle" LoadResource answers is the resource's read-only data, which LockResource hands
// back unchanged, and nothing is ever freed.
#include <algorithm>
#include <cstring>

#include "qdwin/controls.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/resources.h"

namespace {

// Finds an entry by type and id in the table that the module exports through a function; a null
// module means the main program. The search is binary, so the table must be sorted by type and
// then by id, or entries are missed. A missing module, export, table or entry gives the same
// nullptr.
const QD_BINARY_RESOURCE* Find(HMODULE module, UINT type, UINT id) {
  if (module == nullptr) module = GetModuleHandleW(nullptr);
  if (module == nullptr) return nullptr;
  auto table_proc = reinterpret_cast<QD_RESOURCE_TABLE_PROC>(GetProcAddress(module, QD_RESOURCE_TABLE_EXPORT));
  if (table_proc == nullptr) return nullptr;
  UINT count = 0;
  const QD_BINARY_RESOURCE* table = table_proc(&count);
  if (table == nullptr) return nullptr;
  const QD_BINARY_RESOURCE* end = table + count;
  const QD_BINARY_RESOURCE* found = std::lower_bound(table, end, std::pair<UINT, UINT>(type, id),
                                                     [](const QD_BINARY_RESOURCE& e, std::pair<UINT, UINT> key) {
                                                       return e.type != key.first ? e.type < key.first : e.id < key.second;
                                                     });
  // lower_bound stops at the first entry not below the key, which may be a different one. With
  // entries (2,101) and (2,103), a search for (2,102) lands on (2,103) and is turned down here.
  return found != end && found->type == type && found->id == id ? found : nullptr;
}

}  // namespace

QDWIN_API HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  // Only integer names and types can be found, because the table is keyed by numbers. A string
  // name fails before the module is looked at.
  if (!IS_INTRESOURCE(name) || !IS_INTRESOURCE(type)) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  const QD_BINARY_RESOURCE* entry = Find(module, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(type)),
                                         static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)));
  if (entry == nullptr) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  // The handle is the address of the table entry itself, which is how LoadResource and
  // SizeofResource get data and size from it without the module.
  return reinterpret_cast<HRSRC>(const_cast<QD_BINARY_RESOURCE*>(entry));
}

QDWIN_API HGLOBAL LoadResource(HMODULE /*module*/, HRSRC resource) {
  if (resource == nullptr) return nullptr;
  return reinterpret_cast<HGLOBAL>(const_cast<BYTE*>(reinterpret_cast<const QD_BINARY_RESOURCE*>(resource)->data));
}

QDWIN_API LPVOID LockResource(HGLOBAL resource) { return reinterpret_cast<LPVOID>(resource); }

QDWIN_API DWORD SizeofResource(HMODULE /*module*/, HRSRC resource) {
  return resource != nullptr ? reinterpret_cast<const QD_BINARY_RESOURCE*>(resource)->size : 0;
}

// Runs the four resource calls in turn and copies the picture into a new DIB section, which the
// caller owns. Accepted are 32-bit uncompressed pictures with a plain BITMAPINFOHEADER and the
// pixels straight after it.
QDWIN_API HBITMAP LoadBitmapW(HINSTANCE instance, LPCWSTR name) {
  HRSRC resource = FindResourceW(instance, name, RT_BITMAP);
  if (resource == nullptr) return nullptr;
  const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(instance, resource)));
  const DWORD size = SizeofResource(instance, resource);
  BITMAPINFOHEADER header;
  if (data == nullptr || size < sizeof(header)) return nullptr;
  // Copied out rather than read in place, so the resource data need not be aligned for the
  // structure.
  std::memcpy(&header, data, sizeof(header));
  if (header.biSize != sizeof(header) || header.biBitCount != 32 || header.biCompression != BI_RGB ||
      header.biWidth <= 0 || header.biHeight == 0) {
    return nullptr;
  }
  // A negative height marks rows stored top-down; only the row count is wanted here. The header
  // goes to CreateDIBSection with its sign kept, so the rows can be copied in their stored order.
  const size_t rows = static_cast<size_t>(header.biHeight < 0 ? -header.biHeight : header.biHeight);
  // Rows of 32-bit pixels need no padding. A 16 by -16 picture has 16 * 16 * 4 = 1024 bytes, so
  // with the 40-byte header the resource must hold at least 1064.
  const size_t bytes = static_cast<size_t>(header.biWidth) * rows * 4;
  if (size < sizeof(header) + bytes) return nullptr;  // a resource shorter than its picture
  BITMAPINFO info{};
  info.bmiHeader = header;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap == nullptr || bits == nullptr) return bitmap;
  std::memcpy(bits, data + sizeof(header), bytes);
  return bitmap;
}

QDWIN_API HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT /*flags*/) {
  if (type != IMAGE_BITMAP) return nullptr;
  HBITMAP own = LoadBitmapW(instance, name);
  if (own == nullptr) return nullptr;
  BITMAP bm{};
  GetObjectW(own, sizeof bm, &bm);
  // A width or height of zero or less takes the bitmap's own.
  if (width <= 0) width = bm.bmWidth;
  if (height <= 0) height = bm.bmHeight;
  // No scaling is needed, so the loaded bitmap itself goes to the caller.
  if (width == bm.bmWidth && height == bm.bmHeight) return own;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = width;
  // Negative for a top-down section.
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP sized = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (sized != nullptr) {
    HDC from = CreateCompatibleDC(nullptr);
    HDC to = CreateCompatibleDC(nullptr);
    HGDIOBJ old_from = SelectObject(from, own);
    HGDIOBJ old_to = SelectObject(to, sized);
    // The stretch mode belongs to the destination DC and has to be set before the StretchBlt.
    SetStretchBltMode(to, HALFTONE);
    StretchBlt(to, 0, 0, width, height, from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    // The old bitmaps go back first: GDI does not delete a bitmap that is still selected into a
    // DC, and own is deleted below.
    SelectObject(from, old_from);
    SelectObject(to, old_to);
    DeleteDC(from);
    DeleteDC(to);
  }
  // Also reached when the scaled section could not be made, so the unscaled bitmap is released and
  // the answer is null.
  DeleteObject(own);
  return sized;
}
