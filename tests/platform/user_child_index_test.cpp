// Children found by rectangle through the children's index (a window with many children):
// scrolling children and invalidating into them must pick exactly the children, in exactly
// the z-order, that a plain walk of the child list picks.
#include <functional>
#include <random>
#include <utility>

#include "tests/platform/user_test_window.h"

namespace qdtest {
namespace {

using ChildIndex = UserTest;

// The children in z-order, by walking the list as any caller can.
std::vector<HWND> ChildList(HWND parent) {
  std::vector<HWND> out;
  for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) out.push_back(w);
  return out;
}

RECT RectInParent(HWND child, HWND parent) {
  RECT r{};
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The children a plain walk finds meeting the area, top first.
std::vector<HWND> Meeting(HWND parent, const RECT& area) {
  std::vector<HWND> out;
  for (HWND w : ChildList(parent)) {
    RECT r = RectInParent(w, parent), overlap;
    if (IntersectRect(&overlap, &area, &r)) out.push_back(w);
  }
  return out;
}

class World {
 public:
  using Maker = std::function<HWND(HWND parent, const RECT& rect)>;
  World(Maker make, HWND parent, HWND other, uint32_t seed)
      : make_(std::move(make)), parent_(parent), other_(other), rng_(seed) {}

  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng_); }

  // Places spread over a long strip, crowded near the view, some tall or empty.
  RECT SomeRect() {
    int top = 0;
    switch (Pick(0, 3)) {
      case 0: top = Pick(-200, 800); break;
      case 1: top = Pick(-40000, 40000); break;
      case 2: top = Pick(-32000, -31990); break;  // where parked windows crowd
      default: top = Pick(-3000000, 3000000); break;
    }
    const int height = Pick(0, 9) == 0 ? Pick(2000, 70000) : Pick(0, 9) == 0 ? 0 : Pick(1, 120);
    const int left = Pick(-100, 700);
    return RECT{left, top, left + Pick(0, 150), top + height};
  }

  RECT SomeArea() {
    const int top = Pick(0, 3) == 0 ? Pick(-40000, 40000) : Pick(-100, 600);
    const int left = Pick(-50, 400);
    return RECT{left, top, left + Pick(0, 600), top + Pick(0, 3) == 0 ? Pick(0, 70000) : Pick(0, 700)};
  }

  HWND NewChild(HWND parent) {
    return make_(parent, SomeRect());
  }

  HWND SomeChild() {
    std::vector<HWND> children = ChildList(parent_);
    return children.empty() ? nullptr : children[static_cast<size_t>(Pick(0, static_cast<int>(children.size()) - 1))];
  }

  // One change of the tree or of a child's place.
  void Change() {
    HWND child = SomeChild();
    const size_t count = ChildList(parent_).size();
    switch (Pick(0, 9)) {
      case 0:
      case 1:
      case 2: {
        const RECT r = SomeRect();
        UINT how = SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW;
        if (Pick(0, 2) == 0) how |= SWP_NOSIZE;
        SetWindowPos(child, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, how);
        break;
      }
      case 3:
      case 4: {
        HWND after = Pick(0, 3) == 0 ? HWND_TOP : Pick(0, 2) == 0 ? HWND_BOTTOM : SomeChild();
        SetWindowPos(child, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
      }
      case 5:
        if (count > 60) DestroyWindow(child);
        break;
      case 6:
        if (count < 160) (void)NewChild(parent_);
        break;
      case 7:
        // Out to another parent and, some time, back in at the top.
        if (Pick(0, 1) == 0 && count > 60) {
          SetParent(child, other_);
        } else if (HWND away = GetWindow(other_, GW_CHILD)) {
          SetParent(away, parent_);
        }
        break;
      default:
        // Several moves in a row between the same neighbours, so that their keys run out.
        if (count < 160 && GetWindow(child, GW_HWNDNEXT) != nullptr) {
          for (int i = 0; i < 24; ++i) {
            HWND fresh = NewChild(parent_);
            SetWindowPos(fresh, child, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            if (Pick(0, 1) == 0) DestroyWindow(fresh);
          }
        }
        break;
    }
  }

  HWND parent() const { return parent_; }

 private:
  Maker make_;
  HWND parent_;
  HWND other_;
  std::mt19937 rng_;
};

TEST_F(ChildIndex, ScrollAndInvalidationPickTheChildrenThePlainWalkPicks) {
  for (const uint32_t seed : {11u, 2024u, 777777u}) {
    SCOPED_TRACE(seed);
    HWND parent = TopLevel(0, 0, 800, 600, WS_POPUP | WS_VISIBLE);
    HWND other = TopLevel(0, 0, 200, 200, WS_POPUP);
    World world([this](HWND p, const RECT& r) { return Child(p, 1, r.left, r.top, r.right - r.left, r.bottom - r.top); },
                parent, other, seed);
    for (int i = 0; i < 120; ++i) ASSERT_NE(world.NewChild(parent), nullptr);
    QdTestPump();
    for (int step = 0; step < 250; ++step) {
      SCOPED_TRACE(step);
      world.Change();
      ASSERT_TRUE(QdTestCheckChildIndex(parent));
      const RECT area = world.SomeArea();
      if (world.Pick(0, 1) == 0) {
        // Scrolling the children of a rectangle: the same windows move, in the same order.
        const std::vector<HWND> expected = Meeting(parent, area);
        std::vector<RECT> before;
        for (HWND w : ChildList(parent)) before.push_back(RectInParent(w, parent));
        const int dx = world.Pick(-40, 40), dy = world.Pick(-3000, 3000);
        ClearLog();
        ScrollWindowEx(parent, dx, dy, &area, nullptr, nullptr, nullptr, SW_SCROLLCHILDREN);
        std::vector<HWND> moved;
        for (const Received& r : Rec().Of(WM_WINDOWPOSCHANGED)) moved.push_back(r.hwnd);
        if (dx == 0 && dy == 0) {
          EXPECT_TRUE(moved.empty());
        } else {
          EXPECT_EQ(moved, expected);
        }
        const std::vector<HWND> children = ChildList(parent);
        for (size_t i = 0; i < children.size(); ++i) {
          const bool scrolled = std::find(expected.begin(), expected.end(), children[i]) != expected.end();
          RECT want = before[i];
          if (scrolled) OffsetRect(&want, dx, dy);
          const RECT now = RectInParent(children[i], parent);
          EXPECT_TRUE(EqualRect(&want, &now)) << "child " << i;
        }
      } else {
        // Invalidating into the children: the same windows become invalid.
        RedrawWindow(parent, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
        const std::vector<HWND> expected = Meeting(parent, area);
        InvalidateRect(parent, &area, FALSE);
        std::vector<HWND> invalid;
        for (HWND w : ChildList(parent)) {
          RECT update{};
          if (GetUpdateRect(w, &update, FALSE)) invalid.push_back(w);
        }
        EXPECT_EQ(invalid, expected);
        RedrawWindow(parent, nullptr, nullptr, RDW_VALIDATE | RDW_ALLCHILDREN);
      }
      ASSERT_TRUE(QdTestCheckChildIndex(parent));
    }
    DestroyWindow(parent);
    DestroyWindow(other);
    QdTestPump();
  }
}

}  // namespace
}  // namespace qdtest
