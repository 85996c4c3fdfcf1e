// Another text engine laying out the object benchmark's document: the seeded text with a
// 96 x 48-pixel picture inline at the start of every page and some pictures floating at the
// right of their paragraph, laid out on the A4 text area.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hostkit/formatted_text.h"

namespace bench {

class ImageBaseline {
 public:
  virtual ~ImageBaseline() = default;
  virtual std::string Name() const = 0;
  // inline_at and floating_at: 0-based text positions, ascending.
  virtual void Load(const host::FormattedText& text, const std::vector<int32_t>& inline_at,
                    const std::vector<int32_t>& floating_at) = 0;
  // Lays out the whole document again, one pixel-hair narrower on alternate calls.
  virtual void LayOutAll() = 0;
  virtual int32_t PageCount() const = 0;
};

// The Qt 6 QTextDocument baseline, or null when the benchmark was built without Qt.
std::unique_ptr<ImageBaseline> MakeQtImageBaseline(int* argc, char** argv);

}  // namespace bench
