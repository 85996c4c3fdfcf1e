#include "hostkit/png_file.h"

#include <emmintrin.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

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

// Adler-32 as zlib defines it, sixteen bytes a step with SSE2: in a block short enough that no
// sum overflows, a = a0 + sum(b[i]) and b = b0 + n * a0 + sum((n - i) * b[i]); each step adds
// its bytes to the first sum and their weights 16..1 to the second, and every earlier step's
// bytes sixteen times more.
uint32_t Adler32(uint32_t adler, const unsigned char* data, size_t length) {
  constexpr uint32_t kBase = 65521;
  constexpr size_t kBlock = 5552 / 16 * 16;
  uint64_t a = adler & 0xFFFF;
  uint64_t b = adler >> 16;
  const __m128i zero = _mm_setzero_si128();
  const __m128i weights_high = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
  const __m128i weights_low = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
  while (length >= 16) {
    const size_t n = std::min(length, kBlock) / 16 * 16;
    __m128i sums = zero;      // the bytes so far in this block (two 64-bit halves)
    __m128i earlier = zero;   // the sums before each step, added up (two 64-bit halves)
    __m128i weighted = zero;  // the weighted bytes of each step (four 32-bit lanes)
    for (size_t at = 0; at < n; at += 16) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
      earlier = _mm_add_epi64(earlier, sums);
      sums = _mm_add_epi64(sums, _mm_sad_epu8(bytes, zero));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpacklo_epi8(bytes, zero), weights_high));
      weighted = _mm_add_epi32(weighted, _mm_madd_epi16(_mm_unpackhi_epi8(bytes, zero), weights_low));
    }
    alignas(16) uint64_t halves[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), sums);
    const uint64_t sum = halves[0] + halves[1];
    _mm_store_si128(reinterpret_cast<__m128i*>(halves), earlier);
    const uint64_t before = halves[0] + halves[1];
    alignas(16) uint32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), weighted);
    const uint64_t weight = uint64_t{lanes[0]} + lanes[1] + lanes[2] + lanes[3];
    b = (b + n * a + 16 * before + weight) % kBase;
    a = (a + sum) % kBase;
    data += n;
    length -= n;
  }
  for (size_t i = 0; i < length; ++i) {
    a += data[i];
    b += a;
  }
  return static_cast<uint32_t>(((b % kBase) << 16) | (a % kBase));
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
  std::vector<unsigned char> above;
  std::vector<unsigned char> current;
  Buffer packed;
};

// The rows as PNG scanlines: each with filter byte 2 ("up") and the difference of its RGB
// bytes from the row above (the row above the first is zero). Each row is taken apart into
// RGB first, then subtracted from the one above: two simple loops the compiler vectorises.
void UpFilteredRows(const Picture& picture, Scratch* scratch) {
  const size_t width = static_cast<size_t>(picture.width);
  const size_t stride = width * 3 + 1;
  std::vector<unsigned char>& rows = scratch->rows;
  rows.resize(stride * static_cast<size_t>(picture.height));
  scratch->above.assign(stride, 0);
  scratch->current.resize(stride);
  unsigned char* above = scratch->above.data();
  unsigned char* current = scratch->current.data();
  for (int y = 0; y < picture.height; ++y) {
    const uint32_t* source = picture.data() + static_cast<size_t>(y) * width;
    for (size_t x = 0; x < width; ++x) {
      const uint32_t pixel = source[x];
      current[1 + 3 * x] = static_cast<unsigned char>(pixel >> 16);
      current[2 + 3 * x] = static_cast<unsigned char>(pixel >> 8);
      current[3 + 3 * x] = static_cast<unsigned char>(pixel);
    }
    unsigned char* row = rows.data() + stride * static_cast<size_t>(y);
    row[0] = 2;
    for (size_t i = 1; i < stride; ++i) row[i] = static_cast<unsigned char>(current[i] - above[i]);
    std::swap(above, current);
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
      picture.data() == nullptr ||
      picture.count() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height)) {
    *why = "the picture has no pixels";
    return false;
  }
  thread_local Scratch scratch;
  UpFilteredRows(picture, &scratch);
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
