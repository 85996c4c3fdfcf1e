// Printing through the spooler to the PDF printer: the order of pages, copies and blank
// pages, per-page orientation, the errors that end a job, the headless print dialog, page
// rendering into a host DC and drawing from a position in millimetres.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/errors.h"
#include "layout/editor_window_fixture.h"
#include "qd34.h"
#include "qdwin/test_gdi.h"
#include "render/header_footer_registry.h"
#include "render/printing_plan.h"
#include "store/text_block.h"
#include "printing_fixture.h"
#include "render_test_support.h"

namespace {

std::vector<uint32_t> Walk(const qd::PrintPlan& plan) {
  std::vector<uint32_t> pages;
  qd::WalkPrintPlan(plan, [&](uint32_t page, uint32_t prints) {
    for (uint32_t i = 0; i < prints; ++i) pages.push_back(page);
    return true;
  });
  return pages;
}

TEST(PrintPlan, CopiesCollationAndBlankPages) {
  struct Case {
    uint32_t first, last, copies;
    bool collate, duplex;
    std::vector<uint32_t> pages;
  };
  const Case cases[] = {
      {1, 3, 3, true, true, {1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3}},
      {1, 3, 2, false, true, {1, 1, 2, 2, 3, 3}},
      {1, 3, 2, true, false, {1, 2, 3, 1, 2, 3}},
      {1, 2, 2, true, true, {1, 2, 1, 2}},  // an even count needs no blank page
      {0, 3, 2, true, true, {}},            // first page 0 ends the list
  };
  for (const Case& c : cases) {
    qd::PrintPlan plan{};
    plan.ranges[0] = {c.first, c.last};
    plan.copies = c.copies;
    plan.collate = c.collate;
    plan.duplex = c.duplex;
    EXPECT_EQ(Walk(plan), c.pages) << c.first << "-" << c.last << " x" << c.copies;
  }
}

std::string SpoolLog() {
  std::string text(size_t(QdTestGetSpoolLog(nullptr, 0)) + 1, '\0');
  text.resize(size_t(QdTestGetSpoolLog(text.data(), int(text.size()))));
  return text;
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The text of each page of the last printed PDF, as pdftotext reads it.
std::vector<std::string> PrintedPages() {
  char path[1024] = {};
  QdTestGetLastPrintFile(path, sizeof(path));
  const std::string command = std::string("pdftotext -layout '") + path + "' - 2>/dev/null";
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
  }
  std::vector<std::string> pages;
  size_t start = 0;
  for (size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', start)) {
    std::string page = text.substr(start, at - start);
    page.erase(0, page.find_first_not_of(" \n"));
    page.erase(page.find_last_not_of(" \n") + 1);
    pages.push_back(page);
    start = at + 1;
  }
  return pages;
}

class Printing : public rendertest::PrintingWindowTest {
 protected:
  // One short paragraph per page: the page is just tall enough for one line. The window
  // scrolls, or stays in the default fixed view that lays out only the lines it can show.
  void OnePerPage(const char16_t* text, bool fixed_view = false) {
    if (!fixed_view) {
      ASSERT_EQ(Send(QDM_SETVIEWMODE, 0x0400, nullptr), 1);
    }
    SetText(text);
    RECT margins{1134, 720, 1134, 720};
    ASSERT_NE(Send(QDM_SETPAGEMARGINS, 0, &margins), 0);
    const INT size[2] = {11906, 2 * 720 + 400};
    ASSERT_NE(Send(QDM_SETPAGESIZE, 0, size), 0);
  }
  // One page per paragraph with a header (kind 0x1) or footer (0x4) band of 720 twips beside
  // the text: the page grows by the band, the margin on that side holds it. Answers the
  // header or footer window, holding `text`.
  HWND OnePerPageWithBand(const char16_t* body, uint32_t kind, const char16_t* text) {
    OnePerPage(body);
    const INT size[2] = {11906, 1440 + 720 + 400};
    EXPECT_NE(Send(QDM_SETPAGESIZE, 0, size), 0);
    RECT margins{1134, kind == 0x1 ? 1440 : 720, 1134, kind == 0x1 ? 720 : 1440};
    EXPECT_NE(Send(QDM_SETPAGEMARGINS, 0, &margins), 0);
    EXPECT_EQ(Send(QDM_ADDHEADERFOOTER, 0, reinterpret_cast<const void*>(intptr_t{kind})), 2);
    auto* band = reinterpret_cast<HWND>(Send(QDM_GETHEADERFOOTERWINDOW, (WPARAM{1} << 16) | kind, nullptr));
    EXPECT_NE(band, nullptr);
    if (band != nullptr) SendMessageW(band, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    return band;
  }
  QDPRINTREQUEST Request(int first, int last, int copies, bool collate, HGLOBAL devmode = nullptr) {
    QDPRINTREQUEST r{};
    r.document_name = u"printing-test";
    r.first_page = first;
    r.last_page = last;
    r.copies = copies;
    r.collate = collate ? 1 : 0;
    r.zoom = 100;
    r.devmode = devmode;
    return r;
  }
  static HGLOBAL DuplexDevMode() {
    HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DEVMODEW));
    auto* dm = static_cast<DEVMODEW*>(GlobalLock(handle));
    dm->dmSpecVersion = 0x401;
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmFields = DM_DUPLEX | DM_ORIENTATION;
    dm->dmDuplex = 2;
    dm->dmOrientation = DMORIENT_PORTRAIT;
    GlobalUnlock(handle);
    return handle;
  }
};

TEST_F(Printing, CollatedDuplexCopiesPrintBlankPagesBetweenCopies) {
  OnePerPage(u"Alpha\nBravo\nCharlie");
  ASSERT_EQ(Send(QDM_GETPAGECOUNT, 0, nullptr), 3);
  HGLOBAL devmode = DuplexDevMode();
  const QDPRINTREQUEST request = Request(1, 3, 3, true, devmode);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  EXPECT_EQ(qd::TakePendingError(), 0u);
  const std::string log = SpoolLog();
  EXPECT_EQ(Count(log, "StartDoc\n"), 1) << log;
  EXPECT_EQ(Count(log, "EndDoc\n"), 1) << log;
  EXPECT_EQ(Count(log, "StartPage\n"), 11) << log;
  const std::vector<std::string> expected = {"Alpha", "Bravo", "Charlie", "", "Alpha", "Bravo",
                                             "Charlie", "", "Alpha", "Bravo", "Charlie"};
  EXPECT_EQ(PrintedPages(), expected);
  auto* dm = static_cast<DEVMODEW*>(GlobalLock(devmode));
  EXPECT_EQ(dm->dmFields, DWORD(DM_DUPLEX | DM_ORIENTATION));  // the host's DEVMODE as before
  EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
  GlobalUnlock(devmode);
  GlobalFree(devmode);
}

TEST_F(Printing, UncollatedCopiesRepeatEachPage) {
  OnePerPage(u"Alpha\nBravo\nCharlie");
  const QDPRINTREQUEST request = Request(1, 3, 2, false);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  const std::vector<std::string> expected = {"Alpha", "Alpha", "Bravo", "Bravo", "Charlie", "Charlie"};
  EXPECT_EQ(PrintedPages(), expected);
}

TEST_F(Printing, FirstPageZeroPrintsNothing) {
  OnePerPage(u"Alpha\nBravo");
  const QDPRINTREQUEST request = Request(0, 2, 1, false);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  EXPECT_EQ(qd::TakePendingError(), 0u);
  EXPECT_EQ(Count(SpoolLog(), "StartPage"), 0);
}

TEST_F(Printing, FirstFailureAbortsOnceAndIsReported) {
  OnePerPage(u"Alpha\nBravo\nCharlie");
  const QDPRINTREQUEST request = Request(2, 5, 2, true);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 0);
  EXPECT_EQ(qd::TakePendingError(), QDERR_PUBLIC(QDERR_PRINT_PAGE_RANGE));
  const std::string log = SpoolLog();
  EXPECT_EQ(Count(log, "AbortDoc"), 1) << log;
  EXPECT_EQ(Count(log, "EndDoc"), 0) << log;
  // Pages 2 and 3 printed, page 4 started and aborted; nothing after the abort.
  EXPECT_EQ(Count(log, "StartPage"), 3) << log;
  EXPECT_EQ(log.substr(log.size() - 9), "AbortDoc\n") << log;
}

TEST_F(Printing, RefusedJobAndUnknownPrinterAreErrors) {
  OnePerPage(u"Alpha");
  QDPRINTREQUEST request = Request(1, 1, 1, false);
  request.device = u"No Such Printer,none,none";
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 0);
  EXPECT_EQ(qd::TakePendingError(), QDERR_PUBLIC(QDERR_PRINT_NO_DEVICE));
  request.device = nullptr;
  const char* old = std::getenv("QDWIN_SPOOL_DIR");
  const std::string saved = old ? old : "";
  setenv("QDWIN_SPOOL_DIR", "/nonexistent/printing-test", 1);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 0);
  if (old) setenv("QDWIN_SPOOL_DIR", saved.c_str(), 1); else unsetenv("QDWIN_SPOOL_DIR");
  EXPECT_EQ(qd::TakePendingError(), QDERR_PUBLIC(QDERR_PRINT_START_DOC));
  EXPECT_EQ(Count(SpoolLog(), "StartPage"), 0);
}

TEST_F(Printing, DialogCancelIsNoErrorAndDialogFailureIs) {
  OnePerPage(u"Alpha\nBravo");
  QDPRINTREQUEST request = Request(0, 0, 0, false);
  request.show_dialog = 1;
  QDPRINTDIALOGANSWER answer{};
  answer.action = 0;
  QDSetPrintDialogAnswer(&answer);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  EXPECT_EQ(qd::TakePendingError(), 0u);
  EXPECT_EQ(Count(SpoolLog(), "StartDoc"), 0);
  answer.result = E_FAIL;
  QDSetPrintDialogAnswer(&answer);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 0);
  EXPECT_EQ(qd::TakePendingError(), QDERR_PUBLIC(QDERR_PRINT_DIALOG));
  // Printing from the dialog: two collated copies of page 2, kept in the window's settings.
  answer = QDPRINTDIALOGANSWER{};
  answer.action = 1;
  answer.copies = 2;
  answer.flags = 0x10;
  answer.range_count = 1;
  answer.ranges[0][0] = answer.ranges[0][1] = 2;
  QDSetPrintDialogAnswer(&answer);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  const std::vector<std::string> expected = {"Bravo", "Bravo"};
  EXPECT_EQ(PrintedPages(), expected);
}

// The dialog's "current page" prints only the page that holds the caret, whatever the ranges.
TEST_F(Printing, DialogCurrentPagePrintsTheCaretsPage) {
  OnePerPage(u"Alpha\nBravo\nCharlie");
  struct Case {
    INT caret;
    const char* page;
  };
  const Case cases[] = {{8, "Bravo"}, {14, "Charlie"}, {0, "Alpha"}};
  QDPRINTREQUEST request = Request(0, 0, 0, false);
  request.show_dialog = 1;
  for (const Case& c : cases) {
    const INT selection[2] = {c.caret, c.caret};
    (void)Send(QDM_SETSEL, 1, selection);
    QDPRINTDIALOGANSWER answer{};
    answer.action = 1;
    answer.copies = 1;
    answer.flags = 0x400000;
    QDSetPrintDialogAnswer(&answer);
    EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
    EXPECT_EQ(PrintedPages(), std::vector<std::string>{c.page}) << c.caret;
  }
}

// Landscape swaps the page's sides, so the middle section's page turns narrow and tall: it
// still holds its one paragraph (wrapped). The sections around it stay portrait.
TEST_F(Printing, LandscapeSectionResetsOrientationPerPage) {
  OnePerPage(u"Alpha\nBravo\nCharlie");
  for (intptr_t at : {6, 12}) {
    ASSERT_EQ(Send(QDM_INSERTSECTIONBREAK, QDSECTION_NEWPAGE, reinterpret_cast<const void*>(at)), 1);
  }
  ASSERT_EQ(Send(QDM_SETSECTIONFLAGS, 2, reinterpret_cast<const void*>(intptr_t{QDSECTION_LANDSCAPE})), 2);
  EXPECT_EQ(qd::TakePendingError(), 0u);
  ASSERT_EQ(Send(QDM_GETPAGECOUNT, 0, nullptr), 3);
  for (WPARAM page : {1, 2, 3}) {
    EXPECT_EQ(Send(QDM_GETPAGEATTRIBUTES, page, nullptr) & 0x40000000, page == 2 ? 0x40000000 : 0) << page;
  }
  HGLOBAL devmode = DuplexDevMode();
  const QDPRINTREQUEST request = Request(1, 3, 1, false, devmode);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  std::vector<std::string> resets;
  const std::string log = SpoolLog();
  for (size_t at = log.find("ResetDC"); at != std::string::npos; at = log.find("ResetDC", at + 1)) {
    resets.push_back(log.substr(at, log.find('\n', at) - at));
  }
  const std::vector<std::string> expected = {"ResetDC orientation=1", "ResetDC orientation=2", "ResetDC orientation=1"};
  EXPECT_EQ(resets, expected) << log;
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], "Alpha");
  EXPECT_EQ(pages[2], "Charlie");
  auto* dm = static_cast<DEVMODEW*>(GlobalLock(devmode));
  EXPECT_EQ(dm->dmOrientation, DMORIENT_PORTRAIT);
  EXPECT_EQ(dm->dmFields, DWORD(DM_DUPLEX | DM_ORIENTATION));
  GlobalUnlock(devmode);
  GlobalFree(devmode);
}

TEST_F(Printing, PrintPageChecksPageAndClampsZoom) {
  OnePerPage(u"Alpha\nBravo");
  rendertest::Canvas canvas(400, 200);
  QDPAGERENDERREQUEST request{};
  request.size = sizeof(request);
  request.page = 0;
  request.zoom = 10;
  EXPECT_EQ(Send(QDM_PRINTPAGE, reinterpret_cast<WPARAM>(canvas.dc()), &request), 0);
  EXPECT_EQ(qd::TakePendingError(), 0x0A01210Au);
  auto render = [&](WORD zoom) {
    canvas.Clear(0xFFFFFF);
    request.page = 1;
    request.zoom = zoom;
    EXPECT_EQ(Send(QDM_PRINTPAGE, reinterpret_cast<WPARAM>(canvas.dc()), &request), 1);
    return canvas.Pixels();
  };
  const std::vector<COLORREF> at5 = render(5), at10 = render(10), at50 = render(50);
  EXPECT_EQ(at5, at10);
  EXPECT_NE(at10, at50);  // the zoom is used at all
  EXPECT_NE(canvas.CountColour(0xFFFFFF), 400 * 200);
}

TEST_F(Printing, DrawToDcFromTheSameStartGoesOnOneMillimetreLower) {
  SetText(u"Alpha\nBravo\nCharlie\nDelta");
  rendertest::Canvas canvas(400, 300);
  QDDRAWREQUEST request{};
  request.target = RECT{0, 0, 100, 60};
  request.second = RECT{0, -5, 0, 0};
  const LRESULT first = Send(QDM_DRAWTODC, reinterpret_cast<WPARAM>(canvas.dc()), &request);
  request.second.top = request.target.top;
  const LRESULT second = Send(QDM_DRAWTODC, reinterpret_cast<WPARAM>(canvas.dc()), &request);
  EXPECT_EQ(first >> 16, 1);
  EXPECT_EQ(second >> 16, 1);
  EXPECT_LT(second & 0xFFFF, first & 0xFFFF);
  EXPECT_LE((first & 0xFFFF) - (second & 0xFFFF), 2);
}

std::string FiftyPageName(int i) { return std::string("Page") + char('A' + (i - 1) / 26) + char('a' + (i - 1) % 26); }

std::u16string FiftyPageText() {
  std::u16string text;
  for (int i = 1; i <= 50; ++i) {
    for (char c : FiftyPageName(i)) text += char16_t(c);
    if (i < 50) text += u"\n";
  }
  return text;
}

// The background under a drawing: opaque at 0, blended over what the DC holds from 1 to 254,
// left out at 255.
TEST_F(Printing, DrawToDcBackgroundFollowsTransparency) {
  SetText(u"Alpha");
  WithInstance([](qd::CEditorInstance* instance) {
    instance->style_options |= 0x1;          // the window paints its own background
    instance->background_color = 0x0000FF;  // red
  });
  struct Case {
    WORD transparency;
    COLORREF colour;
  };
  const Case cases[] = {{0, 0x0000FF}, {255, 0xFFFFFF}};
  rendertest::Canvas canvas(400, 300);
  QDDRAWREQUEST request{};
  request.target = RECT{0, 0, 100, 60};
  for (const Case& c : cases) {
    canvas.Clear(0xFFFFFF);
    request.transparency = c.transparency;
    EXPECT_EQ(Send(QDM_DRAWTODC, reinterpret_cast<WPARAM>(canvas.dc()), &request) >> 16, 1);
    EXPECT_EQ(canvas.Pixel(300, 200), c.colour) << c.transparency;
  }
  canvas.Clear(0xFFFFFF);
  request.transparency = 128;  // opacity 127: half red over white
  EXPECT_EQ(Send(QDM_DRAWTODC, reinterpret_cast<WPARAM>(canvas.dc()), &request) >> 16, 1);
  const COLORREF blended = canvas.Pixel(300, 200);
  EXPECT_EQ(GetRValue(blended), 0xFF);
  EXPECT_NEAR(GetGValue(blended), 128, 4);
  EXPECT_NEAR(GetBValue(blended), 128, 4);
}

// The fixed view lays out, from the top, exactly the lines that fit in the window's height.
void ExpectFixedViewLayoutOf(qd::CEditorInstance* instance) {
  const qd::CTextBlock* block = instance->first_block;
  ASSERT_GT(block->line_count, 1);
  int32_t bottom = 0;
  for (int32_t line = 1; line <= block->line_count; ++line) {
    const int32_t top = block->Line(uint32_t(line)).top;
    EXPECT_EQ(top, bottom) << "line " << line;
    bottom = top + block->Line(uint32_t(line)).height;
  }
  const int32_t height = block->Line(1).height;
  EXPECT_LE(bottom, instance->document_height);
  EXPECT_GT(bottom + height, instance->document_height) << "a line that fits was left out";
}

// The scrolling window mode and the default fixed window (which lays out only the lines
// its height shows) print the same fifty pages.
TEST_F(Printing, FiftyPagesReadBackInOrder) {
  for (bool fixed_view : {true, false}) {  // the window starts in the fixed view
    SCOPED_TRACE(fixed_view ? "fixed view" : "scrolling view");
    OnePerPage(FiftyPageText().c_str(), fixed_view);
    if (fixed_view) {
      WithInstance([](qd::CEditorInstance* instance) { EXPECT_LT(instance->first_block->line_count, 50); });
    }
    const QDPRINTREQUEST request = Request(1, 50, 1, false);
    EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
    EXPECT_EQ(qd::TakePendingError(), 0u);
    const std::vector<std::string> pages = PrintedPages();
    ASSERT_EQ(pages.size(), 50u);
    for (int i = 1; i <= 50; ++i) EXPECT_EQ(pages[size_t(i - 1)], FiftyPageName(i)) << i;
    EXPECT_EQ(Send(QDM_GETVIEWMODE, 0, nullptr) & 0xFFFF, fixed_view ? 0x0800 : 0x0400);
    if (fixed_view) {
      WithInstance(ExpectFixedViewLayoutOf);  // the fixed view is back as a fresh one lays it out
    }
    EXPECT_EQ(Send(QDM_GETPAGECOUNT, 0, nullptr), 50);
  }
}

// Fifty pages with a running head: every printed page shows the header, then its own body.
TEST_F(Printing, FiftyPagesWithTheirHeaderReadBackInOrder) {
  ASSERT_NE(OnePerPageWithBand(FiftyPageText().c_str(), 0x1, u"Running head"), nullptr);
  ASSERT_EQ(Send(QDM_GETPAGECOUNT, 0, nullptr), 50);
  const QDPRINTREQUEST request = Request(1, 50, 1, false);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  EXPECT_EQ(qd::TakePendingError(), 0u);
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 50u);
  for (int i = 1; i <= 50; ++i) {
    std::string page = pages[size_t(i - 1)];
    // The gap between the header band and the text reads back as empty lines.
    page.erase(std::unique(page.begin(), page.end(), [](char a, char b) { return a == '\n' && b == '\n'; }),
               page.end());
    EXPECT_EQ(page, "Running head\n" + FiftyPageName(i)) << i;
  }
}

// A header shared by every section, printed above the body of each page. The top margin is
// made deep enough for the header band; the text area still holds one line.
TEST_F(Printing, HeaderTextOnEveryPrintedPage) {
  ASSERT_NE(OnePerPageWithBand(u"Alpha\nBravo\nCharlie", 0x1, u"Running head"), nullptr);
  ASSERT_EQ(Send(QDM_GETPAGECOUNT, 0, nullptr), 3);
  const QDPRINTREQUEST request = Request(1, 3, 1, false);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  EXPECT_EQ(qd::TakePendingError(), 0u);
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 3u);
  const char* bodies[3] = {"Alpha", "Bravo", "Charlie"};
  for (size_t i = 0; i < 3; ++i) {
    const size_t head = pages[i].find("Running head");
    EXPECT_NE(head, std::string::npos) << i << ": " << pages[i];
    EXPECT_LT(head, pages[i].find(bodies[i])) << "the header stands above the body: " << pages[i];
  }
}

// A footer whose only text is a page-number field: each printed page shows its own number
// below its body. The bottom margin is made deep enough for the footer band.
TEST_F(Printing, PageNumberFieldInFooterShowsEachPagesNumber) {
  HWND footer = OnePerPageWithBand(u"Alpha\nBravo\nCharlie", 0x4, u"#");
  ASSERT_NE(footer, nullptr);
  {
    qd::LockedInstance child(footer);
    ASSERT_TRUE(child);
    qd::CharRun& run = child->first_block->Run(1);
    run.field_id = 1;
    run.field_type = 3;  // page number, decimal
  }
  ASSERT_EQ(Send(QDM_GETPAGECOUNT, 0, nullptr), 3);
  const QDPRINTREQUEST request = Request(1, 3, 1, false);
  EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
  EXPECT_EQ(qd::TakePendingError(), 0u);
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_EQ(pages.size(), 3u);
  const char* bodies[3] = {"Alpha", "Bravo", "Charlie"};
  for (size_t i = 0; i < 3; ++i) {
    const std::string number = std::to_string(i + 1);
    const size_t body = pages[i].find(bodies[i]);
    ASSERT_NE(body, std::string::npos) << pages[i];
    const size_t below = pages[i].find_first_not_of(" \n", body + std::string(bodies[i]).size());
    ASSERT_NE(below, std::string::npos) << "no footer below the body: " << pages[i];
    EXPECT_EQ(pages[i].substr(below), number) << pages[i];
  }
}

// Print flags 0x40 leave out headers and footers, 0x80 the text body.
TEST_F(Printing, PrintFlagsLeaveOutHeadersOrBody) {
  ASSERT_NE(OnePerPageWithBand(u"Alpha\nBravo", 0x1, u"Head"), nullptr);
  struct Case {
    WORD flags;
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      {0, {"Head\nAlpha", "Head\nBravo"}},
      {QDPAGE_NO_HEADERS_FOOTERS, {"Alpha", "Bravo"}},
      {QDPAGE_NO_BODY, {"Head", "Head"}},
      {QDPAGE_NO_HEADERS_FOOTERS | QDPAGE_NO_BODY, {"", ""}},
  };
  for (const Case& c : cases) {
    QDPRINTREQUEST request = Request(1, 2, 1, false);
    request.flags = c.flags;
    EXPECT_EQ(Send(QDM_PRINT, 0, &request), 1);
    std::vector<std::string> pages = PrintedPages();
    for (std::string& page : pages) {  // blank lines between header and body do not matter
      for (size_t at = page.find("\n\n"); at != std::string::npos; at = page.find("\n\n")) page.erase(at, 1);
      for (size_t at = page.find("\n "); at != std::string::npos; at = page.find("\n ")) page.erase(at + 1, 1);
    }
    EXPECT_EQ(pages, c.pages) << "flags " << c.flags;
  }
}

}  // namespace
