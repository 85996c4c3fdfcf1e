// Tab leaders: how many leader characters fill a gap, and where the first one starts.
#include <gtest/gtest.h>

#include <string>

#include "layout/line_measuring.h"
#include "render/control_marks.h"
#include "render/line_paint_context.h"
#include "render_test_support.h"

namespace {

using rendertest::CountOccurrences;
using rendertest::SvgDocument;

// Draws tab leaders into an SVG document and checks the text and positions written there against a
// separately measured character width. LeaderWidth and Leader use the same information context and
// font, so the expected count and start follow whatever font the system supplies. The font table
// is a member, so it exists before SetUp interns the font and outlives the release in TearDown.
class TabLeader : public ::testing::Test {
 protected:
  void SetUp() override {
    ic_ = CreateICW(u"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(ic_, nullptr);
    // The extents take effect only in a scalable mode like this one, so it is set first; a pixel
    // is then 1440 / 96 = 15 units.
    SetMapMode(ic_, MM_ANISOTROPIC);
    SetWindowExtEx(ic_, 1440, 1440, nullptr);
    SetViewportExtEx(ic_, 96, 96, nullptr);
    font_ = qd::InternFont(rendertest::Face(u"Arial", -240), 100, 100);
    memory_ = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(qd::CEditorInstance));
    instance_ = static_cast<qd::CEditorInstance*>(GlobalLock(memory_));
    instance_->zoom = 100;
  }
  void TearDown() override {
    qd::ReleaseFont(font_, false);
    GlobalUnlock(memory_);
    GlobalFree(memory_);
    DeleteDC(ic_);
  }
  int32_t LeaderWidth(int32_t kind) {
    HGDIOBJ old = SelectObject(ic_, qd::GetFontHandle(font_));
    const int32_t width = qd::MeasureCharWidth(ic_, qd::LeaderCharacter(kind));
    // Puts the old font back so that TearDown does not release one still selected here.
    SelectObject(ic_, old);
    return width;
  }
  std::string Leader(int32_t kind, int32_t start, int32_t end) {
    SvgDocument doc;
    qd::LineFormatRecord line{};
    qd::LinePaintContext context{doc.get(), ic_,     &line,   nullptr, instance_, nullptr, qd::kDrawSvg, 0,
                                 nullptr,   nullptr, nullptr, true,    0,         15,      15,           nullptr,
                                 0};
    qd::PaintTabLeader(context, kind, start, end, 500, font_, 0);
    return doc.Text();
  }

  rendertest::FontTableScope fonts_;
  HDC ic_ = nullptr;
  int16_t font_ = 0;
  HGLOBAL memory_ = nullptr;
  qd::CEditorInstance* instance_ = nullptr;
};

TEST_F(TabLeader, FillsTheGapWithWholeCharactersAfterTheRemainder) {
  const int32_t w = LeaderWidth(qd::kCharLeader1);
  ASSERT_GT(w, 0);
  const std::string svg = Leader(qd::kCharLeader1, 1000, 2000);
  EXPECT_EQ(rendertest::TextContents(svg), std::string(static_cast<size_t>(1000 / w), '.')) << svg;
  // The remainder goes in front, so the last character ends at the gap's end: with w = 66, 15 dots
  // take 990 units and start at 1010.
  const std::string first_x = " x=\"" + std::to_string(1000 + 1000 % w) + " ";
  EXPECT_NE(svg.find(first_x), std::string::npos) << svg;
  EXPECT_NE(svg.find("class="), std::string::npos) << "drawn with the leader's text role: " << svg;
}

TEST_F(TabLeader, EachKindHasItsCharacter) {
  EXPECT_EQ(qd::LeaderCharacter(qd::kCharLeader1), u'.');
  EXPECT_EQ(qd::LeaderCharacter(qd::kCharLeader2), 183);
  EXPECT_EQ(qd::LeaderCharacter(qd::kCharLeader3), u'-');
  EXPECT_EQ(qd::LeaderCharacter(qd::kCharLeaderOther), u'_');
}

TEST_F(TabLeader, NothingWhenTheGapOrTheCharacterWidthIsZero) {
  // One unit short of a character: the whole-number division gives 0, so no text element is
  // expected.
  EXPECT_EQ(CountOccurrences(Leader(qd::kCharLeader3, 1000, 1000 + LeaderWidth(qd::kCharLeader3) - 1), "<text"), 0);
  // A kind that names no printable character has no width: nothing, and no division by it.
  EXPECT_EQ(CountOccurrences(Leader(0, 0, 5000), "<text"), 0);
}

}  // namespace
