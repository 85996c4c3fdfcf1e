// The pending update area of hosted display.
#include <gtest/gtest.h>

#include "device_fixture.h"
#include "layout/update_area.h"

namespace {

using layout_test::DeviceTest;

// Compares rectangles for the tests of the update area that an instance accumulates. A call clips
// its rectangle to the client area if asked, joins it with what is pending and sets the pending
// bit. That bit decides whether the next call joins or starts anew, so tests clear state_bits
// between independent steps. RedrawControl is checked as a second way into the same area.
bool Equal(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DeviceTest, DirtyRectanglesUnionAndForgetTheirRange) {
  const RECT first = {10, 10, 50, 30};
  EXPECT_TRUE(qd::AccumulateDirtyRect(window_, instance_, &first, nullptr, true, 5, 20));
  EXPECT_TRUE(Equal(instance_->update_rect, first));
  EXPECT_EQ(instance_->update_first_position, 5u);
  EXPECT_EQ(instance_->update_last_position, 20u);
  EXPECT_NE(instance_->state_bits & qd::kStateUpdatePending, 0);

  const RECT second = {40, 0, 80, 20};
  EXPECT_TRUE(qd::AccumulateDirtyRect(window_, instance_, &second, nullptr, true, 30, 40));
  // The union takes the smallest left and top and the largest right and bottom of the two. The
  // positions do not become 5 to 40 but 0 and 0.
  EXPECT_TRUE(Equal(instance_->update_rect, RECT{10, 0, 80, 30}));
  EXPECT_EQ(instance_->update_first_position, 0u) << "the range is unknown once rectangles join";
  EXPECT_EQ(instance_->update_last_position, 0u);
}

TEST_F(DeviceTest, DirtyRectanglesAreClippedToTheClientArea) {
  RECT client{};
  GetClientRect(window_, &client);
  const RECT outside = {client.right + 5, 0, client.right + 50, 10};
  EXPECT_FALSE(qd::AccumulateDirtyRect(window_, instance_, &outside, nullptr, true, 1, 2));
  EXPECT_EQ(instance_->state_bits & qd::kStateUpdatePending, 0) << "an empty result changes nothing";

  EXPECT_TRUE(qd::AccumulateDirtyRect(window_, instance_, &outside, nullptr, false, 1, 2)) << "unclipped";
  // The unclipped rectangle is pending now. Without this reset it would be joined with the next
  // one, and the clipped result could not be compared alone.
  instance_->state_bits = 0;
  const RECT across = {-20, -20, 20, 20};
  EXPECT_TRUE(qd::AccumulateDirtyRect(window_, instance_, &across, nullptr, true, 0, 0));
  EXPECT_TRUE(Equal(instance_->update_rect, RECT{0, 0, 20, 20}));

  instance_->state_bits = 0;
  EXPECT_TRUE(qd::AccumulateDirtyRect(window_, instance_, nullptr, nullptr, true, 0, 0));
  EXPECT_TRUE(Equal(instance_->update_rect, client)) << "no rectangle: the whole client area";
}

TEST_F(DeviceTest, HostedDisplayCollectsWhatIsRedrawnAndNoDisplayNothing) {
  instance_->behaviour_options = qd::kBehaviourHostedDisplay;
  const RECT rect = {1, 2, 3, 4};
  EXPECT_FALSE(qd::RedrawControl(window_, &rect, instance_)) << "hidden: nothing redrawn";
  EXPECT_TRUE(Equal(instance_->update_rect, rect));

  // The pending bit left by the first call has to go, because its absence is what the last check
  // relies on.
  instance_->state_bits = 0;
  instance_->update_rect = RECT{};
  // Hosted display is still switched on, so this shows that the no-display style takes precedence
  // over it. Both calls return false, and only the pending bit tells them apart.
  instance_->style_options = qd::kStyleNoDisplay;
  EXPECT_FALSE(qd::RedrawControl(window_, &rect, instance_));
  EXPECT_EQ(instance_->state_bits & qd::kStateUpdatePending, 0);
}

}  // namespace
