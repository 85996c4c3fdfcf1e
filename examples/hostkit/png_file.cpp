#include "hostkit/png_file.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace host {
namespace {

void PutBigEndian(std::vector<unsigned char>* out, uint32_t value) {
  out->push_back(static_cast<unsigned char>(value >> 24));
  out->push_back(static_cast<unsigned char>(value >> 16));
  out->push_back(static_cast<unsigned char>(value >> 8));
  out->push_back(static_cast<unsigned char>(value));
}

void StoreBigEndian(unsigned char* at, uint32_t value) {
  at[0] = static_cast<unsigned char>(value >> 24);
  at[1] = static_cast<unsigned char>(value >> 16);
  at[2] = static_cast<unsigned char>(value >> 8);
  at[3] = static_cast<unsigned char>(value);
}

// A chunk: length, type, data, and the CRC over type and data.
void PutChunk(std::vector<unsigned char>* out, const char* type, const unsigned char* data, size_t length) {
  PutBigEndian(out, static_cast<uint32_t>(length));
  const size_t type_at = out->size();
  out->insert(out->end(), type, type + 4);
  if (length > 0) out->insert(out->end(), data, data + length);
  const uLong crc = crc32(0L, out->data() + type_at, static_cast<uInt>(length + 4));
  PutBigEndian(out, static_cast<uint32_t>(crc));
}

// Adler-32 as zlib defines it, in blocks short enough that the 32-bit sums cannot overflow;
// the inner loop has no carried dependency but the two sums, so the compiler vectorises it.
uint32_t Adler32(uint32_t adler, const unsigned char* data, size_t length) {
  constexpr uint32_t kBase = 65521;
  constexpr size_t kBlock = 5552;
  uint32_t a = adler & 0xFFFF;
  uint32_t b = adler >> 16;
  while (length > 0) {
    const size_t n = std::min(length, kBlock);
    uint32_t sum = 0;
    uint32_t weighted = 0;
    for (size_t i = 0; i < n; ++i) {
      sum += data[i];
      weighted += static_cast<uint32_t>(n - i) * data[i];
    }
    b = static_cast<uint32_t>((b + static_cast<uint64_t>(n) * a + weighted) % kBase);
    a = (a + sum) % kBase;
    data += n;
    length -= n;
  }
  return (b << 16) | a;
}

// A byte buffer that grows but is never cleared, so reusing it costs no fill.
class Buffer {
 public:
  unsigned char* Reserve(size_t size) {
    if (size > capacity_) {
      bytes_ = std::make_unique_for_overwrite<unsigned char[]>(size);
      capacity_ = size;
    }
    return bytes_.get();
  }

 private:
  std::unique_ptr<unsigned char[]> bytes_;
  size_t capacity_ = 0;
};

// What one thread keeps between pictures, so that a page touches memory already mapped.
struct Scratch {
  std::vector<unsigned char> rows;
  Buffer packed;
};

// The rows as PNG scanlines: each with filter byte 2 ("up") and the difference of its RGB
// bytes from the row above (the row above the first is zero).
void UpFilteredRows(const Picture& picture, std::vector<unsigned char>* rows) {
  const size_t width = static_cast<size_t>(picture.width);
  const size_t stride = width * 3 + 1;
  rows->resize(stride * static_cast<size_t>(picture.height));
  const uint32_t* above = nullptr;
  for (int y = 0; y < picture.height; ++y) {
    const uint32_t* source = picture.pixels.data() + static_cast<size_t>(y) * width;
    unsigned char* row = rows->data() + stride * static_cast<size_t>(y);
    row[0] = 2;
    unsigned char* out = row + 1;
    if (above == nullptr) {
      for (size_t x = 0; x < width; ++x) {
        const uint32_t pixel = source[x];
        out[3 * x] = static_cast<unsigned char>(pixel >> 16);
        out[3 * x + 1] = static_cast<unsigned char>(pixel >> 8);
        out[3 * x + 2] = static_cast<unsigned char>(pixel);
      }
    } else {
      for (size_t x = 0; x < width; ++x) {
        const uint32_t pixel = source[x];
        const uint32_t up = above[x];
        out[3 * x] = static_cast<unsigned char>((pixel >> 16) - (up >> 16));
        out[3 * x + 1] = static_cast<unsigned char>((pixel >> 8) - (up >> 8));
        out[3 * x + 2] = static_cast<unsigned char>(pixel - up);
      }
    }
    above = source;
  }
}

// The zlib stream compress2 makes at its fastest level: its two-byte header, the raw deflate
// data and the Adler-32 of the input; its size in *size. The deflate data is zlib's own; only
// the checksum is computed here, where it runs several times faster.
const unsigned char* Compress(const std::vector<unsigned char>& input, Buffer* buffer, size_t* size) {
  z_stream stream = {};
  if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return nullptr;
  const size_t bound = deflateBound(&stream, static_cast<uLong>(input.size())) + 2 + 4;
  unsigned char* at = buffer->Reserve(bound);
  // 0x78: deflate with a 32 KiB window; 0x01: the fastest level, the header a multiple of 31.
  at[0] = 0x78;
  at[1] = 0x01;
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = at + 2;
  stream.avail_out = static_cast<uInt>(bound - 2 - 4);
  const int result = deflate(&stream, Z_FINISH);
  const size_t packed = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return nullptr;
  StoreBigEndian(at + 2 + packed, Adler32(1, input.data(), input.size()));
  *size = 2 + packed + 4;
  return at;
}

}  // namespace

bool WritePngFile(const Picture& picture, const std::string& path, std::string* why) {
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.pixels.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    *why = "the picture has no pixels";
    return false;
  }
  thread_local Scratch scratch;
  UpFilteredRows(picture, &scratch.rows);
  size_t packed_size = 0;
  const unsigned char* packed = Compress(scratch.rows, &scratch.packed, &packed_size);
  if (packed == nullptr) {
    *why = "zlib could not compress the picture";
    return false;
  }
  std::vector<unsigned char> head = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<unsigned char> header;
  PutBigEndian(&header, static_cast<uint32_t>(picture.width));
  PutBigEndian(&header, static_cast<uint32_t>(picture.height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, standard filters, no interlace
  PutChunk(&head, "IHDR", header.data(), header.size());
  // The IDAT chunk goes out in three pieces: its length and type, the data, then the CRC.
  PutBigEndian(&head, static_cast<uint32_t>(packed_size));
  head.insert(head.end(), {'I', 'D', 'A', 'T'});
  uLong crc = crc32(0L, head.data() + head.size() - 4, 4);
  crc = crc32(crc, packed, static_cast<uInt>(packed_size));
  std::vector<unsigned char> tail;
  PutBigEndian(&tail, static_cast<uint32_t>(crc));
  PutChunk(&tail, "IEND", nullptr, 0);
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    *why = "the PNG file cannot be created";
    return false;
  }
  const bool written = std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
                       std::fwrite(packed, 1, packed_size, out) == packed_size &&
                       std::fwrite(tail.data(), 1, tail.size(), out) == tail.size();
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::remove(path.c_str());
    *why = "the PNG file could not be written";
    return false;
  }
  return true;
}

}  // namespace host
