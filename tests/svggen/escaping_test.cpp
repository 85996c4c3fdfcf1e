// Hostile text: markup, quotes, controls, unpaired surrogates and non-characters in every
// string the module writes must leave the text well-formed and read back as written (with
// what XML cannot hold replaced).
#include "svg_test_support.h"

namespace svgtest {
namespace {

const std::u16string kHostile = std::u16string(u"<script>alert(\"x\")</script>&amp;]]>'\u00e9") +
                                char16_t(0) + char16_t(1) + char16_t(0x1F) + char16_t(0xD800) + u"z" +
                                char16_t(0xDC00) + char16_t(0xFFFF) + u"\r\n\t" + u"\U0001F600";
// What XML can hold of it: controls become spaces, broken surrogates and U+FFFF U+FFFD.
const std::string kReadBack = std::string("<script>alert(\"x\")</script>&amp;]]>'\xC3\xA9") + "   " +
                              "\xEF\xBF\xBDz\xEF\xBF\xBD\xEF\xBF\xBD" + "\r\n\t" + "\xF0\x9F\x98\x80";

INT Length(const std::u16string& text) { return static_cast<INT>(text.size()); }

TEST(SvgEscaping, HostileTextReadsBackInTextAndEveryAttribute) {
  Document doc;
  RECT box = Rect(0, 0, 100, 100);
  ASSERT_TRUE(SVG_SetFont(doc, kHostile.data(), Length(kHostile), 200, 1, 1));
  ASSERT_TRUE(SVG_BeginParagraph(doc, 0, 1, 1, 0, 0));
  ASSERT_TRUE(SVG_BeginLinkEx(doc, 1, kHostile.data(), Length(kHostile), kHostile.data(), Length(kHostile), 0));
  ASSERT_TRUE(SVG_BeginFootnoteReference(doc, kHostile.data(), Length(kHostile)));
  ASSERT_TRUE(SVG_BeginSignatureField(doc, &box, kHostile.data(), Length(kHostile), kHostile.data(),
                                      Length(kHostile)));
  ASSERT_TRUE(SVG_BeginFormFieldEx(doc, 16, 1, 2, &box, kHostile.data(), Length(kHostile), nullptr, 0,
                                   kHostile.data(), Length(kHostile), 0));
  ASSERT_TRUE(SVG_SetDocumentTarget(doc, Point(5, 6), kHostile.data(), Length(kHostile)));
  ASSERT_TRUE(SVG_DrawText(doc, kHostile.data(), Length(kHostile), Point(10, 20), nullptr, 100));

  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok()) << "hostile input made malformed output";
  EXPECT_EQ(svg.Value("//s:text"), kReadBack);
  EXPECT_EQ(svg.Value("//s:a/@data-target"), kReadBack);
  EXPECT_EQ(svg.Value("//s:a/@data-name"), kReadBack);
  EXPECT_EQ(svg.Value("//s:g[@class='footnote-reference']/@data-text"), kReadBack);
  EXPECT_EQ(svg.Value("//s:g[@class='signature-field']/@data-info"), kReadBack);
  EXPECT_EQ(svg.Value("//s:g[@class='form-field']/@data-host-data"), kReadBack);
  EXPECT_EQ(svg.Value("//s:g[@class='target']/@data-name"), kReadBack);
  // The face name is a CSS string: what could end it is left out; it stays one family.
  std::string family = svg.Value("//s:text/@font-family");
  EXPECT_EQ(family.front(), '\'');
  EXPECT_EQ(family.back(), '\'');
  EXPECT_EQ(family.substr(1, family.size() - 2).find_first_of("'\"\\;"), std::string::npos);
}

TEST(SvgEscaping, LinksThatWouldRunScriptKeepTheirAddressOnlyAsData) {
  struct Case {
    std::u16string address;
    bool live;
  };
  const Case cases[] = {
      {u"https://example.com/a?b=1&c=2", true},
      {u"mailto:someone@example.com", true},
      {u"relative/page.html", true},
      {u"javascript:alert(1)", false},
      {u" JavaScript:alert(1)", false},
      {u"java\tscript:alert(1)", false},
      {u"vbscript:msgbox", false},
      {u"data:text/html,<script>alert(1)</script>", false},
  };
  for (const Case& c : cases) {
    Document doc;
    ASSERT_TRUE(SVG_BeginLinkEx(doc, 1, c.address.data(), Length(c.address), nullptr, 0, 0));
    ASSERT_TRUE(SVG_EndLink(doc));
    Parsed svg(CloseText(doc));
    ASSERT_TRUE(svg.Ok());
    EXPECT_EQ(svg.Count("//s:a[@x:href]"), c.live ? 1u : 0u) << ToUtf8(c.address);
    EXPECT_EQ(svg.Count("//s:a[@data-target]"), 1u);
    if (c.live) {
      EXPECT_EQ(svg.Value("//s:a/@x:href"), ToUtf8(c.address));
    }
  }
}

}  // namespace
}  // namespace svgtest
