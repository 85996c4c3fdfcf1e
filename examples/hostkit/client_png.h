// A picture of an editor window's client area as a host takes one: WM_PRINTCLIENT into a
// memory DC holding a 32-bit top-down DIB section, the pixels read back with GetDIBits and
// written as PNG. The bitmap starts in the window colour, as the parent would show
// under a control that paints no background. Every GDI object made here is gone on return.
#pragma once

#include <string>

#include "hostkit/png_file.h"
#include "qdwin/windows.h"

namespace host {

// Takes client-area pictures one after another into one DIB section, made again only when
// the client size changes (a fresh section costs more than the painting of a page).
class ClientCamera {
 public:
  ClientCamera() = default;
  ~ClientCamera();
  ClientCamera(const ClientCamera&) = delete;
  ClientCamera& operator=(const ClientCamera&) = delete;
  // The client area's pixels (into the picture's own buffer when it has one of that size);
  // false with *why set when a step fails.
  [[nodiscard]] bool Capture(HWND window, Picture* picture, std::string* why);

 private:
  HBITMAP bitmap_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

// One picture with a camera of its own.
[[nodiscard]] bool CaptureClient(HWND window, Picture* picture, std::string* why);
// Writes the client area as PNG at `path`; false with *why set when a step fails.
[[nodiscard]] bool SaveClientPng(HWND window, const std::string& path, std::string* why);

}  // namespace host
