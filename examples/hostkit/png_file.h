// Writing a picture of 32-bit pixels (blue, green, red, unused: a top-down DIB's bytes) as an
// 8-bit RGB PNG file. zlib compresses at its fastest level with the "up" filter on every row:
// a page is mostly rows equal to the row above, which that filter turns into zeros, so the
// files stay small while the encoding costs a few milliseconds a page. Each thread keeps its
// own scratch buffers and nothing else is shared, so pictures may be written on several
// threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

// Memory that holds a picture's pixels for whoever made it (a DIB section a page was
// painted into); freed with the last picture that refers to it.
struct PictureSurface {
  virtual ~PictureSurface() = default;
  const uint32_t* bits = nullptr;
  size_t count = 0;  // pixels
};

struct Picture {
  std::vector<uint32_t> pixels;  // width * height, row after row from the top (without a surface)
  int width = 0;
  int height = 0;
  std::shared_ptr<PictureSurface> surface;  // when set, the pixels are its bits

  const uint32_t* data() const { return surface ? surface->bits : pixels.data(); }
  size_t count() const { return surface ? surface->count : pixels.size(); }
};

// False with *why set when compressing or writing fails (no file is left half-written).
[[nodiscard]] bool WritePngFile(const Picture& picture, const std::string& path, std::string* why);

}  // namespace host
