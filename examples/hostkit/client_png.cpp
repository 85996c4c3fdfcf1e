#include "hostkit/client_png.h"

#include <cstdint>
#include <vector>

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
  DibCanvas(const BITMAPINFO& info, HBITMAP bitmap) : info_(info), bitmap_(bitmap) {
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
  // Reads the pixels back the way a host does, with the bitmap out of the DC.
  bool ReadPixels(std::vector<uint32_t>* pixels) {
    Deselect();
    const int height = -info_.bmiHeader.biHeight;
    // A buffer of the right size is taken as it is: GetDIBits writes every pixel.
    pixels->resize(static_cast<size_t>(info_.bmiHeader.biWidth) * static_cast<size_t>(height));
    BITMAPINFO query = info_;
    return GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height), pixels->data(), &query, DIB_RGB_COLORS) == height;
  }

 private:
  void Deselect() {
    if (previous_) SelectObject(dc_, previous_);
    previous_ = nullptr;
  }

  BITMAPINFO info_;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ previous_ = nullptr;
};

}  // namespace

ClientCamera::~ClientCamera() {
  if (bitmap_) DeleteObject(bitmap_);
}

bool ClientCamera::Capture(HWND window, Picture* picture, std::string* why) {
  RECT client = {};
  if (!GetClientRect(window, &client) || client.right <= 0 || client.bottom <= 0) {
    *why = "the window has no client area";
    return false;
  }
  const int width = client.right;
  const int height = client.bottom;
  if (!bitmap_ || width != width_ || height != height_) {
    if (bitmap_) DeleteObject(bitmap_);
    const BITMAPINFO info = TopDown32(width, height);
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (screen) ReleaseDC(nullptr, screen);
    width_ = width;
    height_ = height;
  }
  // A fresh DC each time, so that nothing the last picture left in one carries over.
  DibCanvas canvas(TopDown32(width, height), bitmap_);
  if (!canvas.ready()) {
    *why = "no memory DC with a DIB section";
    return false;
  }
  // The parent's background under a control that paints no background of its own; it covers
  // every pixel, so the last picture leaves nothing behind either.
  FillRect(canvas.dc(), &client, GetSysColorBrush(COLOR_WINDOW));
  (void)SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc()), PRF_CLIENT);
  (void)GdiFlush();
  if (!canvas.ReadPixels(&picture->pixels)) {
    *why = "GetDIBits read no pixels";
    return false;
  }
  picture->width = width;
  picture->height = height;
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
