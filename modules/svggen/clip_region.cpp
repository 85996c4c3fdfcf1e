// Rectangle regions for clipping (see clip_region.h).
#include "clip_region.h"

#include <algorithm>

namespace qdsvg {
namespace {

bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// The parts of box outside cut: up to four boxes (a band above, one below, and the two
// sides between them).
void AppendDifference(const Box& box, const Box& cut, std::vector<Box>& out) {
  if (!Overlap(box, cut)) {
    out.push_back(box);
    return;
  }
  int64_t middle_top = std::max(box.top, cut.top);
  int64_t middle_bottom = std::min(box.bottom, cut.bottom);
  Box parts[4] = {
      {box.left, box.top, box.right, middle_top},
      {box.left, middle_bottom, box.right, box.bottom},
      {box.left, middle_top, std::max(box.left, cut.left), middle_bottom},
      {std::min(box.right, cut.right), middle_top, box.right, middle_bottom},
  };
  for (const Box& part : parts) {
    if (!part.Empty()) out.push_back(part);
  }
}

}  // namespace

void RectRegion::Unite(const Box& box) {
  if (box.Empty()) return;
  // Only the parts of the new box that no existing box covers are added.
  std::vector<Box> pieces{box};
  for (const Box& existing : boxes_) {
    std::vector<Box> rest;
    for (const Box& piece : pieces) AppendDifference(piece, existing, rest);
    pieces.swap(rest);
    if (pieces.empty()) return;
  }
  boxes_.insert(boxes_.end(), pieces.begin(), pieces.end());
}

void RectRegion::Subtract(const Box& box) {
  if (box.Empty()) return;
  std::vector<Box> rest;
  for (const Box& existing : boxes_) AppendDifference(existing, box, rest);
  boxes_.swap(rest);
}

bool RectRegion::Check() const {
  for (size_t i = 0; i < boxes_.size(); ++i) {
    if (boxes_[i].Empty()) return false;
    for (size_t j = i + 1; j < boxes_.size(); ++j) {
      if (Overlap(boxes_[i], boxes_[j])) return false;
    }
  }
  return true;
}

}  // namespace qdsvg
