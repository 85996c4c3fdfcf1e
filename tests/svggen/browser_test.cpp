// A page with fills, a line, text, an image, an inverted rectangle and a clip, rendered by
// a real browser: headless Chromium draws the SVG onto a canvas and reports the colours
// at probe points, and takes a screenshot. Skipped where Chromium is not installed.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "support/headless_browser.h"
#include "svg_test_support.h"
#include "test_png.h"

namespace svgtest {
namespace {

namespace fs = std::filesystem;

// The page, 4000 x 3000 twips, shown at 400 x 300 pixels: ten twips a pixel.
std::u16string DrawPage() {
  Document doc(Rect(0, 0, 4000, 3000));
  RECT page = Rect(0, 0, 4000, 3000);
  RECT blue = Rect(200, 200, 1400, 1000), image = Rect(1600, 200, 2800, 1000);
  RECT yellow = Rect(3000, 200, 3800, 1000), clip = Rect(3000, 1200, 3400, 1600);
  // Larger than the clip on purpose: pixel (320, 140) lies inside both, while (360, 180) lies in
  // this rectangle but outside the clip and must stay white.
  RECT clipped = Rect(3000, 1200, 3800, 2000);
  std::vector<BYTE> green = SolidPng(4, 4, 0, 255, 0);
  // The white ground comes first because untouched canvas pixels read as 0,0,0, which would pass
  // for black and count as dark.
  EXPECT_TRUE(SVG_SetFill(doc, 255, 255, 255, 255));
  EXPECT_TRUE(SVG_DrawRectangle(doc, &page));
  EXPECT_TRUE(SVG_SetFill(doc, 255, 0, 0, 255));
  EXPECT_TRUE(SVG_DrawRectangle(doc, &blue));
  EXPECT_TRUE(SVG_DrawImageEx(doc, SVG_IMAGE_FILE, &image, green.data(), static_cast<UINT>(green.size()), 100,
                              nullptr));
  // The line is 200 twips wide around y = 1300, so it covers pixel rows 120 to 140 and the probe
  // at row 130 hits its middle.
  EXPECT_TRUE(SVG_SetStroke(doc, 255, 255, 0, 0, 200));
  EXPECT_TRUE(SVG_DrawLine(doc, Point(200, 1300), Point(2800, 1300)));
  // Without this the rectangles that follow would get the red outline too.
  EXPECT_TRUE(SVG_ClearStroke(doc));
  EXPECT_TRUE(SVG_SetFill(doc, 255, 255, 255, 0));
  EXPECT_TRUE(SVG_DrawRectangle(doc, &yellow));
  EXPECT_TRUE(SVG_InvertRectangle(doc, &yellow));
  EXPECT_TRUE(SVG_BeginClippingRegion(doc, &clip));
  EXPECT_TRUE(SVG_SetFill(doc, 255, 0, 0, 0));
  EXPECT_TRUE(SVG_DrawRectangle(doc, &clipped));
  EXPECT_TRUE(SVG_EndClippingRegion(doc));
  EXPECT_TRUE(SVG_SetFont(doc, u"Arial", 5, 600, FALSE, TRUE));
  // One advance per character, 1470 twips in sum: the text runs from pixel 30 to 177, within the
  // 170 pixel wide area from x = 30 where dark pixels are counted.
  const INT advances[] = {430, 330, 170, 170, 370};
  EXPECT_TRUE(SVG_DrawTextEx(doc, u"Hello", 5, Point(300, 2400), advances, 100, nullptr));
  return CloseText(doc);
}

const char kProbePage[] = R"(<html><body><img id="page" src="page.svg" width="400" height="300">
<canvas id="c" width="400" height="300"></canvas><script>
window.onload = function() {
  var c = document.getElementById('c').getContext('2d');
  c.drawImage(document.getElementById('page'), 0, 0, 400, 300);
  function at(x, y) { var p = c.getImageData(x, y, 1, 1).data; return p[0] + ',' + p[1] + ',' + p[2]; }
  var dark = 0, d = c.getImageData(30, 170, 170, 80).data;
  for (var i = 0; i < d.length; i += 4) if (d[i] + d[i + 1] + d[i + 2] < 200) ++dark;
  var out = document.createElement('pre');
  out.id = 'probes';
  out.textContent = 'blue=' + at(80, 60) + ';image=' + at(220, 60) + ';line=' + at(150, 130) +
      ';inverted=' + at(340, 60) + ';clipin=' + at(320, 140) + ';clipout=' + at(360, 180) +
      ';paper=' + at(250, 280) + ';dark=' + dark + ';';
  document.body.appendChild(out);
};
</script></body></html>)";

class SvgBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    browser_ = qdtest::FindBrowser();
    if (browser_.empty()) GTEST_SKIP() << "Chromium is not installed";
    // The process id keeps test processes running at the same time out of each other's directory.
    // The path is set only once a browser was found.
    dir_ = fs::temp_directory_path() / ("svggen_browser_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // TearDown also runs after a skip in SetUp; dir_ is still empty then and there is nothing to
    // remove.
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Runs the browser on a file; its standard output goes to out.
  int Run(const std::string& arguments, const fs::path& out) { return qdtest::RunBrowser(browser_, dir_, arguments, out); }

  std::string browser_;
  fs::path dir_;
};

// The three channels of a named probe, or an empty vector when the probe is missing.
std::vector<int> Channels(const std::string& probes, const std::string& name) {
  std::smatch m;
  std::regex pattern(name + "=(\\d+),(\\d+),(\\d+);");
  if (!std::regex_search(probes, m, pattern)) return {};
  return {std::stoi(m[1]), std::stoi(m[2]), std::stoi(m[3])};
}

// Allows each channel to be off by 8, which leaves room for small rendering differences. The size
// check guards the indexing below; when it fails it leaves only this helper, so the test goes on
// to the next probe.
void ExpectColour(const std::string& probes, const std::string& name, std::vector<int> expected) {
  std::vector<int> got = Channels(probes, name);
  ASSERT_EQ(got.size(), 3u) << name << " missing in " << probes;
  for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(got[i], expected[i], 8) << name << " channel " << i;
}

TEST_F(SvgBrowser, PageWithTextLinesFillsAndImageRendersAsDrawn) {
  std::u16string text = DrawPage();
  ASSERT_TRUE(Parsed(text).Ok());
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // the browser reads it.
  std::ofstream(dir_ / "page.svg", std::ios::binary) << ToUtf8(text);
  std::ofstream(dir_ / "probe.html", std::ios::binary) << kProbePage;

  std::string dom;
  ASSERT_TRUE(qdtest::DumpDom(browser_, dir_, dir_ / "probe.html", &dom));
  std::smatch m;
  // The tag exists only in the finished DOM, as the script builds it through createElement; a
  // match shows that the script ran to its end.
  ASSERT_TRUE(std::regex_search(dom, m, std::regex("<pre id=\"probes\">([^<]*)</pre>"))) << dom;
  std::string probes = m[1];
  ExpectColour(probes, "blue", {0, 0, 255});
  ExpectColour(probes, "image", {0, 255, 0});
  ExpectColour(probes, "line", {255, 0, 0});
  ExpectColour(probes, "inverted", {0, 0, 255});  // yellow inverted
  ExpectColour(probes, "clipin", {0, 0, 0});
  ExpectColour(probes, "clipout", {255, 255, 255});
  ExpectColour(probes, "paper", {255, 255, 255});
  std::smatch dark;
  ASSERT_TRUE(std::regex_search(probes, dark, std::regex("dark=(\\d+);")));
  EXPECT_GT(std::stoi(dark[1]), 300) << "the text was drawn";

  // The browser also opens the file itself and shoots it at its size in pixels.
  fs::path shot = dir_ / "shot.png";
  ASSERT_EQ(Run("--window-size=400,300 --screenshot='" + shot.string() + "' 'file://" +
                    (dir_ / "page.svg").string() + "'",
                dir_ / "shot.log"),
            0);
  std::ifstream png(shot, std::ios::binary);
  // 24 bytes reach just past the image size: 8 of signature, 8 of chunk length and type, then
  // width and height with 4 each.
  std::vector<BYTE> head(24);
  png.read(reinterpret_cast<char*>(head.data()), 24);
  ASSERT_EQ(png.gcount(), 24);
  EXPECT_EQ(std::vector<BYTE>(head.begin(), head.begin() + 8),
            (std::vector<BYTE>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  // PNG numbers have the high byte first: 0, 0, 1, 144 gives 256 + 144 = 400.
  auto big32 = [&](int at) { return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3]; };
  EXPECT_EQ(big32(16), 400);
  EXPECT_EQ(big32(20), 300);
}

}  // namespace
}  // namespace svgtest
