/*
 * Keeps one editing timer for the whole process and scrolls an editor window while the mouse lies
 * near or beyond its edge. A single static state holds the timer id, its window and the last mouse
 * point, and starting, stopping and releasing all work on it. CheckAutoScrollStart starts the
 * scroll timer and stores the point; AutoScrollStep moves the scroll position by a point's
 * distance from the inner area, turned from pixels into twips.
 */
#include "edit/edit_timers.h"

#include "core/editor_instance.h"
#include "edit/selection_bits.h"
#include "layout/scrolling.h"
#include "layout/twips_mapping.h"
#include "layout/units.h"
#include "qdwin/windows.h"

namespace qd {
using namespace selection_bits;
namespace {

// The one running editing timer of the process. Only window threads touch it, inside a
// message; no lock (the timers of one process share it by definition).
struct EditTimerState {
  UINT_PTR id = 0;
  HWND window = nullptr;
  POINT point{-1, -1};
};

EditTimerState& State() {
  static EditTimerState state;
  return state;
}

// A stored zoom of 0 counts as 100 percent, which also keeps Twips from dividing by zero.
int Zoom(const CEditorInstance* instance) { return instance->zoom != 0 ? instance->zoom : 100; }

RECT InnerArea(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  // Negative amounts shrink the rectangle: a 400 by 300 client area becomes 11, 11, 389, 289.
  // Under 22 pixels wide, left passes right and no point counts as inside.
  InflateRect(&client, -kAutoScrollMargin, -kAutoScrollMargin);
  return client;
}

bool Inside(const RECT& area, POINT point) {
  return point.x >= area.left && point.x <= area.right && point.y >= area.top && point.y <= area.bottom;
}

// Pixels to twips at the resolution and the zoom (144000 = 1440 twips x 100 percent).
int32_t Twips(int32_t pixels, int dpi, int zoom) {
  // At 96 dpi and 100 percent a pixel is 15 twips, so 11 pixels give 165; at 200 percent they give
  // 82, the fraction dropped. The product is 64-bit because 32 bits overflow above 14913 pixels.
  return static_cast<int32_t>(int64_t{pixels} * 144000 / (int64_t{dpi} * zoom));
}

int ScreenDpi(HWND window, const CEditorInstance* instance, int index) {
  HDC dc = GetDC(window);
  const int dpi = GetEffectiveDpi(dc, instance, index);
  if (dc != nullptr) ReleaseDC(window, dc);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

LRESULT StartEditTimer(HWND window, CEditorInstance* /*instance*/, UINT_PTR id, UINT interval) {
  EditTimerState& state = State();
  // A timer whose window is gone holds nothing any more.
  if (state.id != 0 && !IsWindow(state.window)) state = EditTimerState{};
  // With a nonzero interval this answer looks like a successful start, so CheckAutoScrollStart
  // tests for a running timer itself first.
  if (state.id != 0) return interval;
  const UINT_PTR answer = SetTimer(window, id, interval, nullptr);
  if (answer != 0) {
    state.id = id;
    state.window = window;
  }
  return static_cast<LRESULT>(answer);
}

LRESULT StopEditTimer(HWND window, CEditorInstance* /*instance*/, UINT_PTR id) {
  const BOOL answer = KillTimer(window, id);
  EditTimerState& state = State();
  // Other windows use the same ids, so id and window must both match before the shared state is
  // cleared.
  if (state.id == id && state.window == window) state = EditTimerState{};
  return answer;
}

UINT_PTR RunningEditTimer() { return State().id; }
HWND EditTimerWindow() { return State().window; }
bool IsEditTimerRunning(UINT_PTR id) { return id != 0 && State().id == id; }
void RememberEditTimerPoint(POINT point) { State().point = point; }
POINT RememberedEditTimerPoint() { return State().point; }

void ReleaseEditTimerOf(HWND window) {
  EditTimerState& state = State();
  if (state.id == 0 || state.window != window) return;
  (void)KillTimer(window, state.id);
  state = EditTimerState{};
}

int CheckAutoScrollStart(HWND window, CEditorInstance* instance, HDC /*dc*/, POINT point) {
  if (RunningEditTimer() != 0 || Inside(InnerArea(window), point)) return 0;
  RECT client{};
  GetClientRect(window, &client);
  const int zoom = Zoom(instance);
  const int32_t width = Twips(client.right, ScreenDpi(window, instance, LOGPIXELSX), zoom);
  const int32_t height = Twips(client.bottom, ScreenDpi(window, instance, LOGPIXELSY), zoom);
  // Overflow in one direction is enough to start; only a document that fits both ways is refused.
  if (width >= instance->document_width && height >= instance->document_height) return 0;
  if (StartEditTimer(window, instance, kTimerAutoScroll, kAutoScrollIntervalMs) == 0) return 0;
  RememberEditTimerPoint(point);
  return 1;
}

int AutoScrollStep(HWND window, CEditorInstance* instance, POINT point, int /*flag*/) {
  // 1.
  const RECT inner = InnerArea(window);
  if (Inside(inner, point)) return 0;
  // 2.
  const int zoom = Zoom(instance);
  const int dpi_x = ScreenDpi(window, instance, LOGPIXELSX);
  const int dpi_y = ScreenDpi(window, instance, LOGPIXELSY);
  // Signed distance past the nearer inner edge: with edges at 11 and 389, x 400 gives 11 and x 5
  // gives -6, so a mouse farther out scrolls by more.
  const int32_t dx = point.x < inner.left ? point.x - inner.left : point.x > inner.right ? point.x - inner.right : 0;
  const int32_t dy = point.y < inner.top ? point.y - inner.top : point.y > inner.bottom ? point.y - inner.bottom : 0;
  RECT client{};
  GetClientRect(window, &client);
  HDC dc = GetDC(window);
  if (dc != nullptr) (void)SetTwipsMapping(dc, instance->scroll_x, zoom, 1, instance);
  // 3.
  if ((instance->view_mode & kViewScrollsHorizontally) != 0 && dx != 0 &&
      Twips(client.right, dpi_x, zoom) < instance->document_width) {
    (void)ScrollHorizontally(window, instance, dc, kScrollToPosition, instance->scroll_x + Twips(dx, dpi_x, zoom),
                             nullptr, false, 0);
  }
  // 4.
  if ((instance->view_mode & kViewScrollsVertically) != 0 && dy != 0 &&
      Twips(client.bottom, dpi_y, zoom) < instance->document_height) {
    (void)ScrollVertically(window, instance, dc, kScrollToPosition, instance->scroll_y + Twips(dy, dpi_y, zoom),
                           nullptr, false, 0);
  }
  if (dc != nullptr) ReleaseDC(window, dc);
  return 1;
}

}  // namespace qd
