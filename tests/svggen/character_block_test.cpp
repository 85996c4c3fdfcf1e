// Character blocks: glyph outlines written once and reused by reference.
#include "svg_test_support.h"

namespace svgtest {
namespace {

// A small closed outline at (x, y): a move, two lines and a Bezier.
void DrawGlyph(HSVGDOC doc, LONG x, LONG y) {
  POINT points[] = {{x, y}, {x + 50, y}, {x + 50, y - 100}, {x + 40, y - 120}, {x + 10, y - 120}, {x, y - 100}};
  // Three Bezier points form one curve, two control points and the end point; the close flag goes
  // on the last of them.
  BYTE types[] = {SVG_PATH_MOVETO, SVG_PATH_LINETO, SVG_PATH_LINETO, SVG_PATH_BEZIERTO, SVG_PATH_BEZIERTO,
                  SVG_PATH_BEZIERTO | SVG_PATH_CLOSE};
  ASSERT_TRUE(SVG_DrawPath(doc, points, types, 6));
}

// Draws each distinct letter once and places the repeated ones by index. Drawn characters and
// references share one count, so the five letters take indices 0 to 4.
TEST(SvgCharacterBlock, LevelDrawsThreeOutlinesAndTwoReferences) {
  Document doc;
  RECT clip = Rect(0, 0, 5000, 5000);
  ASSERT_TRUE(SVG_BeginClippingRegion(doc, &clip));
  ASSERT_TRUE(SVG_SetFill(doc, 255, 0, 0, 255));
  ASSERT_TRUE(SVG_BeginCharacterBlock(doc));
  const LONG xs[] = {100, 160, 240, 320, 400};
  // l e v e l: new, new, new, like index 1, like index 0
  for (int i : {0, 1, 2}) {
    ASSERT_TRUE(SVG_BeginCharacter(doc, Point(xs[i], 300)));
    DrawGlyph(doc, xs[i], 300);
    ASSERT_TRUE(SVG_EndCharacter(doc));
  }
  ASSERT_TRUE(SVG_SetCharacterReference(doc, 1, Point(xs[3], 300)));
  ASSERT_TRUE(SVG_SetCharacterReference(doc, 0, Point(xs[4], 310)));
  // Index 3 is itself a reference to index 1, so the use written here points at glyph 1 directly.
  EXPECT_TRUE(SVG_SetCharacterReference(doc, 3, Point(0, 0))) << "a reference to a reference";
  // The reference just accepted took index 5, which makes 6 the first one out of range.
  EXPECT_FALSE(SVG_SetCharacterReference(doc, 6, Point(0, 0)));
  EXPECT_FALSE(SVG_SetCharacterReference(doc, -1, Point(0, 0)));
  ASSERT_TRUE(SVG_EndCharacterBlock(doc));
  EXPECT_FALSE(SVG_SetCharacterReference(doc, 0, Point(0, 0))) << "the block has ended";

  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  auto glyphs = svg.Nodes("//s:g[@id]");
  ASSERT_EQ(glyphs.size(), 3u);
  EXPECT_EQ(svg.Count("//s:path"), 3u);
  EXPECT_EQ(svg.Value("//s:path/@fill"), "#0000ff");
  EXPECT_EQ(svg.Count("//s:g[@id]//*[@clip-path]"), 0u) << "what a use copies carries no clip";
  auto uses = svg.Nodes("//s:use");
  ASSERT_EQ(uses.size(), 3u);
  auto href = [](xmlNodePtr n) {
    // The attribute is in the XLink namespace, so it is looked up with that; libxml2 returns a
    // copy that has to be freed.
    xmlChar* v = xmlGetNsProp(n, BAD_CAST "href", BAD_CAST "http://www.w3.org/1999/xlink");
    std::string s = v ? reinterpret_cast<const char*>(v) : "";
    xmlFree(v);
    return s;
  };
  EXPECT_EQ(href(uses[0]), "#" + Attribute(glyphs[1], "id"));
  // The outline keeps the coordinates it was drawn at, so a use carries only the distance between
  // the two origins, not the new position.
  EXPECT_EQ(Attribute(uses[0], "x"), "160");  // 320 - 160
  EXPECT_EQ(Attribute(uses[0], "y"), "0");
  // From (100, 300) to (400, 310) the shift is 300 and 10.
  EXPECT_EQ(href(uses[1]), "#" + Attribute(glyphs[0], "id"));
  EXPECT_EQ(Attribute(uses[1], "x"), "300");
  EXPECT_EQ(Attribute(uses[1], "y"), "10");
  EXPECT_EQ(href(uses[2]), "#" + Attribute(glyphs[1], "id"));
  // Measured from glyph 1 at x = 160, the target x = 0 gives -160.
  EXPECT_EQ(Attribute(uses[2], "x"), "-160");
  EXPECT_EQ(svg.Count("//s:g[@clip-path]/s:use"), 3u) << "each use is clipped from outside";
  EXPECT_EQ(svg.Value("//s:path/@d"), "M100 300 L150 300 L150 200 C140 180 110 180 100 200 Z");
}

// Nothing is ended here: the second block has to close the first with its open character, and
// closing the document has to do the same for the second.
TEST(SvgCharacterBlock, UnendedCharactersAndBlocksCloseCleanly) {
  Document doc;
  ASSERT_TRUE(SVG_BeginCharacterBlock(doc));
  ASSERT_TRUE(SVG_BeginCharacter(doc, Point(0, 0)));
  EXPECT_FALSE(SVG_BeginCharacter(doc, Point(0, 0))) << "characters do not nest";
  ASSERT_TRUE(SVG_BeginCharacterBlock(doc)) << "a new block ends the old one";
  // The character begun in the first block does not count here, so even index 0 is still unknown.
  EXPECT_FALSE(SVG_SetCharacterReference(doc, 0, Point(0, 0))) << "indices start again";
  ASSERT_TRUE(SVG_BeginCharacter(doc, Point(0, 0)));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  // Both blocks remain in the output, each as a group of its own.
  EXPECT_EQ(svg.Count("//s:g[@class='glyphs']"), 2u);
}

}  // namespace
}  // namespace svgtest
