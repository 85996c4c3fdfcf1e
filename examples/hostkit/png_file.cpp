#include "hostkit/png_file.h"

#include <zlib.h>

#include <array>
#include <cstdio>

namespace host {
namespace {

void PutBigEndian(std::vector<unsigned char>* out, uint32_t value) {
  out->push_back(static_cast<unsigned char>(value >> 24));
  out->push_back(static_cast<unsigned char>(value >> 16));
  out->push_back(static_cast<unsigned char>(value >> 8));
  out->push_back(static_cast<unsigned char>(value));
}

// A chunk: length, type, data, and the CRC over type and data.
void PutChunk(std::vector<unsigned char>* out, const char* type, const unsigned char* data, size_t length) {
  PutBigEndian(out, static_cast<uint32_t>(length));
  const size_t type_at = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data, data + length);
  const uLong crc = crc32(0L, out->data() + type_at, static_cast<uInt>(length + 4));
  PutBigEndian(out, static_cast<uint32_t>(crc));
}

// The rows as PNG scanlines: each with filter byte 2 ("up") and the difference of its RGB
// bytes from the row above (the row above the first is zero).
std::vector<unsigned char> UpFilteredRows(const Picture& picture) {
  const size_t stride = static_cast<size_t>(picture.width) * 3 + 1;
  std::vector<unsigned char> rows(stride * static_cast<size_t>(picture.height));
  std::vector<unsigned char> above(stride, 0);
  std::vector<unsigned char> current(stride, 0);
  for (int y = 0; y < picture.height; ++y) {
    const uint32_t* source = picture.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(picture.width);
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t pixel = source[x];
      current[1 + 3 * static_cast<size_t>(x)] = static_cast<unsigned char>(pixel >> 16);
      current[2 + 3 * static_cast<size_t>(x)] = static_cast<unsigned char>(pixel >> 8);
      current[3 + 3 * static_cast<size_t>(x)] = static_cast<unsigned char>(pixel);
    }
    unsigned char* row = rows.data() + stride * static_cast<size_t>(y);
    row[0] = 2;
    for (size_t i = 1; i < stride; ++i) row[i] = static_cast<unsigned char>(current[i] - above[i]);
    above.swap(current);
  }
  return rows;
}

}  // namespace

bool WritePngFile(const Picture& picture, const std::string& path, std::string* why) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    *why = "the picture has no pixels";
    return false;
  }
  const std::vector<unsigned char> rows = UpFilteredRows(picture);
  uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
  std::vector<unsigned char> packed(packed_size);
  if (compress2(packed.data(), &packed_size, rows.data(), static_cast<uLong>(rows.size()), Z_BEST_SPEED) != Z_OK) {
    *why = "zlib could not compress the picture";
    return false;
  }
  std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutBigEndian(&header, static_cast<uint32_t>(picture.width));
  PutBigEndian(&header, static_cast<uint32_t>(picture.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, standard filters, no interlace
  PutChunk(&file, "IHDR", header.data(), header.size());
  PutChunk(&file, "IDAT", packed.data(), packed_size);
  PutChunk(&file, "IEND", nullptr, 0);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    *why = "the PNG file cannot be created";
    return false;
  }
  const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    *why = "the PNG file could not be written";
    return false;
  }
  return true;
}

}  // namespace host
