// HENHMETAFILE objects and the functions over their bytes.
#include "gdi/metafile_object.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/handle_table.h"
#include "gdi/device_context.h"

namespace qdwin::gdi {

// Checks everything that later code relies on without testing again: Records walks the bytes by
// nSize alone, and header() casts the first bytes directly. The minimum of 88 bytes is the header
// up to and including szlMillimeters; the fields after that are optional.
bool CheckMetafileBytes(const uint8_t* data, size_t size) {
  if (!data || size < 88 || size > UINT32_MAX || size % 4 != 0) return false;
  ENHMETAHEADER header{};
  std::memcpy(&header, data, std::min(size, sizeof header));
  if (header.iType != EMR_HEADER || header.dSignature != ENHMETA_SIGNATURE) return false;
  if (header.nSize < 88 || header.nSize % 4 != 0 || header.nSize > size) return false;
  if (header.nBytes != size) return false;
  // Offset and length are tested by subtraction and division so that nothing can wrap. With nSize
  // 116 and offDescription 108, (116 - 108) / 2 = 4 characters fit and a count of 5 is refused.
  if (header.nDescription && (header.offDescription < 88 || header.offDescription > header.nSize ||
                              (header.nSize - header.offDescription) / 2 < header.nDescription))
    return false;
  size_t at = 0;
  uint32_t records = 0;
  DWORD last = 0;
  while (at < size) {
    if (size - at < 8) return false;
    DWORD type, length;
    std::memcpy(&type, data + at, 4);
    std::memcpy(&length, data + at + 4, 4);
    // A length of at least 8 keeps the walk moving forward, and comparing with size - at avoids an
    // overflowing sum. A record ending exactly at the end of the bytes is accepted.
    if (length < 8 || length % 4 != 0 || length > size - at) return false;
    if (records > 0 && type == EMR_HEADER) return false;
    last = type;
    at += length;
    ++records;
  }
  return last == EMR_EOF && records == header.nRecords;
}

// Takes over the bytes and puts the object in the handle table, which holds a plain pointer;
// DeleteEnhMetaFile frees it. If no handle can be had, the object is deleted here.
HENHMETAFILE CreateMetafileObject(std::vector<uint8_t> bytes) {
  if (!CheckMetafileBytes(bytes.data(), bytes.size())) return nullptr;
  auto* metafile = new EnhMetafile{std::move(bytes)};
  const uint64_t value = AddHandle(HandleKind::EnhMetafile, metafile);
  if (value == 0) {
    delete metafile;
    return nullptr;
  }
  return ToHandle<HENHMETAFILE>(value);
}

// The pointer is borrowed and stays valid until DeleteEnhMetaFile is called on the handle.
const EnhMetafile* LookupMetafile(HENHMETAFILE metafile) {
  return static_cast<const EnhMetafile*>(LookupHandle(HandleKind::EnhMetafile, FromHandle(metafile)));
}

// Prefers micrometres because whole millimetres round more coarsely. A device 1920 pixels and
// 508000 micrometres wide gives 1920 * 25400 / 508000 = 96; without usable sizes the answer is 96
// too.
static int DpiOf(LONG pixels, LONG micrometres, LONG millimetres) {
  if (pixels > 0 && micrometres > 0) return static_cast<int>(RoundDiv(int64_t{pixels} * 25400, micrometres));
  if (pixels > 0 && millimetres > 0) return static_cast<int>(RoundDiv(int64_t{pixels} * 254, int64_t{millimetres} * 10));
  return 96;
}

int MetafileDpiX(const ENHMETAHEADER& h) {
  // In a shorter header the bytes at szlMicrometers may belong to the description or the next
  // record, so nSize decides whether the field exists.
  const LONG micro = h.nSize >= sizeof(ENHMETAHEADER) ? h.szlMicrometers.cx : 0;
  return DpiOf(h.szlDevice.cx, micro, h.szlMillimeters.cx);
}
int MetafileDpiY(const ENHMETAHEADER& h) {
  const LONG micro = h.nSize >= sizeof(ENHMETAHEADER) ? h.szlMicrometers.cy : 0;
  return DpiOf(h.szlDevice.cy, micro, h.szlMillimeters.cy);
}

// UTF-16 file name to the UTF-8 path the file system takes.
std::string PathOf(const WCHAR* name) {
  std::string out;
  for (const WCHAR* p = name; *p; ++p) {
    uint32_t c = *p;
    // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
    // 0x1F600. Reading p[1] stays inside the string, since at worst it is the terminator, which
    // fails the range test.
    if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t(p[1]) - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

bool WriteFileBytes(const WCHAR* name, const std::vector<uint8_t>& bytes) {
  FILE* file = std::fopen(PathOf(name).c_str(), "wb");
  if (!file) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write. Its
  // result counts because buffered data may not reach the disk until then.
  return std::fclose(file) == 0 && ok;
}

// An empty file is a success with no bytes; CreateMetafileObject then turns it down for its size.
// When the file cannot be opened, *bytes is left as it was.
bool ReadFileBytes(const WCHAR* name, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(PathOf(name).c_str(), "rb");
  if (!file) return false;
  std::vector<uint8_t> out;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) out.insert(out.end(), buffer, buffer + n);
  std::fclose(file);
  *bytes = std::move(out);
  return true;
}

}  // namespace qdwin::gdi

using namespace qdwin::gdi;

QDWIN_API BOOL DeleteEnhMetaFile(HENHMETAFILE metafile) {
  const EnhMetafile* object = LookupMetafile(metafile);
  // The handle is removed before the object is freed, so no lookup can return a dangling pointer.
  if (!object || !qdwin::RemoveHandle(qdwin::HandleKind::EnhMetafile, qdwin::FromHandle(metafile))) return FALSE;
  delete object;
  return TRUE;
}

QDWIN_API UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, LPBYTE buffer) {
  const EnhMetafile* object = LookupMetafile(metafile);
  if (!object) return 0;
  const UINT total = static_cast<UINT>(object->bytes.size());
  if (!buffer) return total;
  // All or nothing: a buffer that is too small gets no bytes, unlike in GetEnhMetaFileHeader,
  // which copies what fits.
  if (size < total) return 0;
  std::memcpy(buffer, object->bytes.data(), total);
  return total;
}

QDWIN_API HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (!data) return nullptr;
  return CreateMetafileObject(std::vector<uint8_t>(data, data + size));
}

QDWIN_API HENHMETAFILE CopyEnhMetaFileW(HENHMETAFILE metafile, LPCWSTR file) {
  const EnhMetafile* object = LookupMetafile(metafile);
  if (!object) return nullptr;
  // The file is written first, so a failed write returns null without making a new object.
  if (file && !WriteFileBytes(file, object->bytes)) return nullptr;
  return CreateMetafileObject(object->bytes);
}

QDWIN_API HENHMETAFILE GetEnhMetaFileW(LPCWSTR file) {
  std::vector<uint8_t> bytes;
  if (!file || !ReadFileBytes(file, &bytes)) return nullptr;
  return CreateMetafileObject(std::move(bytes));
}

QDWIN_API UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, LPENHMETAHEADER header) {
  const EnhMetafile* object = LookupMetafile(metafile);
  if (!object) return 0;
  // nSize also counts a description stored in the header record, so a caller who wants it needs
  // more room than sizeof(ENHMETAHEADER).
  const UINT header_size = object->header().nSize;
  if (!header) return header_size;
  const UINT n = std::min(size, header_size);
  std::memcpy(header, object->bytes.data(), n);
  return n;
}
