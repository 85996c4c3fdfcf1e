#include "hostkit/client_png.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace host {
namespace {

BITMAPINFO TopDown32(int width, int height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A memory DC compatible with the screen with the given DIB section selected into it.
class DibCanvas {
 public:
  explicit DibCanvas(HBITMAP bitmap) : bitmap_(bitmap) {
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    if (screen) ReleaseDC(nullptr, screen);
    if (dc_ && bitmap_) previous_ = SelectObject(dc_, bitmap_);
  }
  ~DibCanvas() {
    Deselect();
    if (dc_) DeleteDC(dc_);
  }
  DibCanvas(const DibCanvas&) = delete;
  DibCanvas& operator=(const DibCanvas&) = delete;

  bool ready() const { return previous_ != nullptr; }
  HDC dc() const { return dc_; }

 private:
  void Deselect() {
    if (previous_) SelectObject(dc_, previous_);
    previous_ = nullptr;
  }

  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

// A DIB section a picture owns: the page is painted straight into it and the encoder reads
// its bits, so no copy of the pixels is made on the window's thread.
class DibSurface : public PictureSurface {
 public:
  DibSurface(const BITMAPINFO& info, int width, int height) {
    HDC screen = GetDC(nullptr);
    void* memory = nullptr;
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (screen) ReleaseDC(nullptr, screen);
    if (bitmap_ && memory) {
      bits = static_cast<const uint32_t*>(memory);
      count = static_cast<size_t>(width) * static_cast<size_t>(height);
    }
  }
  ~DibSurface() override {
    if (bitmap_) DeleteObject(bitmap_);
  }
  DibSurface(const DibSurface&) = delete;
  DibSurface& operator=(const DibSurface&) = delete;
  HBITMAP bitmap() const { return bitmap_; }

 private:
  HBITMAP bitmap_ = nullptr;
};

}  // namespace

ClientCamera::~ClientCamera() = default;

bool ClientCamera::Capture(HWND window, Picture* picture, std::string* why) {
  RECT client = {};
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) {
    *why = "the window has no client area";
    return false;
  }
  const int width = client.right;
  const int height = client.bottom;
  const BITMAPINFO info = TopDown32(width, height);
  auto* surface = dynamic_cast<DibSurface*>(picture->surface.get());
  if (surface == nullptr || picture->width != width || picture->height != height) {
    auto fresh = std::make_shared<DibSurface>(info, width, height);
    if (fresh->bits == nullptr) {
      *why = "no DIB section for the picture";
      return false;
    }
    surface = fresh.get();
    picture->surface = std::move(fresh);
    picture->pixels = {};
  }
  picture->width = width;
  picture->height = height;
  // A fresh DC each time, so that nothing the last picture left in one carries over.
  DibCanvas canvas(surface->bitmap());
  if (!canvas.ready()) {
    *why = "no memory DC with a DIB section";
    return false;
  }
  // The parent's background under a control that paints no background of its own; it covers
  // every pixel, so the last picture leaves nothing behind either.
  FillRect(canvas.dc(), &client, GetSysColorBrush(COLOR_WINDOW));
  (void)SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  (void)GdiFlush();
  return true;
}

bool CaptureClient(HWND window, Picture* picture, std::string* why) {
  ClientCamera camera;
  return camera.Capture(window, picture, why);
}

bool SaveClientPng(HWND window, const std::string& path, std::string* why) {
  Picture picture;
  return CaptureClient(window, &picture, why) && WritePngFile(picture, path, why);
}

}  // namespace host
