// The footnote area of a page: body text kept above it, the separator and the footnote texts
// painted in page view, printed and exported.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "fields/footnote_fixture.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/test_gdi.h"
#include "qdwin/windows.h"

namespace qdtest {
namespace {

// Lays out short lines on small pages, adds footnotes and examines the result in four ways: by the
// page each paragraph falls on, by the pixels of a painted bitmap, by the text extracted from a
// print file and by a page's SVG. Footnotes go in after the page setup, at caret positions worked
// out from the fixed line length. These dimensions bound both the bitmap and the pixel scans.
constexpr int kWidth = 400, kHeight = 300;

// The client area painted into a memory bitmap.
class Picture {
 public:
  explicit Picture(HWND window) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    // The bitmap is made from the screen DC because a new memory DC holds a monochrome bitmap, and
    // one compatible with it would lose the colours.
    bitmap_ = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    HBRUSH white = CreateSolidBrush(0xFFFFFF);
    const RECT all{0, 0, kWidth, kHeight};
    // A new bitmap has no defined content, so it is filled with white before the window paints;
    // leftover pixels could otherwise count as black.
    FillRect(dc_, &all, white);
    DeleteObject(white);
    SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc_), PRF_CLIENT);
  }
  ~Picture() {
    // The original bitmap goes back first, since a bitmap must not be deleted while it is selected
    // into a DC.
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  // A copy would release the same DC and bitmap a second time.
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  // GetPixel answers CLR_INVALID outside the bitmap, which the mask turns into white, so such
  // points never count as dark.
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }
  // The rows holding a run of at least `length` black pixels.
  std::vector<int> BlackRows(int length) const {
    std::vector<int> rows;
    for (int y = 0; y < kHeight; ++y) {
      int run = 0, longest = 0;
      for (int x = 0; x < kWidth; ++x) {
        // Any pixel that is not pure black ends the run, so a row of separate letter strokes does
        // not add up to a line.
        run = At(x, y) == 0 ? run + 1 : 0;
        if (run > longest) longest = run;
      }
      if (longest >= length) rows.push_back(y);
    }
    return rows;
  }
  int DarkIn(int top, int bottom) const {
    int n = 0;
    for (int y = top; y < bottom && y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF c = At(x, y);
        n += GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128 ? 1 : 0;
      }
    }
    return n;
  }

 private:
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

class FootnoteAreaTest : public FootnoteTest {
 protected:
  // Page 1 as an SVG document with the export flags; empty when none came.
  std::u16string FirstPageSvg(uint16_t flags) {
    // The first word is the size of the request in bytes, four words of two bytes.
    const uint16_t request[4] = {8, flags, 0, 0};
    auto block = reinterpret_cast<HGLOBAL>(Send(QDM_GETPAGESVG, 1, reinterpret_cast<LPARAM>(request)));
    if (block == nullptr) return {};
    const auto* text = static_cast<const WCHAR*>(GlobalLock(block));
    // GlobalSize counts bytes, so half of it is the number of UTF-16 units. The block may be
    // larger than its text, so the result suits searching rather than exact comparison.
    std::u16string svg(text, GlobalSize(block) / 2);
    GlobalUnlock(block);
    GlobalFree(block);
    return svg;
  }
  // Page view with small pages: eight short lines per page fill the page's text area.
  void PageViewLines(int count) {
    std::u16string text;
    for (int i = 1; i <= count; ++i) {
      // Six characters and a line break make 7 per line, so line n starts at 7 * (n - 1) until a
      // reference is inserted. After "Z" the letters begin again with "A".
      text += u"Line " + std::u16string(1, static_cast<char16_t>(u'A' + (i - 1) % 26));
      if (i < count) text += u"\n";
    }
    SetText(text);
    ASSERT_EQ(1, Send(QDM_SETVIEWMODE, 0x0103, 0));
    RECT margins{720, 720, 720, 720};
    ASSERT_NE(0, Send(QDM_SETPAGEMARGINS, 0, reinterpret_cast<LPARAM>(&margins)));
    // Less the margins of 720 on each side, the text area is 4560 by 2400 twips; the separator
    // test builds on the 4560.
    const INT size[2] = {6000, 2 * 720 + 2400};
    ASSERT_NE(0, Send(QDM_SETPAGESIZE, 0, reinterpret_cast<LPARAM>(size)));
  }
  int PageOf(int32_t position) { return static_cast<int>(Send(QDM_PAGEFROMCHAR, 0, position)); }
  // How many of the document's paragraphs start on the page.
  int LinesOnPage(int page) {
    const std::u16string text = Document();
    int n = PageOf(0) == page ? 1 : 0;
    // Stops before the last character, so a line break at the very end starts no counted
    // paragraph, and an empty text does not underflow the bound.
    for (size_t i = 0; i + 1 < text.size(); ++i) {
      if (text[i] == u'\n') n += PageOf(static_cast<int32_t>(i + 1)) == page ? 1 : 0;
    }
    return n;
  }
  static std::vector<std::string> PrintedPages() {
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
    // pdftotext ends each page with a form feed, so "a\fb\f" gives two pages, and anything after
    // the last form feed is dropped. If the command yields nothing the list is empty, which the
    // caller's size check catches.
    for (size_t at = text.find('\f'); at != std::string::npos; at = text.find('\f', start)) {
      pages.push_back(text.substr(start, at - start));
      start = at + 1;
    }
    return pages;
  }
};

TEST_F(FootnoteAreaTest, TheReservationPushesBodyTextToTheNextPage) {
  constexpr int kLines = 40;
  PageViewLines(kLines);
  const int full = LinesOnPage(1);
  ASSERT_GT(full, 3);
  ASSERT_EQ(full, LinesOnPage(2)) << "pages without footnotes reserve nothing";
  PlaceCaret(6);
  ASSERT_EQ(2, InsertNote(u"A note") & 0xFFFF);
  const int with_note = LinesOnPage(1);
  EXPECT_LT(with_note, full);
  EXPECT_GE(with_note, full - 3);
  EXPECT_EQ(full, LinesOnPage(3)) << "a later page without footnotes is full again";
}

TEST_F(FootnoteAreaTest, PageViewPaintsTheSeparatorAndTheTextBelowIt) {
  PageViewLines(3);
  PlaceCaret(6);
  ASSERT_EQ(2, InsertNote(u"Footnote words here") & 0xFFFF);
  Picture picture(editor_);
  // The separator: half the text width (4560 twips at 15 twips a pixel: 152 pixels).
  const std::vector<int> rows = picture.BlackRows(140);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(rows.size(), 2u) << "15 twips thick";
  const int below = rows.back() + 1;
  EXPECT_GT(picture.DarkIn(below, below + 30), 20) << "the footnote's text under the separator";
}

TEST_F(FootnoteAreaTest, PrintedPagesShowTheirFootnoteTextsBelowTheBody) {
  PageViewLines(20);
  PlaceCaret(6);
  ASSERT_EQ(2, InsertNote(u"Printed note") & 0xFFFF);
  PlaceCaret(8 * 7 + 6);  // a line of page 2 (the first line pushed)
  ASSERT_EQ(2, InsertNote(u"Second note") & 0xFFFF);
  // Eight lines of 7 characters plus the one-character reference in the first line put the start
  // of the ninth line at 57.
  const int second_page = PageOf(8 * 7 + 1);
  ASSERT_GT(second_page, 1);
  QDPRINTREQUEST request{};
  request.document_name = u"footnote-area-test";
  request.first_page = 1;
  request.last_page = 3;
  request.copies = 1;
  request.zoom = 100;
  ASSERT_EQ(1, Send(QDM_PRINT, 0, reinterpret_cast<LPARAM>(&request)));
  const std::vector<std::string> pages = PrintedPages();
  ASSERT_GE(pages.size(), 3u);
  const std::string& first = pages[0];
  ASSERT_NE(first.find("Line A1"), std::string::npos) << first;
  const size_t note = first.find("1 Printed note");
  ASSERT_NE(note, std::string::npos) << first;
  EXPECT_LT(first.find("Line B"), note) << "the body stands above the footnotes: " << first;
  EXPECT_EQ(first.find("Second note"), std::string::npos) << first;
  const std::string& later = pages[static_cast<size_t>(second_page - 1)];
  EXPECT_NE(later.find("2 Second note"), std::string::npos) << later;
  EXPECT_EQ(later.find("Printed note"), std::string::npos) << later;
}

TEST_F(FootnoteAreaTest, ThePageSvgCarriesTheFootnoteText) {
  PageViewLines(3);
  PlaceCaret(6);
  ASSERT_EQ(2, InsertNote(u"Exported") & 0xFFFF);
  EXPECT_NE(FirstPageSvg(0x4).find(u"Exported"), std::u16string::npos);
}

TEST_F(FootnoteAreaTest, WithStructureMarkersTheSvgReferenceCarriesItsFootnoteText) {
  PageViewLines(3);
  PlaceCaret(6);
  ASSERT_EQ(2, InsertNote(u"Exported") & 0xFFFF);
  const std::u16string svg = FirstPageSvg(0x404);
  // The body's reference carries its footnote's text without the number; the footnote
  // text's own reference, painted in the area, has none to carry.
  std::vector<std::u16string> tags;
  for (size_t open = svg.find(u"<g class=\"footnote-reference\""); open != std::u16string::npos;
       open = svg.find(u"<g class=\"footnote-reference\"", open + 1)) {
    tags.push_back(svg.substr(open, svg.find(u'>', open) - open));
  }
  // The plain tag is a prefix of the one with data-text, so it sorts first whichever was painted
  // first.
  std::sort(tags.begin(), tags.end());
  ASSERT_EQ(2u, tags.size());
  EXPECT_EQ(u"<g class=\"footnote-reference\"", tags[0]);
  EXPECT_EQ(u"<g class=\"footnote-reference\" data-text=\"Exported\"", tags[1]);
}

}  // namespace
}  // namespace qdtest
