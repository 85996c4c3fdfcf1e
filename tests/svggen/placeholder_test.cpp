// The two image placeholders the object painter draws, call for call: the error
// placeholder (white box, black frame, black file name, all clipped) and the grey box of
// an image without data (light grey crossed by red diagonals).
#include "svg_test_support.h"

namespace svgtest {
namespace {

TEST(SvgPlaceholder, ErrorPlaceholderIsAWhiteBoxWithBlackFrameAndText) {
  Document doc;
  RECT image = Rect(1000, 2000, 4000, 4000);
  // The frame lies one stroke width inside the image on each side: 1000 + 15 = 1015 and 4000 - 15
  // = 3985, which gives the width of 2970 checked below.
  RECT frame = Rect(1015, 2015, 3985, 3985);
  const std::u16string name = u"missing.png";
  ASSERT_TRUE(SVG_BeginClippingRegion(doc, &image));
  ASSERT_TRUE(SVG_SetFill(doc, 255, 255, 255, 255));
  ASSERT_TRUE(SVG_SetStroke(doc, 255, 0, 0, 0, 15));
  ASSERT_TRUE(SVG_DrawRectangle(doc, &frame));
  ASSERT_TRUE(SVG_ClearStroke(doc));
  ASSERT_TRUE(SVG_SetFont(doc, u"Arial", 5, 200, 0, 0));
  // The fill is state that shapes and text share, so it has to change from white here, or the name
  // would be written white on white.
  ASSERT_TRUE(SVG_SetFill(doc, 255, 0, 0, 0));
  // The point lies 45 right of the image's left edge, and 45 plus the font height below its top:
  // 2000 + 45 + 200 = 2245.
  ASSERT_TRUE(SVG_DrawText(doc, name.data(), static_cast<INT>(name.size()), Point(1045, 2245), nullptr, 100));
  ASSERT_TRUE(SVG_EndClippingRegion(doc));
  // A shape drawn after the region has ended shows that the clip reference does not stick to later
  // output.
  RECT after = Rect(0, 0, 10, 10);
  ASSERT_TRUE(SVG_DrawRectangle(doc, &after));

  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  ASSERT_EQ(svg.Count("//s:clipPath"), 1u);
  EXPECT_EQ(svg.Value("//s:clipPath/s:rect/@x"), "1000");
  EXPECT_EQ(svg.Value("//s:clipPath/s:rect/@y"), "2000");
  EXPECT_EQ(svg.Value("//s:clipPath/s:rect/@width"), "3000");
  EXPECT_EQ(svg.Value("//s:clipPath/s:rect/@height"), "2000");
  // The id is read back from the output, so the test does not depend on how ids are named.
  std::string clip = "url(#" + svg.Value("//s:clipPath/@id") + ")";

  // The path takes direct children of the root only. A search at any depth would also find the
  // rectangle inside the clip path and count three.
  auto rects = svg.Nodes("/s:svg/s:rect");
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(Attribute(rects[0], "fill"), "#ffffff");
  EXPECT_EQ(Attribute(rects[0], "stroke"), "#000000");
  EXPECT_EQ(Attribute(rects[0], "stroke-width"), "15");
  EXPECT_EQ(Attribute(rects[0], "x"), "1015");
  EXPECT_EQ(Attribute(rects[0], "width"), "2970");
  EXPECT_EQ(Attribute(rects[0], "clip-path"), clip);
  EXPECT_EQ(Attribute(rects[1], "clip-path"), "") << "the clip ended";

  auto texts = svg.Nodes("/s:svg/s:text");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(Attribute(texts[0], "font-family"), "'Arial'");
  EXPECT_EQ(Attribute(texts[0], "font-size"), "200");
  EXPECT_EQ(Attribute(texts[0], "fill"), "#000000");
  EXPECT_EQ(Attribute(texts[0], "x"), "1045");
  EXPECT_EQ(Attribute(texts[0], "y"), "2245");
  EXPECT_EQ(Attribute(texts[0], "clip-path"), clip);
  EXPECT_EQ(Attribute(texts[0], "font-weight"), "");
  EXPECT_EQ(svg.Value("/s:svg/s:text"), "missing.png");
}

TEST(SvgPlaceholder, GreyBoxIsLightGreyCrossedByRedDiagonals) {
  Document doc;
  RECT image = Rect(0, 0, 3000, 2000);
  // Colours go in as alpha, red, green, blue; 220 is 0xdc, hence the #dcdcdc below.
  ASSERT_TRUE(SVG_SetFill(doc, 255, 220, 220, 220));
  ASSERT_TRUE(SVG_DrawRectangle(doc, &image));
  ASSERT_TRUE(SVG_SetStroke(doc, 255, 255, 0, 0, 30));
  ASSERT_TRUE(SVG_DrawLine(doc, Point(0, 0), Point(3000, 2000)));
  ASSERT_TRUE(SVG_DrawLine(doc, Point(0, 2000), Point(3000, 0)));
  ASSERT_TRUE(SVG_ClearStroke(doc));
  // The call reports success all the same; the count of two lines below proves that it added no
  // element.
  ASSERT_TRUE(SVG_DrawLine(doc, Point(0, 0), Point(5, 5))) << "a line without stroke draws nothing";

  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  auto rect = svg.Nodes("/s:svg/s:rect");
  ASSERT_EQ(rect.size(), 1u);
  EXPECT_EQ(Attribute(rect[0], "fill"), "#dcdcdc");
  // No stroke had been set when the rectangle was drawn, and the output says so with an explicit
  // none.
  EXPECT_EQ(Attribute(rect[0], "stroke"), "none");
  EXPECT_EQ(Attribute(rect[0], "width"), "3000");
  auto lines = svg.Nodes("/s:svg/s:line");
  ASSERT_EQ(lines.size(), 2u);
  for (xmlNodePtr line : lines) {
    EXPECT_EQ(Attribute(line, "stroke"), "#ff0000");
    EXPECT_EQ(Attribute(line, "stroke-width"), "30");
  }
  EXPECT_EQ(Attribute(lines[1], "y1"), "2000");
  EXPECT_EQ(Attribute(lines[1], "x2"), "3000");
  EXPECT_EQ(Attribute(lines[1], "y2"), "0");
}

}  // namespace
}  // namespace svgtest
