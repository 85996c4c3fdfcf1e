// Page view through real windows: header and footer content in the page view and in page
// exports, the boundary labels of an active header in every language road, the view
// exporters' page walk with its desk, and language brackets in SVG structure.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/test_user.h"
#include "render/export_records.h"
#include "support/headless_browser.h"
#include "support/svg_block.h"
#include "support/svg_xml_check.h"
#include "support/utf8_text.h"
#include "tests/support/editor_fixture.h"
#include "render_test_support.h"

namespace {

using qdtest::CountOccurrences;



// Paragraphs "wNNN" one a line.
std::u16string Numbered(int count) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    char word[16];
    // Three padded digits keep a word from being the start of another up to w999, so a count of
    // "w001" is exact and is not raised by "w010".
    std::snprintf(word, sizeof word, "w%03d", i);
    for (const char* c = word; *c; ++c) text += static_cast<char16_t>(*c);
    // The break goes between paragraphs only. With one after the last word the text would end in
    // an empty paragraph, and the counts of five paragraphs a page would shift.
    if (i < count) text += u"\r\n";
  }
  return text;
}

// Tests build a window with PageView, change it through window messages, and read the result back
// as SVG text with PageSvg or ViewSvg. A header or footer must be added with QDM_ADDHEADERFOOTER
// before HeaderWindow or Activate is used for it.
class PageViewExportTest : public qdtest::EditorTest {
 protected:
  // A page-view window with small pages (about five lines each) holding the text.
  HWND PageView(const std::u16string& text, RECT rect = {10, 10, 410, 310}) {
    // EXPECT rather than ASSERT, since a fatal gtest check can only stand in a function that
    // returns void and this one returns the window.
    HWND w = Create(nullptr, rect);
    EXPECT_NE(w, nullptr);
    EXPECT_EQ(SendMessageW(w, QDM_SETVIEWMODE, 0x0103, 0), 1);
    SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    RECT margins{1134, 720, 1134, 720};
    EXPECT_NE(SendMessageW(w, QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)), 0);
    // The height is both 720 twip margins plus 1400 twips of body, 2840 in all. That body holds
    // five lines, and the page numbers expected further down depend on it: 100 paragraphs make 20
    // pages.
    const INT page_size[2] = {11906, 2 * 720 + 1400};
    EXPECT_NE(SendMessageW(w, QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(page_size)), 0);
    QdTestPump();
    return w;
  }
  std::string PageSvg(HWND w, int page, uint16_t flags) {
    qd::PageSvgRequest request{sizeof(qd::PageSvgRequest), flags, 0, 0};
    // The message result is a global memory handle, which TakeSvgBlock turns into a string. Pages
    // count from 1, and the callers here read an empty string as "no such page".
    return qdtest::TakeSvgBlock(reinterpret_cast<HGLOBAL>(SendMessageW(w, QDM_GETPAGESVG, static_cast<WPARAM>(page),
                                                          reinterpret_cast<LPARAM>(&request))));
  }
  std::string ViewSvg(HWND w, uint32_t flags) {
    qd::ViewSvgOptions options{sizeof(qd::ViewSvgOptions), flags, 0};
    return qdtest::TakeSvgBlock(
        reinterpret_cast<HGLOBAL>(SendMessageW(w, QDM_GETVIEWSVG, reinterpret_cast<WPARAM>(&options), 0)));
  }
  HWND HeaderWindow(HWND w, uint16_t section, uint16_t kind_bit) {
    // The section goes in the high word and the kind bit in the low word: section 1 with the
    // footer bit 0x4 is sent as 0x10004.
    return reinterpret_cast<HWND>(SendMessageW(w, QDM_GETHEADERFOOTERWINDOW, (WPARAM{section} << 16) | kind_bit, 0));
  }
  // The first section's header being edited, activated as a host does.
  void Activate(HWND w) { ASSERT_EQ(SendMessageW(w, QDM_ACTIVATEHEADERFOOTER, 1, 0x1), 2); }
  int PageCount(HWND w) {
    int pages = 0;
    while (pages < 100 && !PageSvg(w, pages + 1, 0).empty()) ++pages;
    // Pages are probed from 1 until one comes back empty. With three pages, 1 to 3 give text, page
    // 4 is empty and the result is 3. The limit of 100 ends the loop even if no page number is
    // ever refused.
    return pages;
  }
};

TEST_F(PageViewExportTest, HeaderAndFooterContentGoIntoPageExportsWithFlagTwo) {
  HWND w = PageView(Numbered(12));
  // The bits add a header (0x1) and a footer (0x4) in one call. The expected 2 does not count the
  // added parts: adding 0x1 alone returns 2 as well.
  ASSERT_EQ(SendMessageW(w, QDM_ADDHEADERFOOTER, 0, 0x1 | 0x4), 2);
  HWND header = HeaderWindow(w, 1, 0x1), footer = HeaderWindow(w, 1, 0x4);
  ASSERT_NE(header, nullptr);
  ASSERT_NE(footer, nullptr);
  SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Runninghead"));
  SendMessageW(footer, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Footline"));
  QdTestPump();
  const int pages = PageCount(w);
  // Puts the start of page 1's SVG into the log before the ASSERT below ends the test, as the page
  // count alone would not show how the text was laid out.
  if (pages < 2) ADD_FAILURE() << PageSvg(w, 1, qd::kExportBody).substr(0, 3000);
  ASSERT_GE(pages, 2);
  for (int page = 1; page <= pages; ++page) {
    const std::string with = PageSvg(w, page, qd::kExportBody | qd::kExportHeadersFooters);
    // The text was set once, in the window of section 1, yet it has to appear exactly once on
    // every page of that section.
    EXPECT_EQ(CountOccurrences(with, "Runninghead"), 1) << page;
    EXPECT_EQ(CountOccurrences(with, "Footline"), 1) << page;
    const std::string without = PageSvg(w, page, qd::kExportBody);
    EXPECT_EQ(CountOccurrences(without, "Runninghead"), 0) << page;
    // "w0" begins every word from w001 to w012, so this proves that the page has body text without
    // fixing which paragraphs landed on it.
    EXPECT_NE(without.find("w0"), std::string::npos) << page;
  }
  // Paragraph brackets name whose text they hold: the header's and footer's -1, the body's 0.
  const std::string structured = PageSvg(w, 1, qd::kExportBody | qd::kExportHeadersFooters | qd::kExportStructure);
  // One paragraph bracket for the header and one for the footer make the two.
  EXPECT_EQ(CountOccurrences(structured, "data-owner=\"-1\""), 2) << structured.substr(0, 3000);
  EXPECT_GE(CountOccurrences(structured, "data-owner=\"0\""), 1);
  // The sum shows that no paragraph bracket lacks an owner or names a third one.
  EXPECT_EQ(CountOccurrences(structured, "class=\"paragraph\""),
            CountOccurrences(structured, "data-owner=\"-1\"") + CountOccurrences(structured, "data-owner=\"0\""));
  // A window 300 pixels high shows 4500 twips at 15 twips a pixel. A page takes 2840, so the
  // second one begins inside the view and a third could start at 5680 at the earliest.
  EXPECT_EQ(CountOccurrences(ViewSvg(w, qd::kExportBody | qd::kExportHeadersFooters), "Runninghead"), 2)
      << "the view (4500 twips high) shows the first page and the top of the second";
  EXPECT_EQ(TakeError(), 0u);
}

// The window's whole client area as WM_PRINTCLIENT paints it.
rendertest::ClientPicture PaintClient(HWND w) {
  RECT client{};
  GetClientRect(w, &client);
  return rendertest::PaintClient(w, client.right, client.bottom);
}

// Pixels other than white in the window's client area between two heights, painted as the
// user sees it (a header that is not being edited shows in grey).
int InkPixels(HWND w, int top, int bottom) {
  const rendertest::ClientPicture picture = PaintClient(w);
  const RECT band{0, top, picture.width, bottom};
  // Everything in the band that is not pure white counts, grey text and frame lines included. In a
  // picture 400 pixels wide the rows 40 to 82 hold 42 * 400 = 16800 pixels, and the white ones are
  // taken off.
  return picture.width * (bottom - top) - picture.Count(band, 0xFFFFFF);
}

TEST_F(PageViewExportTest, PageViewWindowPaintsHeaderContentInTheHeaderArea) {
  HWND w = PageView(Numbered(3));
  ASSERT_EQ(SendMessageW(w, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
  HWND header = HeaderWindow(w, 1, 0x1);
  ASSERT_NE(header, nullptr);
  // The header area, inside the page's top frame line (y 36) and above the body (y 84).
  const int empty = InkPixels(w, 40, 82);
  SendMessageW(header, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"HEADER TEXT HERE"));
  QdTestPump();
  // The same band is measured before and after the text is set, so the page's side frames inside
  // it count in both numbers and cancel out.
  const int with_text = InkPixels(w, 40, 82);
  EXPECT_GT(with_text, empty + 40) << "the header's words show in its area";
}

// Pixels of one colour in the window's client area as WM_PRINTCLIENT paints it.
int PixelsOfColour(HWND w, COLORREF colour) {
  const rendertest::ClientPicture picture = PaintClient(w);
  return picture.Count(RECT{0, 0, picture.width, picture.height}, colour);
}

TEST_F(PageViewExportTest, ScreenShowsTheBoundaryAndLabelOnlyWhileAHeaderIsEditedWithTheOption) {
  // COLORREF keeps red in the lowest byte: 0xE8BD9B is red 9B, green BD, blue E8, a light blue,
  // and the label fill is a paler one.
  constexpr COLORREF kBoundary = 0xE8BD9B, kLabelFill = 0xF5E5C3;
  struct Case {
    uint16_t options;
    bool active, marked;
  };
  // The option alone and the active header alone must both leave the page unmarked; only the two
  // together draw the boundary and its label.
  for (const Case& c : {Case{0x0800, false, false}, Case{0, true, false}, Case{0x0800, true, true}}) {
    HWND w = PageView(Numbered(12));
    ASSERT_EQ(SendMessageW(w, QDM_ADDHEADERFOOTER, 0, 0x1), 2);
    ASSERT_EQ(SendMessageW(w, QDM_SETHEADERFOOTERSTYLE, c.options, 0), 1);
    // A failed ASSERT inside Activate leaves only that helper, not this test, so the colour checks
    // below still run.
    if (c.active) Activate(w);
    QdTestPump();
    EXPECT_EQ(PixelsOfColour(w, kBoundary) > 0, c.marked) << c.options << " active " << c.active;
    // The label box is filled behind "Header".
    EXPECT_EQ(PixelsOfColour(w, kLabelFill) > 40, c.marked) << c.options << " active " << c.active;
    DestroyWindow(w);
  }
}

// One window setup and the label texts it should give: each string in present occurs exactly once
// in the page's SVG, and none of those in absent occurs.
struct LabelCase {
  const char* name;
  bool two_sections;
  uint32_t kinds;
  // Zero leaves the window's language as it is. German is 49 here, unlike the 0x0407 that
  // QDM_SETTEXTLANGUAGE takes.
  uint16_t language;
  int page;
  std::vector<std::string> present, absent;
};

TEST_F(PageViewExportTest, BoundaryLabelsOfTheActiveHeader) {
  // Twenty paragraphs make about four pages, enough for the pages 1 to 3 asked for. ">Header<"
  // includes the tag ends, so a longer label such as "Header - Section 2" would not match it.
  const LabelCase cases[] = {
      {"one section", false, 0x1, 0, 1, {">Header<"}, {"Section", "Same as Previous"}},
      {"continued in section 2", true, 0x1, 0, 2, {"Header - Section 2", "Same as Previous"}, {"Section 1"}},
      {"odd page", false, 0x1 | 0x80, 0, 3, {"Odd Header"}, {"Even Header"}},
      {"even page", false, 0x1 | 0x80, 0, 2, {"Even Header"}, {"Odd Header"}},
      {"odd page in German", false, 0x1 | 0x80, 49, 3, {"Ungerade Kopfzeile"}, {"Odd Header"}},
  };
  for (const LabelCase& c : cases) {
    HWND w = PageView(Numbered(20));
    if (c.language) SendMessageW(w, QDM_SETRESOURCELANGUAGE, c.language, 0);
    if (c.two_sections) {
      // A paragraph break counts as one position, so 5 is the start of w002, right after the four
      // characters of w001 and its break. Section 2 starts there and is the one looked for on page
      // 2.
      const INT at[2] = {5, 5};
      SendMessageW(w, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(at));
      ASSERT_EQ(SendMessageW(w, QDM_INSERTSECTIONBREAK, 0x200, LPARAM{-1}), 1) << c.name;
    }
    ASSERT_EQ(SendMessageW(w, QDM_ADDHEADERFOOTER, 0, c.kinds), 2) << c.name;
    ASSERT_EQ(SendMessageW(w, QDM_SETHEADERFOOTERSTYLE, 0x0800, 0), 1);
    // The option is set and the flag is passed, so only the missing activation can keep the label
    // away. The body holds just "wNNN" words and the header is empty, so any "Header" found would
    // come from a label.
    const std::string inactive = PageSvg(w, c.page, qd::kExportBody | qd::kExportBoundaries);
    EXPECT_EQ(CountOccurrences(inactive, "Header"), 0) << c.name << ": no boundary while nothing is active";
    Activate(w);
    const std::string svg = PageSvg(w, c.page, qd::kExportBody | qd::kExportBoundaries);
    for (const std::string& s : c.present) EXPECT_EQ(CountOccurrences(svg, s), 1) << c.name << ": " << s << svg;
    for (const std::string& s : c.absent) EXPECT_EQ(CountOccurrences(svg, s), 0) << c.name << ": " << s;
    EXPECT_EQ(CountOccurrences(PageSvg(w, c.page, qd::kExportBody), "Header"), 0) << c.name << ": flag 0x8 asks for it";
    DestroyWindow(w);
  }
}

TEST_F(PageViewExportTest, ViewSvgWalksThePagesOfTheViewWithTheirDesk) {
  HWND w = PageView(Numbered(30), RECT{0, 0, 400, 520});
  ASSERT_EQ(SendMessageW(w, QDM_SETZOOM, 25, 0), 1);
  QdTestPump();
  const std::string bare = ViewSvg(w, qd::kExportBody);
  const std::string desk = ViewSvg(w, qd::kExportBody | qd::kExportBackground);
  ASSERT_FALSE(bare.empty());
  // At zoom 25 a page (2840 twips) is 47 pixels high: the view shows several pages.
  EXPECT_NE(bare.find("w001"), std::string::npos);
  // With five paragraphs a page w012 stands on page 3, so finding it shows that the walk went on
  // past the first two pages.
  EXPECT_NE(bare.find("w012"), std::string::npos);
  // The desk grey may be written in upper or lower case hex or as decimal 217,217,217 (D9 is 217),
  // so the three spellings are added up.
  EXPECT_EQ(CountOccurrences(bare, "D9D9D9") + CountOccurrences(bare, "d9d9d9") + CountOccurrences(bare, "217,217,217"), 0);
  EXPECT_GE(CountOccurrences(desk, "D9D9D9") + CountOccurrences(desk, "d9d9d9") + CountOccurrences(desk, "217,217,217"), 3)
      << "desk strips between the pages";
  EXPECT_EQ(TakeError(), 0u);
}

TEST_F(PageViewExportTest, LanguageBracketsOpenAndCloseOncePerStretch) {
  HWND w = Create();
  ASSERT_NE(w, nullptr);
  SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"Hello brave new world\r\nzweite Zeile"));
  // "brave new" German, in two runs of different weight; "zweite" German too.
  const struct { int from, to; } german[] = {{6, 15}, {22, 28}};
  for (auto g : german) {
    // The end of the range comes first in the pair: {15, 6} covers "brave new", and {28, 22}
    // covers "zweite", as the paragraph break at 21 is one position.
    const INT range[2] = {g.to, g.from};
    SendMessageW(w, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(range));
    ASSERT_NE(SendMessageW(w, QDM_SETTEXTLANGUAGE, 0x0407, 0), 0);
  }
  // Positions 12 to 15 are "new", inside the first German stretch, which is thereby split into two
  // runs.
  const INT bold[2] = {15, 12};
  SendMessageW(w, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(bold));
  SendMessageW(w, QDM_SETFONTATTRIBUTES, 0x404, 0);
  const std::string svg = PageSvg(w, 1, qd::kExportBody | qd::kExportStructure);
  const int opened = CountOccurrences(svg, "class=\"language\"");
  // 1031 is 0x0407 in decimal. Two brackets and not three: the change of weight inside "brave new"
  // must not close and reopen the language.
  EXPECT_EQ(CountOccurrences(svg, "data-language=\"1031\""), 2) << svg;
  EXPECT_GE(opened, 4) << "English, German, English, German";
  EXPECT_EQ(CountOccurrences(svg, "class=\"paragraph\""), 2);
  EXPECT_EQ(CountOccurrences(PageSvg(w, 1, qd::kExportBody), "class=\"language\""), 0);
}

namespace fs = std::filesystem;

// Every page in one browser run: each SVG opened as a document, its text read back.
std::string ProbePage(int pages) {
  std::string html = "<html><body>";
  for (int p = 1; p <= pages; ++p) {
    // The relative names resolve beside probe.html, so the SVG files have to be written to the
    // same directory under these 1-based names.
    html += "<object id=\"p" + std::to_string(p) + "\" type=\"image/svg+xml\" data=\"page" + std::to_string(p) +
            ".svg\" width=\"200\" height=\"60\"></object>";
  }
  // The script waits for onload, because an object's contentDocument is not there before it has
  // loaded. A page that failed to load still writes its "pageN:;" entry, only without words.
  html += "<script>window.onload = function() { var out = document.createElement('pre'); out.id = 'found';"
          "for (var p = 1; p <= " + std::to_string(pages) + "; ++p) {"
          " var svg = document.getElementById('p' + p).contentDocument; var words = '';"
          " var texts = svg ? svg.getElementsByTagNameNS('http://www.w3.org/2000/svg', 'text') : [];"
          " for (var i = 0; i < texts.length; ++i) words += texts[i].textContent + ' ';"
          " out.textContent += 'page' + p + ':' + words + ';'; }"
          "document.body.appendChild(out); };</script></body></html>";
  return html;
}

TEST_F(PageViewExportTest, TwentyPagesParseAndRenderInABrowserWithTheirText) {
  HWND w = PageView(Numbered(100));
  std::vector<std::string> pages;
  // Asking for up to 40 pages lets a layout with too many pages show up as a wrong count instead
  // of being cut off at 20.
  for (int page = 1; page <= 40; ++page) {
    std::string svg = PageSvg(w, page, qd::kExportBody | qd::kExportHeadersFooters);
    if (svg.empty()) break;
    pages.push_back(std::move(svg));
  }
  ASSERT_EQ(pages.size(), 20u) << "five lines a page";
  // Each page holds the next five paragraphs, w001..w005 on page 1.
  for (size_t p = 0; p < pages.size(); ++p) {
    EXPECT_TRUE(qdtest::ParsesAsSvg(pages[p])) << "page " << p + 1;
    char first[24], last[24];
    // For p = 0 this gives w001 and w005, for p = 19 w096 and w100.
    std::snprintf(first, sizeof first, "w%03zu", 5 * p + 1);
    std::snprintf(last, sizeof last, "w%03zu", 5 * p + 5);
    EXPECT_EQ(CountOccurrences(pages[p], first), 1) << "page " << p + 1;
    EXPECT_EQ(CountOccurrences(pages[p], last), 1) << "page " << p + 1;
  }
  const std::string browser = qdtest::FindBrowser();
  // The page count, parsing and word checks above have already run by now; without a browser only
  // the rendering part is skipped.
  if (browser.empty()) GTEST_SKIP() << "Chromium is not installed";
  // The process id keeps test runs going on at the same time out of each other's files.
  const fs::path dir = fs::temp_directory_path() / ("page_export_" + std::to_string(getpid()));
  fs::create_directories(dir);
  for (size_t p = 0; p < pages.size(); ++p) {
    // The unnamed stream is closed at the end of the statement, so the file is complete before the
    // browser opens it.
    std::ofstream(dir / ("page" + std::to_string(p + 1) + ".svg"), std::ios::binary) << pages[p];
  }
  std::ofstream(dir / "probe.html", std::ios::binary) << ProbePage(static_cast<int>(pages.size()));
  std::string dom;
  const bool ran = qdtest::DumpDom(browser, dir, dir / "probe.html", &dom);
  // Removed before the ASSERT, so a failed browser run leaves no files behind; the page text is
  // already in dom.
  fs::remove_all(dir);
  ASSERT_TRUE(ran) << "the browser failed";
  for (size_t p = 0; p < pages.size(); ++p) {
    std::smatch m;
    // The colon directly after the number keeps page1 from matching page11, and the semicolon ends
    // the entry, as no word contains one.
    const std::string key = "page" + std::to_string(p + 1) + ":([^;]*);";
    ASSERT_TRUE(std::regex_search(dom, m, std::regex(key))) << dom;
    for (size_t k = 1; k <= 5; ++k) {
      char word[24];
      std::snprintf(word, sizeof word, "w%03zu", 5 * p + k);
      EXPECT_NE(m[1].str().find(word), std::string::npos) << "page " << p + 1 << ": " << word << " in " << m[1];
    }
  }
}

}  // namespace
