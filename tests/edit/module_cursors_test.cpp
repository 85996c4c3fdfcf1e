// The cursors of the module's areas as a host that draws the cursor itself loads them
// (QDM_LOADCURSOR with the area code).
#include <gtest/gtest.h>

#include "qd34.h"
#include "qdwin/test.h"
#include "support/editor_fixture.h"

namespace {

class ModuleCursorsTest : public qdtest::OneEditorTest {};

TEST_F(ModuleCursorsTest, TheBandAndTheTableZonesHaveCursorsOfTheModule) {
  const struct {
    WPARAM area;
    UINT resource;
  } cases[] = {{2, 1}, {3, 2}, {6, 3}, {16, 4}, {17, 5}, {1, 0}, {5, 0}, {12, 0}};
  for (const auto& c : cases) {
    auto cursor = reinterpret_cast<HCURSOR>(Send(QDM_LOADCURSOR, c.area));
    EXPECT_EQ(QdTestCursorId(cursor), c.resource) << c.area;
    if (c.resource != 0) {
      EXPECT_EQ(QdTestCursorModule(cursor), component_) << c.area;
    }
  }
  EXPECT_EQ(Send(QDM_LOADCURSOR, 2), Send(QDM_LOADCURSOR, 2)) << "one shared handle";
}

}  // namespace
