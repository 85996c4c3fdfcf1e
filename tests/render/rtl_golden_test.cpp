// A short right-to-left paragraph painted at 96 dpi and compared with its stored picture
// (QD_UPDATE_GOLDEN=1 writes the picture instead).
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/module_startup.h"
#include "core/module_state.h"
#include "qd34.h"
#include "qdwin/test.h"
#include "render_test_support.h"

namespace {

using rendertest::Canvas;

// Paints Hebrew text in an editor window, reads the result back from a memory bitmap and counts
// the pixels that stray from a PNG. The fixture starts the module before the window is created and
// shuts it down after the test body. Pixels travel as a top-down COLORREF vector that WritePicture
// and DifferingPixels both index as y * kWidth + x. Window, canvas and PNG share these two
// dimensions, so changing them calls for a new stored picture.
constexpr int kWidth = 320, kHeight = 160;

constexpr char16_t kHebrew[] =
    u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD. \u05D6\u05D5\u05D4\u05D9 \u05E4\u05E1\u05E7\u05D4 "
    u"\u05E7\u05E6\u05E8\u05D4 \u05D1\u05E2\u05D1\u05E8\u05D9\u05EA, \u05E9\u05E0\u05DB\u05EA\u05D1\u05EA "
    u"\u05DE\u05D9\u05DE\u05D9\u05DF \u05DC\u05E9\u05DE\u05D0\u05DC.";

class RtlGolden : public ::testing::Test {
 protected:
  void SetUp() override {
    // Replaces the whole state first, so that InitModule does not start from what an earlier test
    // left behind.
    qd::GetModuleState() = qd::ModuleState{};
    qd::InitModule();
  }
  void TearDown() override { qd::ShutdownModule(); }
};

void WritePicture(const std::vector<COLORREF>& pixels, const std::string& path) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(out));
  // Cairo gives the stride in bytes and may pad rows, so rows are stepped in 32-bit words rather
  // than by kWidth.
  const int stride = cairo_image_surface_get_stride(out) / 4;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const COLORREF c = pixels[static_cast<size_t>(y * kWidth + x)];
      // COLORREF keeps red in the low byte, RGB24 in bits 16 to 23, so red and blue trade places:
      // 0x000000FF becomes 0x00FF0000.
      data[y * stride + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
  }
  cairo_surface_mark_dirty(out);
  EXPECT_EQ(cairo_surface_write_to_png(out, path.c_str()), CAIRO_STATUS_SUCCESS) << path;
  cairo_surface_destroy(out);
}

// Pixels farther than the tolerance from the stored picture, or -1 when it cannot be read.
int DifferingPixels(const std::vector<COLORREF>& pixels, const std::string& path) {
  cairo_surface_t* stored = cairo_image_surface_create_from_png(path.c_str());
  if (cairo_surface_status(stored) != CAIRO_STATUS_SUCCESS || cairo_image_surface_get_width(stored) != kWidth ||
      cairo_image_surface_get_height(stored) != kHeight) {
    cairo_surface_destroy(stored);
    return -1;
  }
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(stored));
  const int stride = cairo_image_surface_get_stride(stored) / 4;
  int off = 0;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const COLORREF c = pixels[static_cast<size_t>(y * kWidth + x)];
      const uint32_t s = data[y * stride + x];
      const int dr = std::abs(static_cast<int>(GetRValue(c)) - static_cast<int>((s >> 16) & 0xFF));
      const int dg = std::abs(static_cast<int>(GetGValue(c)) - static_cast<int>((s >> 8) & 0xFF));
      const int db = std::abs(static_cast<int>(GetBValue(c)) - static_cast<int>(s & 0xFF));
      // One channel is enough: a difference of 48 passes, 49 counts, and the pixel counts once
      // however many channels are off.
      off += (dr > 48 || dg > 48 || db > 48) ? 1 : 0;
    }
  }
  cairo_surface_destroy(stored);
  return off;
}

TEST_F(RtlGolden, HebrewParagraphMatchesItsStoredPicture) {
  HWND editor = CreateWindowExW(0, u"QD34", u"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr,
                                nullptr, nullptr);
  ASSERT_NE(editor, nullptr);
  SendMessageW(editor, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(kHebrew));
  QdTestPump();
  Canvas canvas(kWidth, kHeight);
  SendMessageW(editor, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  const std::vector<COLORREF> pixels = canvas.Pixels();
  const std::string path = std::string(QD_SOURCE_DIR) + "/tests/render/golden/hebrew_paragraph.png";
  // Any value selects writing, even an empty one, and that run compares nothing.
  if (std::getenv("QD_UPDATE_GOLDEN")) {
    WritePicture(pixels, path);
  } else {
    const int off = DifferingPixels(pixels, path);
    // Must come before the upper limit, which -1 would pass as if the pictures matched.
    ASSERT_GE(off, 0) << path;
    // 320 * 160 / 200 allows 256 pixels, half a percent of the picture.
    EXPECT_LE(off, kWidth * kHeight / 200) << off << " pixels differ";
  }
  DestroyWindow(editor);
}

}  // namespace
