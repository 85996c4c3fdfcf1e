// Object windows following the view: clamped far out of view, and sized for the zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "objects_fixture.h"

namespace objects_test {
namespace {

class ObjectView : public ObjectsTest {
 protected:
  HWND NewChild(const std::vector<HWND>& before) {
    for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      if (std::find(before.begin(), before.end(), h) == before.end()) return h;
    }
    return nullptr;
  }
  std::vector<HWND> Children() {
    std::vector<HWND> all;
    for (HWND h = GetWindow(editor_, GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) all.push_back(h);
    return all;
  }
  HWND InsertWindow(uintptr_t kind, const ObjectInsertRequest& r) {
    const std::vector<HWND> before = Children();
    if (Insert(kind, r) == 0) return nullptr;
    return NewChild(before);
  }
  RECT InEditor(HWND w) {
    RECT r{};
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, editor_, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

TEST_F(ObjectView, AnObjectFarOutOfViewIsClampedToTheScreenRange) {
  const HWND far = InsertWindow(QDOBJ_BARCODE, Request(1, 300, 1000000, 1500, 1500));
  ASSERT_NE(far, nullptr);
  Send(QDM_SETZOOM, 150, 0);
  EXPECT_EQ(InEditor(far).bottom, 32000) << "moved, not cut, into the range";
  const RECT size = InEditor(far);
  EXPECT_EQ(size.bottom - size.top, 150) << "the size is kept";
}

TEST_F(ObjectView, ZoomSizesChartsAndTellsTheHostOfDrawings) {
  const HWND chart = InsertWindow(QDOBJ_CHART, Request(1, 300, 300, 1500, 1500));
  const auto drawing_id = static_cast<uint16_t>(Insert(QDOBJ_DRAWING, Request(1, 3000, 300, 1500, 1500)));
  ASSERT_NE(chart, nullptr);
  ASSERT_NE(drawing_id, 0);
  HWND drawing = nullptr;
  for (HWND h : Children()) {
    if (GetDlgCtrlID(h) == 0x8011) drawing = h;
  }
  ASSERT_NE(drawing, nullptr);
  Owner() = OwnerLog{};
  Send(QDM_SETZOOM, 200, 0);
  RECT r = InEditor(chart);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 200);
  bool told = false;
  for (const OwnerMessage& m : Owner().messages) {
    if (m.message == QDN_ZOOMDRAWING && m.wparam == (drawing_id | 0x90000u) && m.lparam == 200) told = true;
  }
  EXPECT_TRUE(told);
  r = InEditor(drawing);
  EXPECT_EQ(r.right - r.left, 100) << "the host sizes its drawing outside host modes 3 and 4";
}

}  // namespace
}  // namespace objects_test
