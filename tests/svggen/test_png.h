// A valid PNG of one colour, made without a compressor (stored deflate blocks), for the
// image tests and the browser test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "qdwin/types.h"

namespace svgtest {

// Works through the data bit by bit. The mask 0 - (crc & 1) is all ones when the low bit is set
// and zero otherwise, so the polynomial is applied without a branch. The value is inverted on
// entry and on return, so a previous result can be passed as crc to go on with more data.
inline uint32_t Crc32(const BYTE* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

inline void PutBig32(std::vector<BYTE>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<BYTE>(v >> shift));
}

// The length counts the data alone, while the checksum covers the four type letters and the data
// but not the length.
inline void PutChunk(std::vector<BYTE>& png, const char* type, const std::vector<BYTE>& data) {
  PutBig32(png, static_cast<uint32_t>(data.size()));
  std::vector<BYTE> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  png.insert(png.end(), body.begin(), body.end());
  PutBig32(png, Crc32(body.data(), body.size()));
}

inline std::vector<BYTE> SolidPng(uint32_t width, uint32_t height, BYTE r, BYTE g, BYTE b) {
  std::vector<BYTE> raw;
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (uint32_t x = 0; x < width; ++x) {
      raw.push_back(r);
      raw.push_back(g);
      raw.push_back(b);
    }
  }
  std::vector<BYTE> zlib = {0x78, 0x01};
  // A stored block holds at most 65535 bytes: 70000 raw bytes make one block of 65535 and a last
  // one of 4465. The test for pos == 0 lets empty input through once, as the stream needs a final
  // block.
  for (size_t pos = 0; pos < raw.size() || pos == 0;) {
    size_t n = std::min<size_t>(65535, raw.size() - pos);
    bool last = pos + n >= raw.size();
    zlib.push_back(last ? 1 : 0);
    zlib.push_back(static_cast<BYTE>(n));
    zlib.push_back(static_cast<BYTE>(n >> 8));
    // The length is followed by its complement, both low byte first.
    zlib.push_back(static_cast<BYTE>(~n));
    zlib.push_back(static_cast<BYTE>(~n >> 8));
    zlib.insert(zlib.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
    if (last) break;
  }
  // The Adler-32 sum runs over the uncompressed bytes, filter bytes included, and is stored high
  // byte first.
  uint32_t a = 1, s = 0;
  for (BYTE byte : raw) {
    a = (a + byte) % 65521;
    s = (s + a) % 65521;
  }
  PutBig32(zlib, (s << 16) | a);

  std::vector<BYTE> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  std::vector<BYTE> header;
  PutBig32(header, width);
  PutBig32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", {});
  return png;
}

}  // namespace svgtest
