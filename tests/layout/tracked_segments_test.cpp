// Tracked changes cut the drawn segments of a line at their boundaries, so that each change
// paints in its own colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/editor_instance.h"
#include "edit/typing_fixture.h"
#include "layout/line_measuring.h"

namespace qdtest {
namespace {

class TrackedSegmentsTest : public TypingTest {
 protected:
  // The segment bits (0x4 first, 0x8 last) of n characters from the block offset.
  std::vector<int32_t> Marks(int from, int n) {
    std::vector<int32_t> flags(static_cast<size_t>(n), 0);
    WithInstance(editor_, [&](qd::CEditorInstance* instance) {
      qd::MarkTrackedChangeBoundaries(instance, instance->first_block, flags.data(), n, nullptr, from);
    });
    return flags;
  }
};

TEST_F(TrackedSegmentsTest, AChangeFormsSegmentsOfItsOwn) {
  SetText(u"abcdefghij");
  EXPECT_EQ(std::vector<int32_t>(8, 0), Marks(0, 8)) << "no changes";
  (void)Send(QDM_SETUSERNAMES, 1, reinterpret_cast<LPARAM>(u"Ann\0"));
  (void)Send(QDM_SETBEHAVIOROPTIONS, 0, 0x40);
  PlaceCaret(3);
  Type(u"XY");  // Ann's insertion 3..5
  EXPECT_EQ((std::vector<int32_t>{0, 0, 8, 4, 8, 4, 0, 0}), Marks(0, 8));
  EXPECT_EQ((std::vector<int32_t>{4 | 8, 4, 0}), Marks(4, 3)) << "a change that began on the line before";
  EXPECT_EQ((std::vector<int32_t>{0, 0, 8, 4 | 8}), Marks(0, 4)) << "one that goes on to the next line";
}

}  // namespace
}  // namespace qdtest
