// ClipState: the clip of a document (none, or a region) and the clips saved under tokens.
//
// Versions are immutable once made: every change makes a new version, so a saved token
// keeps the clip it saved, and the SVG id of a version (given when an element first uses
// it) is shared by every save of it. Tokens are 1-based depths of the save stack;
// restoring a token forgets it and every later save, as restoring a saved DC does.
#pragma once

#include <memory>
#include <vector>

#include "clip_region.h"

namespace qdsvg {

struct ClipVersion {
  RectRegion region;
  int id = 0;  // 0 until its clipPath has been written
};

class ClipState {
 public:
  void Begin(const Box& box);
  // Joins a box; without a clip everything is visible already, so nothing changes.
  void Add(const Box& box);
  // Takes a box away; without a clip, from the whole of the document.
  void Exclude(const Box& box, const Box& whole);
  void End() { current_.reset(); }
  // 0 when the save stack is full.
  [[nodiscard]] int Save();
  [[nodiscard]] bool Restore(int token);
  // Null when there is no clip.
  ClipVersion* Current() const { return current_.get(); }

 private:
  static constexpr size_t kMaxSaves = 1u << 20;
  std::shared_ptr<ClipVersion> current_;
  std::vector<std::shared_ptr<ClipVersion>> saved_;
};

}  // namespace qdsvg
