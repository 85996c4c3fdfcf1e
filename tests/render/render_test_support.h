// Helpers of the render tests: a memory bitmap to draw on and read back, an SVG document whose
// text is taken with the two-call protocol, a process font table for fonts by id, and a window's
// client area as painted.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/instance_access.h"
#include "core/process_tables.h"
#include "qdsvggen.h"
#include "qdwin/windows.h"
#include "store/char_runs.h"
#include "store/font_table.h"
#include "store/text_block.h"
#include "support/svg_block.h"
#include "support/utf8_text.h"

namespace rendertest {

// A 32-bit bitmap selected into a memory DC, cleared to white.
class Canvas {
 public:
  Canvas(int width, int height) : width_(width), height_(height) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    Clear(0xFFFFFF);
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  HDC dc() const { return dc_; }
  void Clear(COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    RECT all = {0, 0, width_, height_};
    FillRect(dc_, &all, brush);
    DeleteObject(brush);
  }
  COLORREF Pixel(int x, int y) const { return GetPixel(dc_, x, y) & 0xFFFFFF; }
  // Every pixel, row by row from the top, as COLORREF (read in one GetDIBits call).
  std::vector<COLORREF> Pixels() const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width_;
    info.bmiHeader.biHeight = -height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<RGBQUAD> bits(static_cast<size_t>(width_) * static_cast<size_t>(height_));
    GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height_), bits.data(), &info, DIB_RGB_COLORS);
    std::vector<COLORREF> all;
    all.reserve(bits.size());
    for (const RGBQUAD& q : bits) all.push_back(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    return all;
  }
  int CountColour(COLORREF colour) const {
    int n = 0;
    for (COLORREF c : Pixels()) n += c == colour ? 1 : 0;
    return n;
  }

 private:
  int width_, height_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
};

class SvgDocument {
 public:
  explicit SvgDocument(RECT box = {0, 0, 20000, 20000}) : handle_(SVG_Create(&box)) {}
  ~SvgDocument() {
    if (handle_) (void)SVG_Delete(handle_);
  }
  SvgDocument(const SvgDocument&) = delete;
  SvgDocument& operator=(const SvgDocument&) = delete;
  HSVGDOC get() const { return handle_; }

  // The SVG text as UTF-8.
  std::string Text() {
    const INT length = SVG_Close(handle_, nullptr, 0);
    if (length <= 0) return {};
    std::vector<WCHAR> buffer(static_cast<size_t>(length) + 1, 0);
    (void)SVG_Close(handle_, buffer.data(), length + 1);
    return ToUtf8(std::u16string(buffer.data(), static_cast<size_t>(length)));
  }

 private:
  HSVGDOC handle_;
};

using qdtest::CountOccurrences;

// The characters of every <text> element, in order.
inline std::string TextContents(const std::string& svg) {
  std::string contents;
  for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const size_t open = svg.find('>', at);
    const size_t close = svg.find("</text>", open);
    if (open == std::string::npos || close == std::string::npos) break;
    contents += svg.substr(open + 1, close - open - 1);
  }
  return contents;
}

// Gives the process a font table for the test's lifetime when module start-up did not.
class FontTableScope {
 public:
  FontTableScope() {
    if (!qd::GetProcessTables().fonts) {
      qd::GetProcessTables().fonts = new qd::CFontTable();
      owned_ = true;
    }
  }
  ~FontTableScope() {
    if (owned_) {
      delete qd::GetProcessTables().fonts;
      qd::GetProcessTables().fonts = nullptr;
    }
  }
  FontTableScope(const FontTableScope&) = delete;
  FontTableScope& operator=(const FontTableScope&) = delete;

 private:
  bool owned_ = false;
};

inline LOGFONTW Face(const char16_t* name, LONG height, LONG weight = 400) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  for (int i = 0; name[i] && i < LF_FACESIZE - 1; ++i) font.lfFaceName[i] = name[i];
  return font;
}

// What a window's client area shows, painted with WM_PRINTCLIENT over white (what a parent
// would have painted behind a transparent window), as colours row by row.
struct ClientPicture {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;

  COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  // How many pixels of the rectangle (cut to the picture) have the colour.
  int Count(const RECT& r, COLORREF colour) const {
    int n = 0;
    for (int y = r.top < 0 ? 0 : r.top; y < (r.bottom < height ? r.bottom : height); ++y) {
      for (int x = r.left < 0 ? 0 : r.left; x < (r.right < width ? r.right : width); ++x) n += At(x, y) == colour;
    }
    return n;
  }
};

inline ClientPicture PaintClient(HWND window, int width, int height) {
  Canvas canvas(width, height);
  SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  return ClientPicture{width, height, canvas.Pixels()};
}

// "line b", "line c", ... one a line, `count` lines apart by CR LF.
inline std::u16string LetteredLines(int count) {
  std::u16string text;
  for (int i = 1; i <= count; ++i) {
    text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    if (i < count) text += u"\r\n";
  }
  return text;
}

// Character `at` (1-based) of the window's first block becomes a page-number field.
inline void MakePageNumberField(HWND window, uint16_t at) {
  qd::LockedInstance instance(window);
  qd::CTextBlock* block = instance->first_block;
  qd::CharAttributes change;
  qd::InitCharAttributes(&change, &block->Run(1));
  change.flag = 0;
  change.field_id = 1;
  change.field_type = 3;
  change.field_value = 0;
  int16_t font = block->Run(1).font_id;
  ASSERT_EQ(qd::ProcessFontTable()->TryAddRef(&font), qd::kOk);
  ASSERT_EQ(qd::SetRunFormat(block, font, at, 1, change), qd::kOk);
  instance->field_count = 1;
}

// A visible top-level window of a class of its own that editors under test are children of.
inline HWND CreateParentWindow(const char16_t* class_name, WNDPROC procedure, int x, int y, int width, int height) {
  WNDCLASSEXW parent_class{};
  parent_class.cbSize = sizeof parent_class;
  parent_class.lpfnWndProc = procedure;
  parent_class.lpszClassName = class_name;
  RegisterClassExW(&parent_class);
  return CreateWindowExW(0, class_name, u"", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr, nullptr,
                         nullptr);
}

}  // namespace rendertest
