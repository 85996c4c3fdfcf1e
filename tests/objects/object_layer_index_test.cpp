// The index of positioned objects by document top: for any mix of objects (crowded at the
// painted line's edges, tall, empty, upside down, near the 32-bit ends) and any painted
// rectangle and scroll position, the candidates it names, narrowed by the painting's own
// test, are exactly the objects a walk over all of them finds, in list order.
#include "objects/object_layer_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

#include "objects/object_record.h"

namespace {

using qd::LayerQuery;
using qd::ObjectLayerIndex;
using qd::ObjectListEntry;

const HWND kOwner = reinterpret_cast<HWND>(uintptr_t{0x1000});
const HWND kOtherOwner = reinterpret_cast<HWND>(uintptr_t{0x2000});

class Layers {
 public:
  explicit Layers(uint32_t seed) : random_(seed) {}

  int32_t Pick(int32_t low, int32_t high) { return std::uniform_int_distribution<int32_t>(low, high)(random_); }

  LayerQuery RandomQuery() {
    LayerQuery q{};
    q.owner = Pick(0, 9) == 0 ? kOtherOwner : kOwner;
    q.behind = Pick(0, 1) == 1;
    q.skip_paragraph = Pick(0, 2) == 0;
    switch (Pick(0, 5)) {
      case 0: q.scroll = 0; break;
      case 1: q.scroll = Pick(-(1 << 29) - 10, -(1 << 29) + 10); break;  // at the edge of what the index answers
      case 2: q.scroll = Pick(INT32_MIN, INT32_MAX); break;
      default: q.scroll = Pick(0, 20000000); break;
    }
    if (Pick(0, 7) == 0) {
      // Everything below a line, as painting below the text asks.
      q.rect = RECT{INT32_MIN / 2, Pick(-100000, 100000), INT32_MAX / 2, INT32_MAX / 2};
    } else {
      const int32_t top = Pick(-3000, 30000);
      const int32_t left = Pick(-500, 9000);
      q.rect = RECT{left, top, left + Pick(0, 12000), top + Pick(0, 400)};
    }
    return q;
  }

  // An object meant to sit on the edges of the query's rows, or anywhere.
  ObjectListEntry RandomEntry(const LayerQuery& near) {
    ObjectListEntry e{};
    e.owner = Pick(0, 7) == 0 ? kOtherOwner : kOwner;
    e.mode = static_cast<int16_t>(Pick(0, 3));
    e.state = static_cast<int16_t>(Pick(0, 9) == 0 ? qd::kObjectDeleted : Pick(0, 9) == 0 ? qd::kObjectPending : 0);
    e.z_order = Pick(-3, 3);
    if (Pick(0, 4) == 0) e.flags |= qd::kObjectParagraphAnchored;
    e.horizontal_scale = static_cast<uint16_t>(Pick(0, 5) == 0 ? Pick(0, 400) : 100);
    e.vertical_scale = static_cast<uint16_t>(Pick(0, 5) == 0 ? Pick(0, 400) : 100);
    e.width = Pick(0, 9) == 0 ? Pick(-3000, 3000) : Pick(0, 6000);
    switch (Pick(0, 9)) {
      case 0: e.height = Pick(-2000, -1); break;           // upside down
      case 1: e.height = Pick(20000, 5000000); break;      // taller than the index files
      case 2: e.height = 0; break;
      default: e.height = Pick(1, 3000); break;
    }
    const int64_t rows_top = int64_t{near.rect.top} + near.scroll;
    const int64_t rows_bottom = int64_t{near.rect.bottom} + near.scroll;
    const int32_t h = qd::ScaledHeight(e);
    int64_t y = 0;
    switch (Pick(0, 7)) {
      case 0: y = rows_top - h + Pick(-1, 1); break;  // its bottom at the rows' top
      case 1: y = rows_bottom + Pick(-1, 1); break;   // its top at the rows' bottom
      case 2: y = Pick(INT32_MIN, INT32_MAX); break;
      case 3: y = Pick(-(1 << 29) - 3, -(1 << 29) + 3); break;
      case 4: y = Pick((1 << 29) - 3, (1 << 29) + 3); break;
      default: y = rows_top + Pick(-40000, 40000); break;
    }
    e.y = static_cast<int32_t>(std::clamp<int64_t>(y, INT32_MIN, INT32_MAX));
    e.x = Pick(0, 9) == 0 ? Pick(INT32_MIN, INT32_MAX) : near.rect.left + Pick(-7000, 7000);
    return e;
  }

  std::mt19937 random_;
};

std::vector<uint16_t> PositionedOf(const std::vector<ObjectListEntry>& entries) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (qd::IsPositioned(entries[i])) out.push_back(static_cast<uint16_t>(i));
  }
  return out;
}

std::vector<uint16_t> Walked(const std::vector<ObjectListEntry>& entries, const std::vector<uint16_t>& positioned,
                             const LayerQuery& q) {
  std::vector<uint16_t> out;
  for (const uint16_t i : positioned) {
    if (qd::MeetsLayer(entries[i], q)) out.push_back(i);
  }
  return out;
}

std::vector<uint16_t> Indexed(const ObjectLayerIndex& index, const std::vector<ObjectListEntry>& entries,
                              const std::vector<uint16_t>& positioned, const LayerQuery& q, bool* answered) {
  std::vector<uint16_t> candidates;
  *answered = index.Candidates(q, &candidates);
  if (!*answered) return Walked(entries, positioned, q);
  std::vector<uint16_t> out;
  for (size_t k = 0; k < candidates.size(); ++k) {
    if (k > 0) {
      EXPECT_LT(candidates[k - 1], candidates[k]) << "candidates ascend, each once";
    }
    if (qd::MeetsLayer(entries[candidates[k]], q)) out.push_back(candidates[k]);
  }
  return out;
}

TEST(ObjectLayerIndex, NamesExactlyTheObjectsAWalkFinds) {
  for (const uint32_t seed : {7u, 1234u, 987654u}) {
    Layers layers(seed);
    int answered_with_objects = 0;
    for (int round = 0; round < 120; ++round) {
      const LayerQuery around = layers.RandomQuery();
      std::vector<ObjectListEntry> entries(static_cast<size_t>(layers.Pick(0, 400)));
      for (ObjectListEntry& e : entries) e = layers.RandomEntry(around);
      const std::vector<uint16_t> positioned = PositionedOf(entries);
      ObjectLayerIndex index;
      index.Build(entries, positioned, 42);
      ASSERT_TRUE(index.Check(entries, positioned)) << "seed " << seed << " round " << round;
      ASSERT_TRUE(index.ValidFor(42));
      EXPECT_FALSE(index.ValidFor(43));
      for (int k = 0; k < 12; ++k) {
        // The query the objects crowd around, then others of the same rows or anywhere.
        LayerQuery q = k == 0 ? around : layers.RandomQuery();
        if (k % 3 == 1) {
          q.rect.top = around.rect.top;
          q.rect.bottom = around.rect.bottom;
          q.scroll = around.scroll;
        }
        bool answered = false;
        const std::vector<uint16_t> indexed = Indexed(index, entries, positioned, q, &answered);
        const std::vector<uint16_t> walked = Walked(entries, positioned, q);
        ASSERT_EQ(indexed, walked) << "seed " << seed << " round " << round << " query " << k;
        answered_with_objects += answered && !walked.empty();
      }
    }
    EXPECT_GT(answered_with_objects, 100) << "the index itself answered, and found objects";
  }
}

// A narrow line far down a long document names only the few objects near it.
TEST(ObjectLayerIndex, ALineNamesOnlyTheObjectsNearIt) {
  std::vector<ObjectListEntry> entries(10000);
  for (size_t i = 0; i < entries.size(); ++i) {
    ObjectListEntry& e = entries[i];
    e.owner = kOwner;
    e.mode = qd::kObjectPositioned;
    e.z_order = 1;
    e.x = 1440;
    e.y = static_cast<int32_t>(i) * 1000;
    e.width = e.height = 720;
    e.horizontal_scale = e.vertical_scale = 100;
  }
  entries[17].height = 6000000;  // one tall object reaching down over the line
  const std::vector<uint16_t> positioned = PositionedOf(entries);
  ObjectLayerIndex index;
  index.Build(entries, positioned, 1);
  const LayerQuery q{kOwner, RECT{0, 500, 20000, 780}, false, false, 5000000};
  std::vector<uint16_t> candidates;
  ASSERT_TRUE(index.Candidates(q, &candidates));
  EXPECT_LE(candidates.size(), 4u);
  bool answered = false;
  EXPECT_EQ(Indexed(index, entries, positioned, q, &answered), (std::vector<uint16_t>{17, 5000}));
}

}  // namespace
