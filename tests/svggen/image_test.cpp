// Images: picture files embedded as data: URIs of the type their signature tells, SVG
// text nested as an SVG picture, the clip rectangle of a picture file.
#include <cstring>

#include "svg_test_support.h"
#include "test_png.h"

namespace svgtest {
namespace {

std::vector<BYTE> FromBase64(const std::string& text) {
  std::vector<BYTE> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = c >= 'A' && c <= 'Z' ? c - 'A' : c >= 'a' && c <= 'z' ? c - 'a' + 26
          : c >= '0' && c <= '9' ? c - '0' + 52 : c == '+' ? 62 : c == '/' ? 63 : -1;
    if (v < 0) continue;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    if (++count == 4) {
      bytes.push_back(static_cast<BYTE>(bits >> 16));
      bytes.push_back(static_cast<BYTE>(bits >> 8));
      bytes.push_back(static_cast<BYTE>(bits));
      bits = 0;
      count = 0;
    }
  }
  if (count == 3) {
    bytes.push_back(static_cast<BYTE>(bits >> 10));
    bytes.push_back(static_cast<BYTE>(bits >> 2));
  } else if (count == 2) {
    bytes.push_back(static_cast<BYTE>(bits >> 4));
  }
  return bytes;
}

std::string ImageHref(const Parsed& svg) { return svg.Value("//s:image/@x:href"); }

TEST(SvgImage, PictureFilesAreEmbeddedByTheirSignature) {
  std::vector<BYTE> png = SolidPng(3, 2, 0x20, 0x40, 0x80);
  std::vector<BYTE> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
  std::vector<BYTE> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0};
  const struct { std::vector<BYTE> data; const char* type; } cases[] = {
      {png, "image/png"}, {jpeg, "image/jpeg"}, {gif, "image/gif"}};
  for (auto& c : cases) {
    Document doc;
    RECT box = Rect(100, 200, 1540, 920);
    ASSERT_TRUE(SVG_DrawImageEx(doc, SVG_IMAGE_FILE, &box, c.data.data(), static_cast<UINT>(c.data.size()), 80,
                                nullptr));
    Parsed svg(CloseText(doc));
    ASSERT_TRUE(svg.Ok());
    std::string prefix = std::string("data:") + c.type + ";base64,";
    std::string href = ImageHref(svg);
    ASSERT_EQ(href.rfind(prefix, 0), 0u) << href.substr(0, 40);
    EXPECT_EQ(FromBase64(href.substr(prefix.size())), c.data);
    EXPECT_EQ(svg.Value("//s:image/@x"), "100");
    EXPECT_EQ(svg.Value("//s:image/@width"), "1440");
    EXPECT_EQ(svg.Value("//s:image/@height"), "720");
    EXPECT_EQ(svg.Value("//s:image/@preserveAspectRatio"), "none");
  }
}

TEST(SvgImage, SvgTextIsNestedAsAnSvgPicture) {
  // The inner document's own text, as SVG_Close hands it out (UTF-16, zero-filled block).
  Document inner(Rect(0, 0, 100, 100));
  RECT r = Rect(0, 0, 50, 50);
  ASSERT_TRUE(SVG_DrawRectangle(inner, &r));
  std::u16string inner_text = CloseText(inner);
  std::vector<BYTE> bytes((inner_text.size() + 1) * 2, 0);
  std::memcpy(bytes.data(), inner_text.data(), inner_text.size() * 2);

  Document outer;
  RECT box = Rect(0, 0, 1000, 1000);
  ASSERT_TRUE(SVG_DrawImageEx(outer, SVG_IMAGE_SVG, &box, bytes.data(), static_cast<UINT>(bytes.size()), 100,
                              nullptr));
  const char utf8[] = "\xEF\xBB\xBF  <svg xmlns='http://www.w3.org/2000/svg'/>";
  ASSERT_TRUE(SVG_DrawImageEx(outer, SVG_IMAGE_SVG, &box, reinterpret_cast<const BYTE*>(utf8), sizeof utf8 - 1,
                              100, nullptr));
  const char not_xml[] = "hello";
  EXPECT_FALSE(SVG_DrawImageEx(outer, SVG_IMAGE_SVG, &box, reinterpret_cast<const BYTE*>(not_xml), 5, 100, nullptr));

  Parsed svg(CloseText(outer));
  ASSERT_TRUE(svg.Ok());
  auto images = svg.Nodes("//s:image");
  ASSERT_EQ(images.size(), 2u);
  const std::string prefix = "data:image/svg+xml;base64,";
  std::string href = svg.Value("(//s:image)[1]/@x:href");
  ASSERT_EQ(href.rfind(prefix, 0), 0u);
  std::vector<BYTE> nested = FromBase64(href.substr(prefix.size()));
  std::string nested_text(nested.begin(), nested.end());
  EXPECT_EQ(nested_text, ToUtf8(inner_text));
  Parsed again(inner_text);
  EXPECT_TRUE(again.Ok());
  std::vector<BYTE> second = FromBase64(svg.Value("(//s:image)[2]/@x:href").substr(prefix.size()));
  EXPECT_EQ(std::string(second.begin(), second.end()), "<svg xmlns='http://www.w3.org/2000/svg'/>");
}

TEST(SvgImage, ClipRectangleLimitsAPictureFileWithinTheDocumentClip) {
  Document doc;
  std::vector<BYTE> png = SolidPng(1, 1, 0, 0, 0);
  RECT page = Rect(0, 0, 5000, 5000), box = Rect(0, 0, 2000, 2000), clip = Rect(500, 500, 1500, 1500);
  ASSERT_TRUE(SVG_BeginClippingRegion(doc, &page));
  ASSERT_TRUE(SVG_DrawImageEx(doc, SVG_IMAGE_FILE, &box, png.data(), static_cast<UINT>(png.size()), 100, &clip));
  Parsed svg(CloseText(doc));
  ASSERT_TRUE(svg.Ok());
  std::string own = svg.Value("//s:image/@clip-path");
  std::string outer = svg.Value("//s:g[s:image]/@clip-path");
  ASSERT_FALSE(own.empty());
  ASSERT_FALSE(outer.empty());
  EXPECT_NE(own, outer);
  std::string own_id = own.substr(5, own.size() - 6);
  EXPECT_EQ(svg.Value("//s:clipPath[@id='" + own_id + "']/s:rect/@x"), "500");
  EXPECT_EQ(svg.Value("//s:clipPath[@id='" + own_id + "']/s:rect/@width"), "1000");
}

}  // namespace
}  // namespace svgtest
