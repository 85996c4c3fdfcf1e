// RectRegion: an area made of rectangles that never overlap and are never empty, so the
// union of its rectangles is the area and each point lies in at most one of them.
//
// Coordinates are 64-bit so that joining and cutting never overflow; rectangles with
// right <= left or bottom <= top are empty and change nothing.
#pragma once

#include <cstdint>
#include <vector>

namespace qdsvg {

struct Box {
  int64_t left, top, right, bottom;
  bool Empty() const { return right <= left || bottom <= top; }
};

class RectRegion {
 public:
  RectRegion() = default;
  explicit RectRegion(const Box& box) { Unite(box); }

  void Unite(const Box& box);
  void Subtract(const Box& box);
  const std::vector<Box>& Boxes() const { return boxes_; }
  bool Empty() const { return boxes_.empty(); }
  // Walks the region: true when no two boxes overlap and none is empty.
  bool Check() const;

 private:
  std::vector<Box> boxes_;
};

}  // namespace qdsvg
