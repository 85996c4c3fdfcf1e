// The object list on its own: ids, references, storage, lookups and z-order rules.
#include <gtest/gtest.h>

#include <vector>

#include "layout/positioned_objects.h"
#include "objects/object_list.h"
#include "objects/object_zorder.h"
#include "qd34.h"

namespace {

// Exercises the object list and the z-order functions without a real window: the handles are
// made-up numbers that serve to tell windows and owners apart. The first two tests work on a local
// list. The ZOrders tests share a set of positioned objects kept outside the fixture, so Place
// replaces the whole set at the start of a test and TearDown empties it again, or objects would
// leak into the next test.
HWND FakeWindow(uintptr_t n) { return reinterpret_cast<HWND>(0x7700000 + n); }

qd::ObjectRecord Record(uintptr_t n) {
  qd::ObjectRecord r{};
  r.window = FakeWindow(n);
  r.horizontal_scale = r.vertical_scale = 100;
  return r;
}

TEST(ObjectList, IdsFillTheSmallestGapAndStorageDoublesAndHalves) {
  qd::ObjectList list;
  const uint16_t expected_capacity[] = {2, 2, 4, 4, 8};
  for (uintptr_t n = 1; n <= 5; ++n) {
    EXPECT_EQ(list.Add(Record(n)), n);
    EXPECT_EQ(list.capacity(), expected_capacity[n - 1]) << n << " entries";
  }
  ASSERT_EQ(list.Remove(2, false), qd::kOk);
  EXPECT_EQ(list.Add(Record(9)), 2) << "the freed id comes back";
  EXPECT_EQ(list.entries()[1].id, 2) << "the list stays sorted by id";
  // Removing ids 5 to 2 leaves 4, 3, 2 and 1 entries. Storage halves once the entries fill just
  // half of it, 8 to 4 and 4 to 2, but stays at 2 until the last entry goes.
  const uint16_t shrink[] = {4, 4, 2, 2};
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(list.Remove(static_cast<uint16_t>(5 - i), true), qd::kOk);
    EXPECT_EQ(list.capacity(), shrink[i]) << list.count() << " entries";
  }
  ASSERT_EQ(list.Remove(1, true), qd::kOk);
  EXPECT_EQ(list.capacity(), 0);
  EXPECT_EQ(list.Remove(1, true), QDERR_LIST_EMPTY);
}

TEST(ObjectList, AWindowAddedAgainGainsAReference) {
  qd::ObjectList list;
  EXPECT_EQ(list.Add(Record(1)), 1);
  EXPECT_EQ(list.Add(Record(1)), 1);
  EXPECT_EQ(list.Remove(1, false), qd::kOk);
  EXPECT_NE(list.Find(1), nullptr) << "one reference is left";
  EXPECT_EQ(list.Remove(1, false), qd::kOk);
  EXPECT_EQ(list.Find(1), nullptr);
  EXPECT_EQ(list.Add(Record(2)), 1);
  EXPECT_EQ(list.Remove(7, false), QDERR_UNKNOWN_ENTRY);
}

class ZOrders : public ::testing::Test {
 protected:
  void Place(const std::vector<int32_t>& z_orders) {
    std::vector<qd::PositionedObject> objects;
    for (size_t i = 0; i < z_orders.size(); ++i) {
      qd::PositionedObject o{};
      static_cast<qd::ObjectRecord&>(o) = Record(i + 1);
      o.id = static_cast<uint16_t>(i + 1);
      o.owner = kOwner;
      o.mode = qd::kObjectPositioned;
      o.z_order = z_orders[i];
      o.width = o.height = 100;
      o.x = static_cast<int32_t>(i) * 50;
      objects.push_back(o);
    }
    ASSERT_TRUE(qd::ReplacePositionedObjects(objects));
  }
  void TearDown() override { (void)qd::ReplacePositionedObjects({}); }
  // The id must be one that Place gave out, which is the index in its list plus one.
  static int32_t Z(uint16_t id) { return qd::FindPositionedObject(id)->z_order; }
  HWND kOwner = FakeWindow(1000);
};

TEST_F(ZOrders, NormalizingMovesBothLayersAwayFromTheText) {
  Place({3, 5, -2});
  qd::NormalizeZOrders(kOwner);
  // The lowest front value 3 goes to 1001 and the lone back value -2 to -1001; 5 keeps its
  // distance of 2 and becomes 1003.
  EXPECT_EQ(Z(1), 1001);
  EXPECT_EQ(Z(2), 1003);
  EXPECT_EQ(Z(3), -1001);
}

TEST_F(ZOrders, RelativeCodesStayInTheirLayerAndExplicitValuesSwap) {
  Place({1001, 1002, -1001});
  EXPECT_EQ(qd::SetObjectZOrder(kOwner, 2, qd::kZOrderFront), 0) << "already the highest";
  EXPECT_EQ(qd::SetObjectZOrder(kOwner, 3, qd::kZOrderForwardStep), 0) << "never from the back layer to the front";
  EXPECT_EQ(qd::SetObjectZOrder(kOwner, 1, 1002), 1);
  // Object 2 held 1002, so it gets the old 1001 of object 1 and the two never share a value.
  EXPECT_EQ(Z(1), 1002);
  EXPECT_EQ(Z(2), 1001);
  EXPECT_EQ(qd::SetObjectZOrder(kOwner, 1, qd::kZOrderBack), 1);
  EXPECT_EQ(Z(1), -1002);
  EXPECT_EQ(qd::GetMaxZOrder(kOwner), 1001);
  // Nothing lies above 1001 any more, so the front code is returned in place of a value.
  EXPECT_EQ(qd::GetNextZOrderAbove(kOwner, 1001), qd::kZOrderFront);
}

TEST_F(ZOrders, EnumerationSkipsDeletedEntriesAndFindsNamesExactly) {
  Place({1001, 1002, 1003});
  qd::FindPositionedObject(2)->state = qd::kObjectDeleted;
  EXPECT_EQ(qd::FindNextObject(1, kOwner, 0, 0), 3);
  EXPECT_EQ(qd::FindNextObject(0, FakeWindow(999), 0, 0), 0);
  qd::SetObjectNameAndNumber(3, u"Logo", 0xFFFFFFFFu);
  EXPECT_EQ(qd::FindObjectByNumberOrName(kOwner, 0, u"Logo", 0), 3);
  EXPECT_EQ(qd::FindObjectByNumberOrName(kOwner, 0, u"logo", 0), 0) << "names compare with case";
}

}  // namespace
