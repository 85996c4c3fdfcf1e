// Little-endian record bytes built up by hand, for images the writer would never make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qdtest {

struct Bytes {
  std::vector<uint8_t> data;

  Bytes& U8(uint32_t v) {
    data.push_back(static_cast<uint8_t>(v));
    return *this;
  }
  Bytes& U16(uint32_t v) { return U8(v & 0xFF).U8(v >> 8 & 0xFF); }
  Bytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  Bytes& Zero(size_t n) {
    data.insert(data.end(), n, 0);
    return *this;
  }
  Bytes& Raw(const std::string& bytes) {
    data.insert(data.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Bytes& Append(const Bytes& other) {
    data.insert(data.end(), other.data.begin(), other.data.end());
    return *this;
  }
  // The text's units and a terminating zero.
  Bytes& Wide(const std::u16string& text) {
    for (char16_t c : text) U16(c);
    return U16(0);
  }
};

}  // namespace qdtest
