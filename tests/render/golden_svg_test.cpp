// The documents of the stored pictures exported as SVG of the view: the text is well-formed
// XML, and a real browser lays out every word of the document from it and paints ink.
// Skipped where Chromium is not installed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "core/module_startup.h"
#include "core/module_state.h"
#include "qd34.h"
#include "qdwin/test.h"
#include "qdwin/windows.h"
#include "render/export_records.h"
#include "render_test_support.h"
#include "support/headless_browser.h"
#include "support/svg_xml_check.h"
#include "support/utf8_text.h"

namespace {

namespace fs = std::filesystem;

// The SVG opened as a document (its text laid out by the browser) and as an image drawn on a
// canvas (its ink counted); the findings are written into the dumped DOM.
const char kProbePage[] = R"(<html><body>
<object id="doc" type="image/svg+xml" data="view.svg" width="320" height="160"></object>
<img id="pic" src="view.svg" width="320" height="160"><canvas id="c" width="320" height="160"></canvas>
<script>
window.onload = function() {
  var svg = document.getElementById('doc').contentDocument;
  var texts = svg.getElementsByTagNameNS('http://www.w3.org/2000/svg', 'text');
  var words = '', width = 0;
  for (var i = 0; i < texts.length; ++i) { words += texts[i].textContent + ' '; width += texts[i].getComputedTextLength(); }
  var c = document.getElementById('c').getContext('2d');
  c.fillStyle = 'white'; c.fillRect(0, 0, 320, 160);
  c.drawImage(document.getElementById('pic'), 0, 0, 320, 160);
  var ink = 0, d = c.getImageData(0, 0, 320, 160).data;
  for (var j = 0; j < d.length; j += 4) if (d[j] + d[j + 1] + d[j + 2] < 384) ++ink;
  var out = document.createElement('pre');
  out.id = 'found';
  out.textContent = 'ink=' + ink + ';width=' + Math.round(width) + ';words=' + words;
  document.body.appendChild(out);
};
</script></body></html>)";

// Formats applied through the host's messages: a selection range, then the message.
struct Format {
  int from, to;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

struct GoldenDocument {
  const char* name;
  const char16_t* text;
  std::vector<Format> formats;
};

constexpr WPARAM kBold = 0x404, kItalic = 0x808, kUnderline = 0x1010, kDouble = 0x4040, kStrike = 0x2020;

// The documents of the stored pictures, built the same way.
std::vector<GoldenDocument> GoldenDocuments() {
  return {
      {"paragraphs",
       u"The quick brown fox jumps over the lazy dog.\r\nPack my box with five dozen liquor jugs, "
       u"and then some more words so that the paragraph runs over several lines of the view.\r\nEnd.",
       {}},
      {"short_lines", u"One\r\nTwo\r\n\r\nFour", {}},
      {"mixed",
       u"Bold, italic, underlined, double and struck words.\r\nA boxed paragraph.\r\nFirst item\r\nSecond item",
       {{0, 4, QDM_SETFONTATTRIBUTES, kBold, 0},
        {6, 12, QDM_SETFONTATTRIBUTES, kItalic, 0},
        {14, 24, QDM_SETFONTATTRIBUTES, kUnderline, 0},
        {26, 32, QDM_SETFONTATTRIBUTES, kDouble, 0},
        {37, 43, QDM_SETFONTATTRIBUTES, kStrike, 0},
        {52, 53, QDM_SETPARAFRAME, 0x8F, 15},
        {71, 90, QDM_SETLISTFORMAT, 4, 0}}},
  };
}

// The words of a text: runs of letters and digits.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text + " ") {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      word += c;
    } else if (!word.empty()) {
      words.push_back(word);
      word.clear();
    }
  }
  return words;
}

class GoldenSvg : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
    parent_ = rendertest::CreateParentWindow(u"GoldenSvgParent", DefWindowProcW, 0, 0, 700, 600);
    ASSERT_NE(parent_, nullptr);
    dir_ = fs::temp_directory_path() / ("golden_svg_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    if (parent_) DestroyWindow(parent_);
    UnregisterClassW(u"GoldenSvgParent", nullptr);
    qd::ShutdownModule();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The view of a document at 320 x 160 pixels as SVG text, or empty.
  std::u16string ViewSvg(const GoldenDocument& d) {
    HWND editor = CreateWindowExW(0, u"QD34", u"", WS_CHILD | WS_VISIBLE, 0, 0, 320, 160, parent_, nullptr, nullptr,
                                  nullptr);
    EXPECT_NE(editor, nullptr);
    SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(d.text));
    QdTestPump();
    for (const Format& f : d.formats) {
      const INT range[2] = {f.to, f.from};  // caret, anchor
      SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
      SendMessageW(editor, f.message, f.wparam, f.lparam);
    }
    const INT start[2] = {0, 0};
    SendMessageW(editor, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(start));
    qd::ViewSvgOptions options{sizeof(qd::ViewSvgOptions), qd::kExportBody, 0};
    auto block = reinterpret_cast<HGLOBAL>(
        SendMessageW(editor, QDM_GETVIEWSVG, reinterpret_cast<WPARAM>(&options), 0));
    std::u16string svg;
    if (block) {
      const auto* text = static_cast<const WCHAR*>(block);
      const SIZE_T units = GlobalSize(block) / 2;
      for (SIZE_T i = 0; i < units && text[i]; ++i) svg += text[i];
      GlobalFree(block);
    }
    DestroyWindow(editor);
    return svg;
  }

  HWND parent_ = nullptr;
  fs::path dir_;
};

TEST_F(GoldenSvg, ViewSvgOfEachDocumentIsWellFormedWithAnSvgRoot) {
  for (const GoldenDocument& d : GoldenDocuments()) {
    const std::u16string svg = ViewSvg(d);
    ASSERT_FALSE(svg.empty()) << d.name;
    EXPECT_TRUE(qdtest::ParsesAsSvg(ToUtf8(svg))) << d.name;
  }
}

TEST_F(GoldenSvg, BrowserLaysOutEveryWordAndPaintsInk) {
  const std::string browser = qdtest::FindBrowser();
  if (browser.empty()) GTEST_SKIP() << "Chromium is not installed";
  for (const GoldenDocument& d : GoldenDocuments()) {
    const std::u16string svg = ViewSvg(d);
    ASSERT_FALSE(svg.empty()) << d.name;
    std::ofstream(dir_ / "view.svg", std::ios::binary) << ToUtf8(svg);
    std::ofstream(dir_ / "probe.html", std::ios::binary) << kProbePage;
    std::string dom;
    ASSERT_TRUE(qdtest::DumpDom(browser, dir_, dir_ / "probe.html", &dom)) << d.name;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(dom, m, std::regex("<pre id=\"found\">ink=(\\d+);width=(\\d+);words=([^<]*)</pre>")))
        << d.name << ": " << dom;
    EXPECT_GT(std::stoi(m[1]), 100) << d.name << ": the text was painted";
    EXPECT_GT(std::stoi(m[2]), 20) << d.name << ": the text was laid out";
    const std::string found = m[3];
    std::u16string source(d.text);
    const std::vector<std::string> words = Words(ToUtf8(source));
    ASSERT_FALSE(words.empty());
    // In document order: the view is short enough that every line shows.
    size_t at = 0;
    for (const std::string& word : words) {
      const size_t next = found.find(word, at);
      EXPECT_NE(next, std::string::npos) << d.name << ": \"" << word << "\" not found after " << at << " in " << found;
      if (next != std::string::npos) at = next + word.size();
    }
  }
}

}  // namespace
