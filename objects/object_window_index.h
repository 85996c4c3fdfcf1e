// ObjectWindowIndex: the object windows of one owner by their vertical place in device pixels,
// so that a scroll step visits only the windows whose place on the screen can change.
//
// A window's target is its device rectangle less the scroll position, moved into
// -32000..32000. A window wholly beyond that range keeps the same parked target however far
// the view moves, so after a step only the windows in reach of the range at the old or the
// new position, and those changed or moved by anyone else since, need a visit. The index
// keeps for each window the scroll-free device top and bottom and the device left and right;
// the object list tells it which entries changed (NoteObjectGeometryChanged) and the watcher
// which windows were moved (NoteObjectWindowMoved). It is valid for one owner and one
// horizontal mapping, zoom and resolution; anything else starts it again from a full walk.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "qdwin/types.h"

namespace qd {

struct ObjectRecord;

// The scroll-free device geometry of one window.
struct ObjectWindowPlace {
  HWND window = nullptr;
  int32_t left = 0, right = 0;  // device x
  int32_t top = 0, bottom = 0;  // device y before the scroll position is subtracted
};

// What the index was built for; another key rebuilds it.
struct ObjectWindowIndexKey {
  HWND owner = nullptr;
  int32_t zoom = 0, dpi_y = 0;
  int32_t map_mode = 0;
  int32_t window_origin_x = 0, window_extent_x = 0, viewport_origin_x = 0, viewport_extent_x = 0;
  bool operator==(const ObjectWindowIndexKey&) const = default;
};

// Targets are moved into -limit..limit on each axis.
constexpr int32_t kObjectScreenLimit = 32000;

namespace object_window_target {
inline int32_t Saturate(int64_t v) {
  return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
// One axis moved, without resizing, into -limit..limit (as ClampRectToRange moves it).
inline void Clamp(LONG* low, LONG* high, int32_t limit) {
  int64_t shift = 0;
  if (*high > limit) {
    shift = int64_t{limit} - *high;
  } else if (*low < -int64_t{limit}) {
    shift = -int64_t{limit} - *low;
  }
  *low = Saturate(*low + shift);
  *high = Saturate(*high + shift);
}
}  // namespace object_window_target

// The target of a window at the scroll position in pixels, as the full walk computes it.
// Inline: a scroll step asks it of hundreds of windows.
inline RECT TargetAtScroll(const ObjectWindowPlace& place, int32_t scroll_pixels) {
  using object_window_target::Clamp;
  using object_window_target::Saturate;
  RECT r{place.left, Saturate(int64_t{place.top} - scroll_pixels), place.right,
         Saturate(int64_t{place.bottom} - scroll_pixels)};
  Clamp(&r.left, &r.right, kObjectScreenLimit);
  Clamp(&r.top, &r.bottom, kObjectScreenLimit);
  return r;
}

class ObjectWindowIndex {
 public:
  // Starts again: no windows, valid for the key.
  void Reset(const ObjectWindowIndexKey& key, uint32_t list_epoch, int32_t scroll_pixels);
  bool ValidFor(const ObjectWindowIndexKey& key, uint32_t list_epoch) const {
    return valid_ && key == key_ && list_epoch == epoch_;
  }
  void Invalidate() { valid_ = false; }
  // Sets or drops the window of the id.
  void Put(uint16_t id, const ObjectWindowPlace& place);
  void Drop(uint16_t id);
  const ObjectWindowPlace* Find(uint16_t id) const {
    return id < held_.size() && held_[id].held ? &held_[id].place : nullptr;
  }
  // The window stays where the placement left it (another parent, no rectangle): visit it on
  // every step until it is placed.
  void KeepVisiting(uint16_t id);
  // Adds to ids every id whose target may differ between the two scroll positions (a superset).
  void IdsInReach(int32_t from_scroll, int32_t to_scroll, std::vector<uint16_t>* ids) const;
  int32_t scroll() const { return scroll_; }
  void set_scroll(int32_t scroll) { scroll_ = scroll; }
  size_t size() const { return count_; }

 private:
  // Held by id: a step looks up hundreds of ids.
  struct Held {
    ObjectWindowPlace place;
    uint32_t slot = 0;  // its place in its band's list, or in always_
    bool held = false;
    bool always = false;  // in always_, not in a band
  };
  void MarkAlways(uint16_t id);
  void FileInBand(uint16_t id);
  void UnfileFromBand(uint16_t id);

  bool valid_ = false;
  ObjectWindowIndexKey key_{};
  uint32_t epoch_ = 0;
  int32_t scroll_ = 0;
  std::vector<Held> held_;
  size_t count_ = 0;
  // Ordinary windows in bands of kBandPixels by their top, each band's ids in no order (a step
  // reads a few dozen bands whole, each a short contiguous list; no band's list is empty);
  // windows so tall or so far out that the parking rule does not keep them still are visited
  // on every step.
  static constexpr int kBandShift = 10;
  std::map<int32_t, std::vector<uint16_t>> bands_;
  std::vector<uint16_t> always_;
};

// Puts ids in ascending order, each once (a scroll step's visits, in list order).
void SortUniqueIds(std::vector<uint16_t>* ids);

// The index of the process (one owner at a time); null outside the module's lifetime.
ObjectWindowIndex& ProcessObjectWindowIndex();

}  // namespace qd
