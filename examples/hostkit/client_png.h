// A picture of an editor window's client area as a host takes one: WM_PRINTCLIENT into a
// memory DC holding a 32-bit top-down DIB section, whose bits are written as PNG. The bitmap starts in the window colour, as the parent would show
// under a control that paints no background. Every GDI object made here is gone on return.
#pragma once

#include <string>

#include "hostkit/png_file.h"
#include "qdwin/windows.h"

namespace host {

// Takes client-area pictures one after another, each painted straight into a DIB section
// the picture owns, made once per picture: a picture handed back for the next page keeps its
// section (a fresh one costs more than the painting of a page), and the encoder reads the
// section's bits after GdiFlush, so the pixels are never copied.
class ClientCamera {
 public:
  ClientCamera() = default;
  ~ClientCamera();
  ClientCamera(const ClientCamera&) = delete;
  ClientCamera& operator=(const ClientCamera&) = delete;
  // The client area's pixels (into the picture's own section when it has one of that size);
  // false with *why set when a step fails.
  [[nodiscard]] bool Capture(HWND window, Picture* picture, std::string* why);
};

// One picture with a camera of its own.
[[nodiscard]] bool CaptureClient(HWND window, Picture* picture, std::string* why);
// Writes the client area as PNG at `path`; false with *why set when a step fails.
[[nodiscard]] bool SaveClientPng(HWND window, const std::string& path, std::string* why);

}  // namespace host
