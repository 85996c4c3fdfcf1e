// Structure marks: paragraphs, languages, links, form fields, targets, footnote
// references, signature fields and inverted painting as brackets around the drawing.
#include "svg_test_support.h"

namespace svgtest {
namespace {

// Counts UTF-16 units without a terminator, which is the length the calls take beside a text
// pointer.
INT Length(const std::u16string& text) { return static_cast<INT>(text.size()); }

// Each argument gets a value that differs from its neighbours in the same call, such as -1, 2, 17
// and 3 for the paragraph, so two swapped arguments would show up in the attributes.
TEST(SvgStructure, MarksCarryWhatTheComponentPasses) {
  Document doc;
  RECT field = Rect(10, 20, 110, 220);
  // The bytes come back as hex digits in memory order, 01000000, and not as the number 1.
  const BYTE value[4] = {1, 0, 0, 0};
  ASSERT_TRUE(SVG_BeginParagraph(doc, -1, 2, 17, 3, 0));
  ASSERT_TRUE(SVG_BeginLanguage(doc, 1031));
  ASSERT_TRUE(SVG_BeginFormFieldEx(doc, 14, 8, 2, &field, u"hd", 2, value, 4, u"Check1", 6, 0));
  ASSERT_TRUE(SVG_DrawText(doc, u"x", 1, Point(0, 0), nullptr, 100));
  ASSERT_TRUE(SVG_EndFormField(doc));
  ASSERT_TRUE(SVG_EndLanguage(doc));
  ASSERT_TRUE(SVG_EndParagraph(doc, -1, 17));
  ASSERT_TRUE(SVG_BeginSignatureField(doc, &field, u"Sig", 3, u"info", 4));
  ASSERT_TRUE(SVG_EndSignatureField(doc));
  // A null text of length 0 must leave the data-text attribute out altogether, which the
  // not(@data-text) query at the end checks.
  ASSERT_TRUE(SVG_BeginFootnoteReference(doc, nullptr, 0));
  ASSERT_TRUE(SVG_EndFootnoteReference(doc));

  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  const char* p = "/s:svg/s:g[@class='paragraph']";
  EXPECT_EQ(svg.Value(std::string(p) + "/@data-owner"), "-1");
  EXPECT_EQ(svg.Value(std::string(p) + "/@data-level"), "2");
  EXPECT_EQ(svg.Value(std::string(p) + "/@data-paragraph"), "17");
  EXPECT_EQ(svg.Value(std::string(p) + "/@data-list-level"), "3");
  // The path spells out the whole nesting, paragraph, language, field, so finding the text under
  // it also proves that the marks were opened and closed in the right order.
  std::string f = std::string(p) + "/s:g[@class='language'][@data-language='1031']/s:g[@class='form-field']";
  ASSERT_EQ(svg.Count(f + "/s:text"), 1u);
  EXPECT_EQ(svg.Value(f + "/@data-field-type"), "14");
  EXPECT_EQ(svg.Value(f + "/@data-flags"), "8");
  EXPECT_EQ(svg.Value(f + "/@data-extra"), "2");
  EXPECT_EQ(svg.Value(f + "/@data-x"), "10");
  // The rectangle is turned from edges into a size: 220 - 20 = 200.
  EXPECT_EQ(svg.Value(f + "/@data-height"), "200");
  EXPECT_EQ(svg.Value(f + "/@data-host-data"), "hd");
  EXPECT_EQ(svg.Value(f + "/@data-type-data"), "01000000");
  EXPECT_EQ(svg.Value(f + "/@data-name"), "Check1");
  EXPECT_EQ(svg.Value("/s:svg/s:g[@class='signature-field']/@data-name"), "Sig");
  EXPECT_EQ(svg.Value("/s:svg/s:g[@class='signature-field']/@data-info"), "info");
  EXPECT_EQ(svg.Count("/s:svg/s:g[@class='footnote-reference'][not(@data-text)]"), 1u);
}

TEST(SvgStructure, LinkToATargetPointsAtItsId) {
  Document doc;
  const std::u16string name = u"Chapter 2";
  ASSERT_TRUE(SVG_BeginLinkEx(doc, 2, name.data(), Length(name), u"REF1", 4, 0));
  ASSERT_TRUE(SVG_EndLink(doc));
  ASSERT_TRUE(SVG_SetDocumentTarget(doc, Point(0, 7200), name.data(), Length(name)));
  // The same name is marked a second time. Ids must be unique in an XML document, so both marks
  // appear as elements but only one may carry the id.
  ASSERT_TRUE(SVG_SetDocumentTarget(doc, Point(0, 7200), name.data(), Length(name)));  // painted twice
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  std::string href = svg.Value("//s:a/@x:href");
  ASSERT_EQ(href.front(), '#');
  // Dropping the leading # from the reference leaves the id itself; exactly one of the two targets
  // must have it.
  EXPECT_EQ(svg.Count("//s:g[@class='target'][@id='" + href.substr(1) + "']"), 1u);
  EXPECT_EQ(svg.Count("//s:g[@class='target']"), 2u);
  EXPECT_EQ(svg.Value("//s:g[@class='target']/@data-y"), "7200");
  EXPECT_EQ(svg.Value("//s:a/@data-name"), "REF1");
}

// XML elements cannot overlap, but this link opens in paragraph 1 and closes in paragraph 2. The
// link therefore has to be closed with the first paragraph and opened again in the second.
TEST(SvgStructure, ALinkAcrossAParagraphEndGoesOnInTheNext) {
  Document doc;
  ASSERT_TRUE(SVG_BeginParagraph(doc, 0, 0, 1, 0, 0));
  ASSERT_TRUE(SVG_BeginLinkEx(doc, 1, u"https://a.example/", 18, nullptr, 0, 0));
  ASSERT_TRUE(SVG_DrawText(doc, u"one", 3, Point(0, 0), nullptr, 100));
  ASSERT_TRUE(SVG_EndParagraph(doc, 0, 1));
  ASSERT_TRUE(SVG_BeginParagraph(doc, 0, 0, 2, 0, 0));
  ASSERT_TRUE(SVG_DrawText(doc, u"two", 3, Point(0, 0), nullptr, 100));
  ASSERT_TRUE(SVG_EndLink(doc));
  ASSERT_TRUE(SVG_EndParagraph(doc, 0, 2));
  // Both paragraphs are already closed, so a surplus end is refused, and the document must still
  // parse afterwards.
  EXPECT_FALSE(SVG_EndParagraph(doc, 0, 2)) << "no paragraph is open";

  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  // Each text lies in its paragraph and in a live link.
  for (const char* text : {"one", "two"}) {
    // The text element is picked by its exact content, then tested for a link among its ancestors
    // at any distance.
    std::string path = std::string("//s:text[.='") + text + "']";
    EXPECT_EQ(svg.Count(path + "[ancestor::s:a[@x:href='https://a.example/']]"), 1u) << text;
  }
  EXPECT_EQ(svg.Count("//s:g[@data-paragraph='1']//s:text[.='one']"), 1u);
  EXPECT_EQ(svg.Count("//s:g[@data-paragraph='2']//s:text[.='two']"), 1u);
  // One link element for each paragraph, although the link was begun once.
  EXPECT_EQ(svg.Count("//s:a[@x:href='https://a.example/']"), 2u);
}

TEST(SvgStructure, InvertedPaintingAndInvertedRectangles) {
  Document doc;
  RECT box = Rect(0, 0, 100, 100);
  // A white rectangle blended by difference inverts what lies under it, since each channel becomes
  // 255 minus its old value: 220 turns into 35.
  ASSERT_TRUE(SVG_InvertRectangle(doc, &box));
  ASSERT_TRUE(SVG_BeginInvertPainting(doc));
  ASSERT_TRUE(SVG_SetFont(doc, u"Segoe UI Symbol", 15, 280, 0, 0));
  ASSERT_TRUE(SVG_DrawText(doc, u"\u2693", 1, Point(10, 90), nullptr, 100));
  ASSERT_TRUE(SVG_EndInvertPainting(doc));
  // The only bracket is closed already, so a second end must fail.
  EXPECT_FALSE(SVG_EndInvertPainting(doc));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  EXPECT_EQ(svg.Value("/s:svg/s:rect/@style"), "mix-blend-mode:difference");
  EXPECT_EQ(svg.Value("/s:svg/s:rect/@fill"), "#ffffff");
  std::string filter = svg.Value("/s:svg/s:g[@class='inverted']/@filter");
  // The group has to refer to the filter that the document really defines, so the expected
  // reference is built from that filter's id.
  ASSERT_EQ(filter, "url(#" + svg.Value("//s:filter/@id") + ")");
  EXPECT_EQ(svg.Value("/s:svg/s:g[@class='inverted']/@style"), "mix-blend-mode:difference");
  EXPECT_EQ(svg.Count("/s:svg/s:g[@class='inverted']/s:text"), 1u);
}

}  // namespace
}  // namespace svgtest
