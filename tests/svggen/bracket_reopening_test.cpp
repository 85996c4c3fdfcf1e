// Brackets closed out of order: the inner ones go on after the outer one ends, but one that
// ends before anything was drawn into it again leaves no empty copy behind.
#include "svg_test_support.h"

namespace svgtest {
namespace {

// The order the line painter uses: a language stretch over several paragraphs ends on the
// last line just before that paragraph does.
TEST(SvgBracketReopening, LanguageOverParagraphsLeavesOneGroupPerParagraph) {
  Document doc;
  ASSERT_TRUE(SVG_BeginParagraph(doc, 0, 0, 1, 0, 0));
  ASSERT_TRUE(SVG_BeginLanguage(doc, 1033));
  ASSERT_TRUE(SVG_DrawText(doc, u"one", 3, Point(0, 0), nullptr, 100));
  ASSERT_TRUE(SVG_EndParagraph(doc, 0, 1));
  ASSERT_TRUE(SVG_BeginParagraph(doc, 0, 0, 2, 0, 0));
  ASSERT_TRUE(SVG_DrawText(doc, u"two", 3, Point(0, 0), nullptr, 100));
  ASSERT_TRUE(SVG_EndLanguage(doc));
  ASSERT_TRUE(SVG_EndParagraph(doc, 0, 2));

  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  EXPECT_EQ(svg.Count("//s:g[@class='paragraph']"), 2u);
  EXPECT_EQ(svg.Count("//s:g[@class='paragraph'][not(node()[not(self::text())])]"), 0u) << "no empty paragraph";
  EXPECT_EQ(svg.Count("//s:g[@data-paragraph='1']//s:text[.='one']"), 1u);
  EXPECT_EQ(svg.Count("//s:g[@data-paragraph='2']//s:text[.='two']"), 1u);
  for (const char* text : {"one", "two"}) {
    EXPECT_EQ(svg.Count(std::string("//s:text[.='") + text + "'][ancestor::s:g[@data-language='1033']]"), 1u)
        << text;
  }
  EXPECT_EQ(svg.Count("//s:g[@class='paragraph']//s:g[@class='paragraph']"), 0u);
}

// Several reopened brackets taken back at once, innermost first, and a reopened one that
// did get content kept with its closing; a fresh bracket stays even when empty.
TEST(SvgBracketReopening, OnlyEmptyReopenedBracketsAreTakenBack) {
  struct Case {
    const char* name;
    bool draw_after_reopen;
    size_t paragraphs, links, languages;
  } cases[] = {
      {"nothing drawn after the paragraph end", false, 1, 1, 1},
      {"text drawn after the paragraph end", true, 1, 2, 2},
  };
  for (const Case& c : cases) {
    Document doc;
    ASSERT_TRUE(SVG_BeginParagraph(doc, 0, 0, 1, 0, 0));
    ASSERT_TRUE(SVG_BeginLanguage(doc, 1031));
    ASSERT_TRUE(SVG_BeginLinkEx(doc, 1, u"https://a.example/", 18, nullptr, 0, 0));
    ASSERT_TRUE(SVG_DrawText(doc, u"in", 2, Point(0, 0), nullptr, 100));
    ASSERT_TRUE(SVG_EndParagraph(doc, 0, 1));
    if (c.draw_after_reopen) {
      ASSERT_TRUE(SVG_DrawText(doc, u"out", 3, Point(0, 0), nullptr, 100));
    }
    ASSERT_TRUE(SVG_EndLink(doc));
    ASSERT_TRUE(SVG_EndLanguage(doc));
    ASSERT_TRUE(SVG_BeginParagraph(doc, 0, 0, 2, 0, 0));
    ASSERT_TRUE(SVG_EndParagraph(doc, 0, 2));

    Parsed svg(CloseText(doc));
    ASSERT_TRUE(svg.Ok()) << c.name;
    EXPECT_EQ(svg.Count("//s:g[@data-paragraph='1']"), c.paragraphs) << c.name;
    EXPECT_EQ(svg.Count("//s:g[@data-paragraph='2']"), 1u) << c.name << ": an empty paragraph of its own stays";
    EXPECT_EQ(svg.Count("//s:a"), c.links) << c.name;
    EXPECT_EQ(svg.Count("//s:g[@class='language']"), c.languages) << c.name;
    EXPECT_EQ(svg.Count("//s:a[not(.//s:text)]"), 0u) << c.name;
  }
}

// A reopened bracket still open when the document closes is taken back too.
TEST(SvgBracketReopening, UnendedReopenedBracketLeavesNothingAtTheEnd) {
  Document doc;
  ASSERT_TRUE(SVG_BeginParagraph(doc, 0, 0, 1, 0, 0));
  ASSERT_TRUE(SVG_BeginLanguage(doc, 1031));
  ASSERT_TRUE(SVG_DrawText(doc, u"x", 1, Point(0, 0), nullptr, 100));
  ASSERT_TRUE(SVG_EndParagraph(doc, 0, 1));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  EXPECT_EQ(svg.Count("//s:g[@class='language']"), 1u);
  EXPECT_EQ(svg.Count("/s:svg/s:g[@class='paragraph']/s:g[@class='language']/s:text"), 1u);
}

}  // namespace
}  // namespace svgtest
