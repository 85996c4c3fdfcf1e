// Clipping: begin, join, take away and end; tokens that save and restore the clip; the
// clip of every element is the clip in force when it was drawn.
#include "svg_test_support.h"

namespace svgtest {
namespace {

// The clip path an element names, as its rectangles (x, y, width, height each).
std::vector<std::vector<double>> ClipBoxes(const Parsed& svg, xmlNodePtr element) {
  std::string reference = Attribute(element, "clip-path");
  std::vector<std::vector<double>> boxes;
  if (reference.size() < 7) return boxes;
  std::string id = reference.substr(5, reference.size() - 6);
  for (xmlNodePtr rect : svg.Nodes("//s:clipPath[@id='" + id + "']/s:rect")) {
    boxes.push_back({std::stod(Attribute(rect, "x")), std::stod(Attribute(rect, "y")),
                     std::stod(Attribute(rect, "width")), std::stod(Attribute(rect, "height"))});
  }
  return boxes;
}

double Area(const std::vector<std::vector<double>>& boxes) {
  double area = 0;
  for (auto& b : boxes) area += b[2] * b[3];
  return area;
}

bool Covers(const std::vector<std::vector<double>>& boxes, double x, double y) {
  for (auto& b : boxes) {
    if (x >= b[0] && x < b[0] + b[2] && y >= b[1] && y < b[1] + b[3]) return true;
  }
  return false;
}

TEST(SvgClipping, TokensRestoreTheClipTheySaved) {
  Document doc;
  RECT page = Rect(0, 0, 1000, 1000), cell = Rect(100, 100, 200, 200), dot = Rect(0, 0, 1, 1);
  ASSERT_TRUE(SVG_BeginClippingRegion(doc, &page));
  INT outer = SVG_GetCurrentClippingRegion(doc);
  ASSERT_NE(outer, 0);
  ASSERT_TRUE(SVG_DrawRectangle(doc, &dot));  // 0: page
  ASSERT_TRUE(SVG_BeginClippingRegion(doc, &cell));
  INT inner = SVG_GetCurrentClippingRegion(doc);
  ASSERT_NE(inner, 0);
  ASSERT_NE(inner, outer);
  ASSERT_TRUE(SVG_EndClippingRegion(doc));
  ASSERT_TRUE(SVG_DrawRectangle(doc, &dot));  // 1: no clip
  ASSERT_TRUE(SVG_SetCurrentClippingRegion(doc, inner));
  ASSERT_TRUE(SVG_DrawRectangle(doc, &dot));  // 2: cell
  ASSERT_TRUE(SVG_SetCurrentClippingRegion(doc, outer));
  ASSERT_TRUE(SVG_DrawRectangle(doc, &dot));  // 3: page again, the same clip path
  EXPECT_FALSE(SVG_SetCurrentClippingRegion(doc, inner)) << "a later save is forgotten";
  EXPECT_FALSE(SVG_SetCurrentClippingRegion(doc, outer)) << "a restored save is forgotten";

  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  auto rects = svg.Nodes("/s:svg/s:rect");
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_EQ(ClipBoxes(svg, rects[0]), (std::vector<std::vector<double>>{{0, 0, 1000, 1000}}));
  EXPECT_EQ(Attribute(rects[1], "clip-path"), "");
  EXPECT_EQ(ClipBoxes(svg, rects[2]), (std::vector<std::vector<double>>{{100, 100, 100, 100}}));
  EXPECT_EQ(Attribute(rects[3], "clip-path"), Attribute(rects[0], "clip-path"));
  EXPECT_EQ(svg.Count("//s:clipPath"), 2u) << "a clip is defined once";
}

TEST(SvgClipping, JoinAndExcludeGiveTheExactArea) {
  Document doc(Rect(0, 0, 400, 400));
  RECT a = Rect(0, 0, 100, 100), b = Rect(50, 50, 150, 150), hole = Rect(25, 25, 75, 75), dot = Rect(0, 0, 1, 1);
  ASSERT_TRUE(SVG_BeginClippingRegion(doc, &a));
  ASSERT_TRUE(SVG_AddClippingRegion(doc, &b));
  ASSERT_TRUE(SVG_ExcludeClippingRegion(doc, &hole));
  ASSERT_TRUE(SVG_DrawRectangle(doc, &dot));
  ASSERT_TRUE(SVG_EndClippingRegion(doc));
  ASSERT_TRUE(SVG_ExcludeClippingRegion(doc, &hole));  // no clip: the document less the hole
  ASSERT_TRUE(SVG_DrawRectangle(doc, &dot));
  ASSERT_TRUE(SVG_EndClippingRegion(doc));
  ASSERT_TRUE(SVG_AddClippingRegion(doc, &a));  // no clip: all is visible already
  ASSERT_TRUE(SVG_DrawRectangle(doc, &dot));

  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  auto rects = svg.Nodes("/s:svg/s:rect");
  ASSERT_EQ(rects.size(), 3u);
  auto joined = ClipBoxes(svg, rects[0]);
  EXPECT_DOUBLE_EQ(Area(joined), 10000 + 10000 - 2500 - 2500);
  const struct { double x, y; bool inside; } probes[] = {
      {10, 10, true}, {50, 50, false}, {74, 74, false}, {80, 80, true}, {140, 140, true},
      {140, 10, false}, {10, 140, false}, {99, 60, true}, {76, 30, true}};
  for (auto& p : probes) EXPECT_EQ(Covers(joined, p.x, p.y), p.inside) << p.x << "," << p.y;
  auto holed = ClipBoxes(svg, rects[1]);
  EXPECT_DOUBLE_EQ(Area(holed), 400.0 * 400 - 2500);
  EXPECT_EQ(Attribute(rects[2], "clip-path"), "");
}

TEST(SvgClipping, AnEmptyClipHidesEverything) {
  Document doc;
  RECT box = Rect(0, 0, 100, 100), dot = Rect(0, 0, 1, 1);
  ASSERT_TRUE(SVG_BeginClippingRegion(doc, &box));
  ASSERT_TRUE(SVG_ExcludeClippingRegion(doc, &box));
  ASSERT_TRUE(SVG_DrawRectangle(doc, &dot));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  auto rects = svg.Nodes("/s:svg/s:rect");
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_NE(Attribute(rects[0], "clip-path"), "");
  EXPECT_TRUE(ClipBoxes(svg, rects[0]).empty());
}

}  // namespace
}  // namespace svgtest
