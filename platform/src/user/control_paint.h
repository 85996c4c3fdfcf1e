// The flat look the standard controls paint themselves with on the screen: solid fills and
// one-pixel frames in system colours, the text in the control's font. Hosts that draw
// dialogs themselves read the controls' state instead.
#pragma once

#include <string>

#include "qdwin/controls.h"
#include "qdwin/gdi.h"
#include "qdwin/gdi_text.h"
#include "user/system_classes.h"

namespace qdwin::user {

inline void FillColour(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return;
  FillRect(dc, &rect, brush);
  DeleteObject(brush);
}

inline void FrameColour(HDC dc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return;
  FrameRect(dc, &rect, brush);
  DeleteObject(brush);
}

inline std::u16string WindowText(HWND hwnd) {
  const int length = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(got < 0 ? 0 : got));
  return text;
}

// The text in the control's font, transparent, in the given colour.
inline void DrawControlText(HDC dc, HWND control, const std::u16string& text, RECT rect, UINT format,
                            COLORREF colour) {
  if (text.empty()) return;
  HGDIOBJ old = SelectObject(dc, ControlFont(control));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format);
  SelectObject(dc, old);
}

// Runs `paint` on the DC of WM_PAINT, or of WM_PRINT / WM_PRINTCLIENT (wparam).
template <typename Paint>
LRESULT PaintControl(HWND hwnd, UINT message, WPARAM wparam, Paint paint) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc != nullptr) paint(dc);
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (wparam != 0) paint(reinterpret_cast<HDC>(wparam));
  return 0;
}

inline bool IsPaintMessage(UINT message) {
  return message == WM_PAINT || message == WM_PRINTCLIENT || message == WM_PRINT;
}

}  // namespace qdwin::user
