// The system class "Static": a child window that shows its text and lets the mouse through
// to the window beneath (WM_NCHITTEST answers HTTRANSPARENT). Its text is the window text
// that DefWindowProcW keeps.
#include "qdwin/gdi.h"
#include "qdwin/gdi_text.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"
#include "user/window_class.h"

namespace qdwin::user {
namespace {

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_NCHITTEST:
      return HTTRANSPARENT;
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = BeginPaint(window, &paint);
      if (dc != nullptr) {
        WCHAR text[512];
        const int length = GetWindowTextW(window, text, 512);
        if (length > 0) {
          RECT client{};
          GetClientRect(window, &client);
          SetBkMode(dc, TRANSPARENT);
          DrawTextW(dc, text, length, &client, DT_LEFT | DT_WORDBREAK);
        }
      }
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace

WindowClass* StaticControlClass() {
  static WindowClass* c = [] {
    auto* s = new WindowClass();
    s->atom = GlobalAddAtomW(u"Static");
    s->name = u"Static";
    s->procedure = StaticProc;
    s->system = true;
    s->style = CS_GLOBALCLASS;
    return s;
  }();
  return c;
}

}  // namespace qdwin::user
