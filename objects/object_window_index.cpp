// The object windows by vertical place (see object_window_index.h).
#include "objects/object_window_index.h"

#include <algorithm>
#include <bit>
#include <limits>


namespace qd {

namespace {

// Beyond this the pixel arithmetic could saturate, and the parking rule no longer keeps a
// window still; such windows are visited on every step.
constexpr int64_t kOrdinaryReach = int64_t{1} << 29;

int32_t Saturate(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

// The height bound makes parking work. With a height of 64000 and a top at -32001 on the screen,
// the bottom is 31999, so Clamp moves the top to -32000 whatever the scroll. A taller window could
// still reach past the lower limit there and be moved by its bottom instead, giving a target that
// changes with the scroll.
bool Ordinary(const ObjectWindowPlace& p, int32_t limit) {
  const int64_t height = int64_t{p.bottom} - p.top;
  return height >= 0 && height <= 2 * int64_t{limit} && p.top > -kOrdinaryReach && p.bottom < kOrdinaryReach;
}

}  // namespace

void ObjectWindowIndex::Reset(const ObjectWindowIndexKey& key, uint32_t list_epoch, int32_t scroll_pixels) {
  held_.clear();
  count_ = 0;
  bands_.clear();
  always_.clear();
  key_ = key;
  epoch_ = list_epoch;
  scroll_ = scroll_pixels;
  valid_ = true;
}

void ObjectWindowIndex::Put(uint16_t id, const ObjectWindowPlace& place) {
  // The old entry must go first: its band is found from the stored top, which the new place
  // overwrites.
  Drop(id);
  if (id >= held_.size()) held_.resize(size_t{id} + 1);
  Held& h = held_[id];
  h.place = place;
  h.held = true;
  ++count_;
  if (Ordinary(place, kObjectScreenLimit)) {
    FileInBand(id);
  } else {
    MarkAlways(id);
  }
}

void ObjectWindowIndex::MarkAlways(uint16_t id) {
  held_[id].always = true;
  held_[id].slot = static_cast<uint32_t>(always_.size());
  always_.push_back(id);
}

void ObjectWindowIndex::FileInBand(uint16_t id) {
  // The shift rounds down, also below zero: top 2500 falls in band 2 and top -1 in band -1.
  std::vector<uint16_t>& band = bands_[held_[id].place.top >> kBandShift];
  held_[id].slot = static_cast<uint32_t>(band.size());
  band.push_back(id);
}

void ObjectWindowIndex::UnfileFromBand(uint16_t id) {
  const auto band = bands_.find(held_[id].place.top >> kBandShift);
  std::vector<uint16_t>& list = band->second;
  const uint32_t slot = held_[id].slot;
  // The last id fills the gap and its slot is corrected, so removal needs no search: taking slot 0
  // from {4, 9, 7} leaves {7, 9}, with 7 now at slot 0. If the id is itself the last, both writes
  // change nothing.
  list[slot] = list.back();
  held_[list[slot]].slot = slot;
  list.pop_back();
  if (list.empty()) bands_.erase(band);
}

void ObjectWindowIndex::Drop(uint16_t id) {
  if (id >= held_.size() || !held_[id].held) return;
  Held& h = held_[id];
  if (h.always) {
    always_[h.slot] = always_.back();
    held_[always_[h.slot]].slot = h.slot;
    always_.pop_back();
  } else {
    UnfileFromBand(id);
  }
  // Cleared last, since the slot and top were needed to find the id in its list.
  h = Held{};
  --count_;
}

void ObjectWindowIndex::KeepVisiting(uint16_t id) {
  if (id >= held_.size() || !held_[id].held || held_[id].always) return;
  // This must come before MarkAlways, which overwrites the band slot that the removal reads. A
  // later Put files the window by its place again.
  UnfileFromBand(id);
  MarkAlways(id);
}

void ObjectWindowIndex::IdsInReach(int32_t from_scroll, int32_t to_scroll, std::vector<uint16_t>* ids) const {
  const int64_t limit = kObjectScreenLimit;
  const int64_t low = std::min(from_scroll, to_scroll);
  const int64_t high = std::max(from_scroll, to_scroll);
  // This far out the span is not used: every held id is given, those in always_ included, so that
  // list is not added again.
  if (low <= -kOrdinaryReach || high >= kOrdinaryReach) {
    for (size_t id = 0; id < held_.size(); ++id) {
      if (held_[id].held) ids->push_back(static_cast<uint16_t>(id));
    }
    return;
  }
  // A window wholly below the range at both positions, or wholly above it at both, keeps its
  // parked target; every other ordinary window has its top in this span.
  const int32_t first = Saturate(low - limit), last = Saturate(high + limit);
  // From scroll 0 to 100 the span of tops is -32000 to 32100, which is bands -32 to 31. The end
  // bands reach beyond the span, so each top is tested as well.
  for (auto band = bands_.lower_bound(first >> kBandShift); band != bands_.end() && band->first <= (last >> kBandShift);
       ++band) {
    for (const uint16_t id : band->second) {
      const int32_t top = held_[id].place.top;
      if (top >= first && top <= last) ids->push_back(id);
    }
  }
  ids->insert(ids->end(), always_.begin(), always_.end());
}

void SortUniqueIds(std::vector<uint16_t>* ids) {
  if (ids->size() < 256) {
    std::sort(ids->begin(), ids->end());
    ids->erase(std::unique(ids->begin(), ids->end()), ids->end());
    return;
  }
  // Hundreds of ids out of 65536: marks in a bitmap read back in order cost less than sorting.
  uint64_t marks[65536 / 64] = {};
  uint16_t lowest = 0xFFFF, highest = 0;
  for (const uint16_t id : *ids) {
    // Id 130 sets bit 2 of word 2, and reading gives back 2 × 64 + 2. A duplicate sets the same
    // bit again and so vanishes.
    marks[id >> 6] |= uint64_t{1} << (id & 63);
    lowest = std::min(lowest, id);
    highest = std::max(highest, id);
  }
  ids->clear();
  for (uint32_t word = lowest >> 6; word <= static_cast<uint32_t>(highest >> 6); ++word) {
    // Each round clears the lowest set bit, which yields the ids of a word in ascending order.
    for (uint64_t bits = marks[word]; bits != 0; bits &= bits - 1) {
      ids->push_back(static_cast<uint16_t>(word * 64 + static_cast<uint32_t>(std::countr_zero(bits))));
    }
  }
}

ObjectWindowIndex& ProcessObjectWindowIndex() {
  static ObjectWindowIndex index;
  return index;
}

}  // namespace qd
