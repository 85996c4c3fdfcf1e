// Lines painted through their bitmaps: a paint of part of the window (fewer lines, so other
// lines before each one) gives the same pixels there as a paint of the whole window, for lines
// of several heights, opaque and transparent, in page view and normal view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/module_startup.h"
#include "core/module_state.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/test_user.h"
#include "qdwin/windows.h"
#include "render_test_support.h"

namespace {

constexpr int kWidth = 520, kHeight = 420;
constexpr WPARAM kOpaqueRequest = 0x1;

class BufferedLinePaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    QdTestPump();
    qd::ShutdownModule();
  }

  // Twenty paragraphs, every third one larger, so line heights in pixels differ.
  void Open(bool page_view, bool opaque) {
    window_ = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 20, 20, kWidth, kHeight, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    if (page_view) {
      ASSERT_EQ(SendMessageW(window_, QDM_SETVIEWMODE, 0x0103, 0), 1);
    }
    std::u16string text;
    std::vector<std::pair<int, int>> large;
    for (int i = 0; i < 20; ++i) {
      const std::u16string paragraph = u"Paragraph " + std::u16string(1, char16_t(u'a' + i)) + u" with words to wrap";
      if (i % 3 == 0) large.emplace_back(static_cast<int>(text.size()), static_cast<int>(paragraph.size()));
      text += paragraph + u"\r\n";
    }
    SendMessageW(window_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    for (const auto& [start, length] : large) {
      INT pair[2] = {start + length, start};
      SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(pair));
      SendMessageW(window_, QDM_SETFONTNAME, 17, reinterpret_cast<LPARAM>(u"Liberation Serif"));
    }
    INT none[2] = {0, 0};
    SendMessageW(window_, QDM_SETSEL, 1, reinterpret_cast<LPARAM>(none));
    if (opaque) SendMessageW(window_, QDM_SETSTYLEOPTIONS, kOpaqueRequest, 0);
    QdTestPump();
  }

  // The client area painted with WM_PRINTCLIENT into a canvas clipped to `band`.
  std::vector<COLORREF> Paint(const RECT& band) {
    rendertest::Canvas canvas(kWidth, kHeight);
    HRGN clip = CreateRectRgn(band.left, band.top, band.right, band.bottom);
    SelectClipRgn(canvas.dc(), clip);
    DeleteObject(clip);
    SendMessageW(window_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
    SelectClipRgn(canvas.dc(), nullptr);
    return canvas.Pixels();
  }

  HWND window_ = nullptr;
};

// Pixels of rows [top, bottom) that differ between two pictures of the client area.
int DifferingPixels(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b, int top, int bottom) {
  int differing = 0;
  for (size_t i = static_cast<size_t>(top) * kWidth; i < static_cast<size_t>(bottom) * kWidth; ++i) {
    differing += a[i] != b[i] ? 1 : 0;
  }
  return differing;
}

TEST_F(BufferedLinePaintTest, PartOfTheWindowPaintsAsInTheWholeWindow) {
  struct Case {
    const char* name;
    bool page_view, opaque;
  };
  for (const Case c : {Case{"page view, opaque", true, true}, Case{"page view, transparent", true, false},
                       Case{"normal view, opaque", false, true}, Case{"normal view, transparent", false, false}}) {
    SCOPED_TRACE(c.name);
    Open(c.page_view, c.opaque);
    RECT client{};
    GetClientRect(window_, &client);
    const int height = client.bottom;
    const std::vector<COLORREF> whole = Paint(RECT{0, 0, kWidth, kHeight});
    const std::vector<COLORREF> white(whole.size(), 0xFFFFFF);
    EXPECT_GT(DifferingPixels(whole, white, 0, height), 2000) << "the lines show";
    // Bands that start and end inside lines, so each band's first line is cut.
    for (const auto& [top, bottom] : {std::pair{0, 97}, std::pair{97, 211}, std::pair{211, height}}) {
      const std::vector<COLORREF> part = Paint(RECT{0, top, kWidth, bottom});
      EXPECT_EQ(DifferingPixels(part, whole, top, bottom), 0) << "rows " << top << " to " << bottom;
    }
    DestroyWindow(window_);
    window_ = nullptr;
  }
}

}  // namespace
