// The index of object windows by vertical place: after any mix of scrolls and changes, the
// windows the index visits leave every window where a walk over all of them would put it.
#include "objects/object_window_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "layout/units.h"

namespace {

using qd::ObjectWindowIndex;
using qd::ObjectWindowPlace;

struct Spot {
  int32_t x, y;
  bool operator==(const Spot&) const = default;
};

// The windows as the placement leaves them, and the document places they should follow.
class Screen {
 public:
  explicit Screen(uint32_t seed) : random_(seed) {}

  ObjectWindowPlace RandomPlace() {
    ObjectWindowPlace p{};
    p.window = reinterpret_cast<HWND>(static_cast<uintptr_t>(next_window_++));
    p.left = Pick(-2000, 2000);
    p.right = p.left + Pick(0, 600);
    switch (Pick(0, 9)) {
      case 0: p.top = Pick(-5000000, 5000000); break;                       // far away
      case 1: p.top = Pick(-2000000000, 2000000000); break;                // near the 32-bit ends
      default: p.top = Pick(-200000, 200000); break;
    }
    int64_t height = Pick(0, 800);
    if (Pick(0, 19) == 0) height = Pick(60000, 70000);  // taller than the whole range
    p.bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{p.top} + height, INT32_MAX));
    return p;
  }
  int32_t Pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }

  // The full walk: every window at its target.
  void PlaceAll() {
    for (const auto& [id, place] : places_) spots_[id] = TargetSpot(place);
  }
  // The indexed walk: only what the index names.
  void PlaceIndexed() {
    std::vector<uint16_t> visit;
    index_.IdsInReach(index_.scroll(), scroll_, &visit);
    visit.insert(visit.end(), touched_.begin(), touched_.end());
    touched_.clear();
    for (const uint16_t id : visit) {
      const ObjectWindowPlace* p = index_.Find(id);
      if (p != nullptr) spots_[id] = TargetSpot(*p);
    }
    index_.set_scroll(scroll_);
  }
  Spot TargetSpot(const ObjectWindowPlace& p) const {
    const RECT r = qd::TargetAtScroll(p, scroll_);
    return {r.left, r.top};
  }
  void Start() {
    index_.Reset(qd::ObjectWindowIndexKey{}, 1, scroll_);
    for (const auto& [id, place] : places_) index_.Put(id, place);
    PlaceAll();
  }
  void Change(uint16_t id, const ObjectWindowPlace& place) {
    places_[id] = place;
    index_.Put(id, place);
    touched_.push_back(id);
  }
  void Remove(uint16_t id) {
    places_.erase(id);
    spots_.erase(id);
    index_.Drop(id);
    touched_.push_back(id);
  }
  // The placement left the window where it was (another parent): it is visited every step.
  void KeepVisiting(uint16_t id) { index_.KeepVisiting(id); }
  // Someone else moved the window; the watcher tells the index.
  void Disturb(uint16_t id) {
    spots_[id] = Spot{spots_[id].x + 7, spots_[id].y - 3};
    touched_.push_back(id);
  }
  std::map<uint16_t, Spot> Expected() const {
    std::map<uint16_t, Spot> all;
    for (const auto& [id, place] : places_) all[id] = TargetSpot(place);
    return all;
  }
  const std::map<uint16_t, Spot>& spots() const { return spots_; }
  std::map<uint16_t, ObjectWindowPlace>& places() { return places_; }
  int32_t scroll_ = 0;

 private:
  std::mt19937 random_;
  uintptr_t next_window_ = 0x1000;
  ObjectWindowIndex index_;
  std::map<uint16_t, ObjectWindowPlace> places_;
  std::map<uint16_t, Spot> spots_;
  std::vector<uint16_t> touched_;
};

TEST(ObjectWindowIndex, IndexedPlacementMatchesTheFullWalk) {
  for (const uint32_t seed : {1u, 2u, 3u, 20240611u, 77u, 4096u}) {
    Screen screen(seed);
    for (uint16_t id = 1; id <= 300; ++id) screen.places()[id] = screen.RandomPlace();
    screen.scroll_ = screen.Pick(-100000, 100000);
    screen.Start();
    uint16_t next_id = 301;
    for (int step = 0; step < 400; ++step) {
      switch (screen.Pick(0, 9)) {
        case 0: screen.Change(next_id++, screen.RandomPlace()); break;  // inserted
        case 1:
          if (!screen.places().empty()) screen.Remove(screen.places().begin()->first);
          break;
        case 2: {  // moved, resized or laid out again
          const uint16_t id = static_cast<uint16_t>(screen.Pick(1, next_id - 1));
          if (screen.places().count(id) != 0) screen.Change(id, screen.RandomPlace());
          break;
        }
        case 3: {
          const uint16_t id = static_cast<uint16_t>(screen.Pick(1, next_id - 1));
          if (screen.places().count(id) != 0) screen.Disturb(id);
          break;
        }
        case 4: screen.scroll_ += screen.Pick(-200000, 200000); break;  // a jump
        case 5: screen.scroll_ = screen.Pick(INT32_MIN / 2, INT32_MAX / 2); break;
        case 6: {
          const uint16_t id = static_cast<uint16_t>(screen.Pick(1, next_id - 1));
          if (screen.places().count(id) != 0) screen.KeepVisiting(id);
          screen.scroll_ += screen.Pick(-40, 40);
          break;
        }
        default: screen.scroll_ += screen.Pick(-40, 40); break;  // a line or so
      }
      screen.PlaceIndexed();
      ASSERT_EQ(screen.spots(), screen.Expected()) << "seed " << seed << " step " << step;
    }
  }
}

TEST(ObjectWindowIndex, CrowdedWindowsComeAndGoInAnyOrder) {
  // Many windows close together, dropped, kept visiting and placed again at random.
  for (const uint32_t seed : {5u, 6u, 7u}) {
    Screen screen(seed);
    for (uint16_t id = 1; id <= 200; ++id) {
      ObjectWindowPlace p{};
      p.left = screen.Pick(0, 500);
      p.right = p.left + 96;
      p.top = screen.Pick(-3000, 3000);
      p.bottom = p.top + 48;
      screen.places()[id] = p;
    }
    screen.Start();
    for (int step = 0; step < 600; ++step) {
      const auto id = static_cast<uint16_t>(screen.Pick(1, 260));
      const bool held = screen.places().count(id) != 0;
      switch (screen.Pick(0, 3)) {
        case 0:
          if (held) screen.Remove(id);
          break;
        case 1:
          if (held) screen.KeepVisiting(id);
          break;
        case 2: {
          ObjectWindowPlace p = screen.RandomPlace();
          p.top = screen.Pick(-40000, 40000);
          p.bottom = p.top + 48;
          screen.Change(id, p);
          break;
        }
        default: break;
      }
      screen.scroll_ += screen.Pick(-3000, 3000);
      screen.PlaceIndexed();
      ASSERT_EQ(screen.spots(), screen.Expected()) << "seed " << seed << " step " << step;
    }
  }
}

TEST(ObjectWindowIndex, ParkedWindowsAreNotVisitedOnASmallStep) {
  ObjectWindowIndex index;
  index.Reset(qd::ObjectWindowIndexKey{}, 1, 0);
  // One window in view, one parked far below, one parked far above, one taller than the range.
  index.Put(1, ObjectWindowPlace{nullptr, 0, 10, 100, 150});
  index.Put(2, ObjectWindowPlace{nullptr, 0, 10, 900000, 900050});
  index.Put(3, ObjectWindowPlace{nullptr, 0, 10, -900000, -899950});
  index.Put(4, ObjectWindowPlace{nullptr, 0, 10, -40000, 40000});
  std::vector<uint16_t> ids;
  index.IdsInReach(0, 20, &ids);
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<uint16_t>{1, 4}));
  // The parked targets stay where they were.
  EXPECT_EQ(qd::TargetAtScroll(*index.Find(2), 0).top, qd::TargetAtScroll(*index.Find(2), 20).top);
  EXPECT_EQ(qd::TargetAtScroll(*index.Find(2), 0).bottom, 32000);
  EXPECT_EQ(qd::TargetAtScroll(*index.Find(3), 20).top, -32000);
  index.Drop(1);
  ids.clear();
  index.IdsInReach(0, 20, &ids);
  EXPECT_EQ(ids, (std::vector<uint16_t>{4}));
}

TEST(ObjectWindowTarget, IsThePlaceLessTheScrollMovedIntoTheScreenRange) {
  struct Case {
    int32_t left, right, top, bottom, scroll;
  };
  const Case cases[] = {
      {0, 96, 100, 148, 0},                          // in view
      {0, 96, 100, 148, 40000},                      // far above
      {0, 96, 900000, 900048, 20},                   // far below
      {-40000, -39904, 10, 58, 0},                   // far left
      {39950, 40046, 10, 58, 0},                     // far right
      {0, 96, -40000, 40000, 0},                     // taller than the range
      {0, 96, 31990, 32010, 0},                      // across the lower edge
      {0, 96, -32010, -31990, 0},                    // across the upper edge
      {INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, 0},
      {0, 96, INT32_MAX - 10, INT32_MAX, INT32_MIN},  // the difference saturates
      {0, 96, INT32_MIN, INT32_MIN + 10, INT32_MAX},
      {50, 10, 300, 200, 100},                       // upside down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " " << c.top << " " << c.bottom << " at " << c.scroll);
    RECT want{c.left, static_cast<LONG>(std::clamp<int64_t>(int64_t{c.top} - c.scroll, INT32_MIN, INT32_MAX)), c.right,
              static_cast<LONG>(std::clamp<int64_t>(int64_t{c.bottom} - c.scroll, INT32_MIN, INT32_MAX))};
    qd::ClampRectToRange(&want, qd::kObjectScreenLimit, qd::kObjectScreenLimit);
    const RECT got = qd::TargetAtScroll(ObjectWindowPlace{nullptr, c.left, c.right, c.top, c.bottom}, c.scroll);
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
  }
}

}  // namespace
