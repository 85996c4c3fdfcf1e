// Object window behaviour (see object_window_proc.h).
#include "objects/object_window_proc.h"

#include <algorithm>

#include "core/hosted_mode.h"
#include "objects/object_list.h"
#include "objects/object_selection_frame.h"
#include "objects/object_watcher.h"
#include "qd34.h"
#include "qdwin/gdi.h"
#include "qdwin/kernel.h"
#include "qdwin/user.h"

namespace qd {

namespace {

// Turns the mouse and paint messages of an object window into moving, sizing and selecting,
// steered by the flag bits of its watcher word. HandleObjectWindowMessage is the entry: a press
// goes to ButtonDown, which picks a mode and calls BeginTracking, mouse moves go to TrackTo, and
// the release goes to EndTracking, which gives the window its new rectangle. They share one static
// TrackState, whose nonzero mode marks a running drag. Until the release just a frame follows the
// mouse, inverted here or left to the parent, which hears of the steps through WM_COMMAND codes.
constexpr UINT kObjSelect = 2058;
constexpr UINT kObjGetTrackRect = 2131;
constexpr UINT kObjToggleTrackFrame = 2134;
constexpr uint32_t kTopBits = 0xF0000000u;

struct TrackState {
  int mode = 0;  // 1 sizing, 3 sizing keeping the aspect ratio at corners, 2 moving only
  // Has two meanings: with a sizing handle the track sizes are window widths and heights, but when
  // moving they are the lowest and highest screen positions the pointer may take.
  MINMAXINFO limits{};
  POINT last{}, start{};
  RECT rect{};
  HCURSOR cursor = nullptr;
  HWND window = nullptr;
  int hit = 0;
  bool frame_drawn = false;
  bool moved = false;
  // Width as a percentage of height, 200 for a window of 200 by 100. Zero means that the sides are
  // sized independently.
  int ratio = 0;
  RECT start_rect{};
  // Set when a button press was handed to the editor, so that the matching release follows it
  // there.
  bool forwarded = false;
};

TrackState& Track() {
  static TrackState state;
  return state;
}

uint32_t WatchOf(HWND window) {
  ErrorCode ignored = kOk;
  return ReadObjectWatcherData(window, 2, 0, &ignored);
}

// The frame after the window painted, clipped to a region of the screen: on its client area
// within what was damaged, or along the whole window.
void PaintSelectionFrame(HWND window, uint32_t watch, HRGN clip, DWORD how) {
  // In a whole-window DC the origin is the window's corner, so the area is the window rectangle
  // shifted to 0,0; otherwise it is the client rectangle.
  if (!IsWindowVisible(window)) return;
  HDC dc = GetDCEx(window, clip, how | DCX_CACHE);
  if (dc == nullptr) return;
  RECT area{};
  if (how & DCX_WINDOW) {
    RECT w{};
    GetWindowRect(window, &w);
    area = RECT{0, 0, w.right - w.left, w.bottom - w.top};
  } else {
    GetClientRect(window, &area);
  }
  DrawSelectionFrame(dc, area, watch);
  ReleaseDC(window, dc);
}

// The client area on the screen, as a new region.
HRGN ClientRegionOnScreen(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
  return CreateRectRgnIndirect(&client);
}

int Resolution(uint32_t watch) {
  // The low word of the watcher data holds the resolution; zero falls back to 96.
  const int dpi = static_cast<int>(watch & 0xFFFF);
  return dpi > 0 ? dpi : 96;
}

// Either the state as of the last message read or the state at this moment counts as pressed.
bool KeyDown(int key) { return ((GetKeyState(key) | GetAsyncKeyState(key)) & 0x8000) != 0; }

void SendCode(HWND window, UINT code) {
  // The send is synchronous: the parent's handler has finished, and may have changed or destroyed
  // the window, before the caller goes on. Without a parent the code is dropped.
  const HWND parent = GetParent(window);
  if (parent == nullptr) return;
  const auto id = static_cast<WPARAM>(GetDlgCtrlID(window) & 0xFFFF);
  SendMessageW(parent, WM_COMMAND, (static_cast<WPARAM>(code) << 16) | id, reinterpret_cast<LPARAM>(window));
}

HWND ReferenceWindow(HWND window, uint32_t watch) {
  // The window whose client area bounds a drag and carries the inverted frame. For an object in a
  // header or footer that is the grandparent, if there is one.
  const HWND parent = GetParent(window);
  if ((watch & kWatchInHeaderFooter) && parent && GetParent(parent)) return GetParent(parent);
  return parent;
}

// The hit code of a screen point.
int HitTestScreen(HWND window, uint32_t watch, POINT screen) {
  RECT w{};
  GetWindowRect(window, &w);
  return HitTestObjectRect(watch, w.right - w.left, w.bottom - w.top, POINT{screen.x - w.left, screen.y - w.top});
}

POINT ScreenPoint(HWND window, UINT message, LPARAM lparam) {
  // The listed messages carry client coordinates, while their non-client counterparts already
  // carry screen coordinates. A new client mouse message passed to this function must be added to
  // the list.
  POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  const bool client = message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_LBUTTONUP ||
                      message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDOWN;
  if (client) ClientToScreen(window, &p);
  return p;
}

// Whether the editor has a line of text under the screen point.
bool EditorClaims(HWND window, POINT screen) {
  const HWND parent = GetParent(window);
  if (parent == nullptr) return false;
  POINT p = screen;
  ScreenToClient(parent, &p);
  return SendMessageW(parent, QDM_LINEFROMPOINT, 1, reinterpret_cast<LPARAM>(&p)) != 0;
}

void Forward(HWND window, UINT message, WPARAM wparam, POINT screen) {
  const HWND parent = GetParent(window);
  POINT p = screen;
  ScreenToClient(parent, &p);
  SendMessageW(parent, message, wparam, MAKELPARAM(p.x, p.y));
}

// Inverts the pixels along the edge of t.rect, so a second call with the same rectangle removes
// the frame again. Calls must therefore pair up on an unchanged rectangle, or traces stay on the
// screen.
void InvertFrame(const TrackState& t) {
  if (!IsWindowVisible(t.window)) return;
  const uint32_t watch = WatchOf(t.window);
  const HWND reference = ReferenceWindow(t.window, watch);
  // Over the object windows too: the frame follows the dragged window across them.
  const HDC dc = GetDCEx(reference, nullptr, DCX_CACHE | DCX_PARENTCLIP);
  if (dc == nullptr) return;
  RECT r = t.rect;
  MapWindowPoints(nullptr, reference, reinterpret_cast<POINT*>(&r), 2);
  // 30 twips at 1440 to the inch: 2 pixels at 96 dpi, and at least 1 at low resolutions.
  const int b = std::max(1, MulDiv(30, Resolution(watch), 1440));
  const int w = r.right - r.left;
  const int h = r.bottom - r.top;
  // The four strips run round the rectangle, each one stopping short of a corner that its
  // neighbour covers. A corner inverted twice would show no frame.
  PatBlt(dc, r.left, r.top, w - b, b, DSTINVERT);
  PatBlt(dc, r.right - b, r.top, b, h - b, DSTINVERT);
  PatBlt(dc, r.left + b, r.bottom - b, w - b, b, DSTINVERT);
  PatBlt(dc, r.left, r.top + b, b, h - b, DSTINVERT);
  ReleaseDC(reference, dc);
}

void ShowFrame(TrackState& t, uint32_t watch) {
  // A parent that shows the frame itself gets a code instead and can fetch the rectangle with
  // kObjGetTrackRect. In both cases frame_drawn is set, which EndTracking takes as the sign that
  // there is a rectangle to apply.
  if (watch & kWatchParentFrame) {
    SendCode(t.window, QDON_TRACKRECT);
  } else {
    InvertFrame(t);
  }
  t.frame_drawn = true;
}

LPCWSTR CursorFor(int hit) {
  switch (hit) {
    case HTCAPTION: return IDC_SIZEALL;
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    // Reached for the top right and bottom left corners.
    default: return IDC_SIZENESW;
  }
}

// Relies on the eight sizing codes being consecutive, from HTLEFT (10) to HTBOTTOMRIGHT (17).
bool IsHandle(int hit) { return hit >= HTLEFT && hit <= HTBOTTOMRIGHT; }

void BeginTracking(HWND window, uint32_t watch, int hit, POINT p) {
  // Mode, window and cursor must already be set by ButtonDown; the rest of the state is filled
  // here, in screen coordinates.
  TrackState& t = Track();
  RECT w{};
  GetWindowRect(window, &w);
  const HWND reference = ReferenceWindow(window, watch);
  RECT pr{};
  GetClientRect(reference, &pr);
  MapWindowPoints(reference, nullptr, reinterpret_cast<POINT*>(&pr), 2);
  t.start_rect = w;
  t.hit = hit;
  // 300 by 200 gives 150. Zero height gives 0, and so does a window over a hundred times taller
  // than wide, which is then sized freely even in mode 3.
  t.ratio = t.mode == 3 && (w.bottom - w.top) > 0 ? (w.right - w.left) * 100 / (w.bottom - w.top) : 0;
  t.limits = MINMAXINFO{};
  if (IsHandle(hit)) {
    const bool west = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
    const bool east = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
    const bool north = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
    const bool south = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
    // The largest size reaches from the edge that stays put to the border of the reference
    // window's client area. An axis the handle does not move gets 0, and TrackTo never uses it.
    t.limits.ptMaxTrackSize.x = west ? w.right - pr.left : east ? pr.right - w.left : 0;
    t.limits.ptMaxTrackSize.y = north ? w.bottom - pr.top : south ? pr.bottom - w.top : 0;
    t.limits.ptMinTrackSize = POINT{3, 3};
    // The window may change these limits before the drag starts, so they must be filled in first.
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&t.limits));
    if (t.ratio > 0) {
      const int r = t.ratio;
      // Raises one minimum until both fit the ratio. With ratio 200 and a minimum of 3 by 3, m is
      // max(600, 300) = 600, giving 6 by 3.
      const int m = std::max(r * t.limits.ptMinTrackSize.y, t.limits.ptMinTrackSize.x * 100);
      t.limits.ptMinTrackSize = POINT{m / 100, m / r};
      if (t.limits.ptMaxTrackSize.x != 0 && t.limits.ptMaxTrackSize.y != 0) {
        // Lowers one maximum in the same way: ratio 200 and 400 by 100 give g = min(40000, 20000)
        // = 20000, so 200 by 100. Were the limits out of ratio, clamping the two edges separately
        // would distort the window.
        const int g = std::min(t.limits.ptMaxTrackSize.x * 100, t.limits.ptMaxTrackSize.y * r);
        t.limits.ptMaxTrackSize = POINT{g / 100, g / r};
      }
    }
  } else if (t.mode == 2) {
    // Moving only: the window may leave the client area until a strip as wide or high as a scroll
    // bar remains. With the window at 100 to 200, the client area at 0 to 500, the pointer at 150
    // and a bar of 17, the lowest pointer x is 150 + 0 + 17 - 200 = -33, which puts the right edge
    // at 17.
    const int cx = GetSystemMetrics(SM_CXVSCROLL);
    const int cy = GetSystemMetrics(SM_CYHSCROLL);
    t.limits.ptMinTrackSize = POINT{p.x + pr.left + cx - w.right, p.y + pr.top + cy - w.bottom};
    t.limits.ptMaxTrackSize = POINT{p.x + pr.right - cx - w.left, p.y + pr.bottom - cy - w.top};
  } else {
    // A sizeable window dragged by its band stays inside the client area. With the window at 100
    // to 200, the area at 0 to 500 and the pointer at 150, x may run from 50 to 450. A window
    // already hanging over a border can stay there but go no further out.
    t.limits.ptMinTrackSize = POINT{p.x + std::min(pr.left, w.left) - w.left, p.y + std::min(pr.top, w.top) - w.top};
    t.limits.ptMaxTrackSize =
        POINT{p.x + std::max(w.right, pr.right) - w.right, p.y + std::max(w.bottom, pr.bottom) - w.bottom};
  }
  t.rect = w;
  t.frame_drawn = false;
  t.moved = false;
  t.start = t.last = p;
  // For a selectable object the frame waits for the first change of the rectangle, so a plain
  // click ends without a move. Otherwise it shows at once, and even an unmoved release reports a
  // move or size.
  if ((watch & kWatchSelectable) == 0) ShowFrame(t, watch);
  if (watch & kWatchParentCapture) {
    SendCode(window, QDON_CAPTUREMOUSE);
  } else {
    SetCapture(window);
  }
  SendCode(window, QDON_TRACKSTART);
}

void TrackTo(POINT q) {
  TrackState& t = Track();
  const uint32_t watch = WatchOf(t.window);
  // A copy, because the steps below change t.rect and the old frame has to be inverted at its
  // former place.
  const RECT before = t.rect;
  const MINMAXINFO& m = t.limits;
  const int min_w = m.ptMinTrackSize.x;
  const int min_h = m.ptMinTrackSize.y;
  const int max_w = m.ptMaxTrackSize.x;
  const int max_h = m.ptMaxTrackSize.y;
  // Each of these moves one edge and holds the opposite one, keeping the distance between them
  // within the limits.
  auto left = [&](int x) { t.rect.left = std::min(std::max(x, t.rect.right - max_w), t.rect.right - min_w); };
  auto right = [&](int x) { t.rect.right = std::min(std::max(t.rect.left + min_w, x), t.rect.left + max_w); };
  auto top = [&](int y) { t.rect.top = std::min(std::max(y, t.rect.bottom - max_h), t.rect.bottom - min_h); };
  auto bottom = [&](int y) { t.rect.bottom = std::min(std::max(t.rect.top + min_h, y), t.rect.top + max_h); };
  const RECT& s = t.start_rect;
  const int r = t.ratio;
  switch (t.hit) {
    case HTCAPTION: {
      // The upper bound is raised to the lower one because std::clamp requires an ordered pair,
      // and a small client area can make the limits cross.
      q.x = std::clamp(q.x, m.ptMinTrackSize.x, std::max(m.ptMinTrackSize.x, m.ptMaxTrackSize.x));
      q.y = std::clamp(q.y, m.ptMinTrackSize.y, std::max(m.ptMinTrackSize.y, m.ptMaxTrackSize.y));
      // A shift of one pixel does not count as a drag. The first real step is measured from the
      // start, so nothing is lost: pressed at 100, the window stays at 101 and moves by 2 at 102.
      // Later steps add the distance from the last position.
      if (t.moved) {
        OffsetRect(&t.rect, q.x - t.last.x, q.y - t.last.y);
      } else if (std::abs(q.x - t.start.x) > 1 || std::abs(q.y - t.start.y) > 1) {
        OffsetRect(&t.rect, q.x - t.start.x, q.y - t.start.y);
        t.moved = true;
      }
      break;
    }
    case HTLEFT: left(q.x); break;
    case HTRIGHT: right(q.x); break;
    case HTTOP: top(q.y); break;
    case HTBOTTOM: bottom(q.y); break;
    case HTTOPLEFT:
      if (r > 0) {
        // Both inward distances are brought to one scale and the smaller wins, so the axis pulled
        // out further decides. With ratio 200 and the pointer 20 left and 20 up, v = min(-2000,
        // -4000) = -4000: the top moves up 20 and the left edge 40. Measuring from start_rect
        // keeps rounding from piling up over many moves.
        const int v = std::min((q.x - s.left) * 100, r * (q.y - s.top));
        q.y = s.top + v / r;
        q.x = s.left + v / 100;
      }
      top(q.y);
      left(q.x);
      break;
    case HTTOPRIGHT:
      if (r > 0) {
        const int v = std::min((s.right - q.x) * 100, r * (q.y - s.top));
        q.y = s.top + v / r;
        q.x = s.right - v / 100;
      }
      top(q.y);
      right(q.x);
      break;
    case HTBOTTOMLEFT:
      if (r > 0) {
        const int v = std::min((q.x - s.left) * 100, r * (s.bottom - q.y));
        q.x = s.left + v / 100;
        q.y = s.bottom - v / r;
      }
      bottom(q.y);
      left(q.x);
      break;
    case HTBOTTOMRIGHT:
      if (r > 0) {
        // Distances count inward here too, so outward is negative. With ratio 150, 30 to the right
        // and 10 down give v = min(-3000, -1500) = -3000, which grows the window by 30 by 20.
        const int v = std::min((s.right - q.x) * 100, r * (s.bottom - q.y));
        q.x = s.right - v / 100;
        q.y = s.bottom - v / r;
      }
      bottom(q.y);
      right(q.x);
      break;
    default: break;
  }
  // An unchanged rectangle, for instance with the pointer beyond a limit, causes neither drawing
  // nor a code to the parent.
  if (!EqualRect(&before, &t.rect)) {
    if (watch & kWatchParentFrame) {
      SendCode(t.window, QDON_TRACKRECT);
    } else {
      if (t.frame_drawn) {
        // Inverting a copy that holds the former rectangle erases the old frame before the new one
        // is drawn.
        TrackState old = t;
        old.rect = before;
        InvertFrame(old);
      }
      InvertFrame(t);
    }
    t.frame_drawn = true;
  }
  // This is the position after limiting, so the window does not jump ahead while the pointer is
  // outside the permitted range.
  t.last = q;
}

void EndTracking() {
  TrackState& t = Track();
  const HWND window = t.window;
  const uint32_t watch = WatchOf(window);
  // Capture is given back the way BeginTracking took it. The parent then hears QDON_TRACKEND while
  // the state is still intact, so kObjGetTrackRect still answers with the final rectangle.
  if (watch & kWatchParentCapture) {
    SendCode(window, QDON_RELEASEMOUSE);
  } else if (GetCapture() == window) {
    ReleaseCapture();
  }
  SendCode(window, QDON_TRACKEND);
  if (t.frame_drawn) {
    // The frame must go before the window moves, since the second inversion needs the same pixels
    // underneath.
    if ((watch & kWatchParentFrame) == 0) InvertFrame(t);
    const HWND parent = GetParent(window);
    RECT r = t.rect;
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    if (watch & kWatchMoveRepaint) {
      MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    } else {
      // Read before the move, because afterwards the old place is no longer known. The move itself
      // draws nothing; the parent's old and new areas are then invalidated with their children.
      RECT old{};
      GetWindowRect(window, &old);
      MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&old), 2);
      SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                   SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
      if (!EqualRect(&old, &r)) {
        RedrawWindow(parent, &old, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
        RedrawWindow(parent, &r, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_ALLCHILDREN);
      }
    }
    // HTBOTTOM lies between the corner codes, so the range test has to leave it out.
    const bool corner = t.hit >= HTTOPLEFT && t.hit <= HTBOTTOMRIGHT && t.hit != HTBOTTOM;
    // A side handle ignores the ratio, so it reports an ordinary sizing even in mode 3.
    const UINT code = t.hit == HTCAPTION ? QDON_MOVED : (corner && t.mode == 3) ? QDON_SIZEDPROPORTIONAL : QDON_SIZED;
    const HCURSOR cursor = t.cursor;
    // The state is cleared before the last code goes out, so the parent's handler finds no drag
    // running and a new one can begin. The cursor is copied out first for the same reason.
    t = TrackState{};
    if (cursor) SetCursor(cursor);
    SendCode(window, code);
    return;
  }
  if (t.cursor) SetCursor(t.cursor);
  t = TrackState{};
}

void AbandonTracking() {
  // Ends a drag without moving the window or sending a code; WM_DESTROY calls it for the tracked
  // window.
  TrackState& t = Track();
  if (t.cursor) SetCursor(t.cursor);
  if (GetCapture() == t.window) ReleaseCapture();
  // A window that goes away mid-drag cannot report its release through its parent.
  ReleaseObjectCaptureWindow(t.window);
  t = TrackState{};
}

// WM_NCHITTEST and QDM_HITTEST; -1 when the window's own procedure answers.
int ObjectNcHitTest(HWND window, uint32_t watch, POINT screen) {
  // Holding Alt or Ctrl, or having none of the four highest bits set, leaves the answer to the
  // window's own procedure.
  if (KeyDown(VK_MENU) || KeyDown(VK_CONTROL) || (watch & kTopBits) == 0) return -1;
  int h = HitTestScreen(window, watch, screen);
  if (h == HTCLIENT) {
    // A movable object without an inner client area answers as a caption over its whole inside, so
    // it can be dragged anywhere.
    h = (watch & kWatchMovable) && !(watch & kWatchInnerClient) ? HTCAPTION : HTCLIENT;
  } else if (h == HTCAPTION) {
    if (!(watch & kWatchMovable)) h = HTCLIENT;
  } else if (!(watch & kWatchSizeable)) {
    h = (watch & kWatchMovable) ? HTCAPTION : HTCLIENT;
  }
  // Handles keep priority over the text. The question costs a message to the parent, so it comes
  // after the cheaper tests.
  if ((watch & kWatchBehindText) && (h == HTCLIENT || h == HTCAPTION) && EditorClaims(window, screen)) return -1;
  return h;
}

LRESULT ButtonDown(HWND window, UINT message, WPARAM wparam, LPARAM lparam, WNDPROC previous) {
  TrackState& t = Track();
  // A disabled window, or a press during a running drag, swallows the message; a second drag would
  // overwrite the shared state.
  if (!IsWindowEnabled(window) || t.mode != 0) return 1;
  const uint32_t watch = WatchOf(window);
  const POINT p = ScreenPoint(window, message, lparam);
  int h = HitTestScreen(window, watch, p);
  if (h == HTCLIENT && !(watch & kWatchInnerClient)) h = HTCAPTION;
  if ((watch & kWatchBehindText) && (h == HTCLIENT || h == HTCAPTION)) {
    if (EditorClaims(window, p)) {
      if (message == WM_LBUTTONDOWN) {
        Forward(window, WM_LBUTTONDOWN, wparam, p);
        // Remembered so that the WM_LBUTTONUP case sends the release after the press.
        t.forwarded = true;
        return 1;
      }
      return CallWindowProcW(previous, window, message, wparam, lparam);
    }
  }
  bool swallowed = false;
  // Selecting comes before QDON_CLICKED, so the parent already sees the object selected. Such a
  // press is kept from the window's own procedure.
  if ((watch & kWatchSelectable) && h != HTCLIENT) {
    SetObjectSelected(window, true, true);
    swallowed = true;
  }
  SendCode(window, QDON_CLICKED);
  // What the flags do not permit becomes a plain client hit, which starts no tracking. This comes
  // after the selection, so a fixed object can still be selected by its band.
  if (h == HTCAPTION && !(watch & kWatchMovable)) h = HTCLIENT;
  if (IsHandle(h) && !(watch & kWatchSizeable)) h = HTCLIENT;
  if (h != HTCAPTION && !IsHandle(h)) h = HTCLIENT;
  HCURSOR saved = nullptr;
  if (h != HTCLIENT) saved = SetCursor(LoadCursorW(nullptr, CursorFor(h)));
  const bool alt = KeyDown(VK_MENU);
  const bool ctrl = KeyDown(VK_CONTROL);
  const bool shift = KeyDown(VK_SHIFT);
  int mode = 0;
  if (h != HTCLIENT) {
    // Shift swaps the two ways of sizing: images keep their ratio unless it is held, other objects
    // keep it while it is held. Alt prevents both sizing and moving, Ctrl just the moving of an
    // object that cannot be sized.
    if (!alt && (watch & kWatchSizeable)) mode = (watch & kWatchImage) ? (shift ? 1 : 3) : (shift ? 3 : 1);
    if (!alt && !ctrl && (watch & kWatchMovable) && !(watch & kWatchSizeable)) mode = 2;
  }
  if (mode != 0) {
    t.mode = mode;
    t.window = window;
    t.cursor = saved;
    BeginTracking(window, watch, h, p);
    // Without the focus, an object that was not just selected still passes the press on to its own
    // procedure, although tracking has begun.
    if (GetFocus() == window) return 1;
  }
  if (swallowed) return 1;
  return previous ? CallWindowProcW(previous, window, message, wparam, lparam) : 0;
}

}  // namespace

int ObjectHandleSize(uint32_t watch, int width, int height) {
  // At 96 dpi these are 2 and 8 pixels.
  const int twips = (watch & kWatchSmallHandles) ? 30 : 120;
  int s = MulDiv(twips, Resolution(watch), 1440);
  const int shorter = std::min(width, height);
  // Keeps room for three handles along the shorter side: at 15 pixels they shrink from 8 to 5.
  // Below 3 pixels the size is 0 and no handle can be hit.
  if (shorter < 3 * s) s = shorter / 3;
  return s;
}

int HitTestObjectRect(uint32_t watch, int width, int height, POINT p) {
  // The right and bottom edges are exclusive, so x equal to the width is already outside.
  if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return HTNOWHERE;
  // For 100 by 60 with handles of 8, the middle ones start at x 46 and y 26. Then (50, 3) is
  // HTTOP, (20, 3) lies in the band and gives HTCAPTION, and (50, 30) is HTCLIENT.
  const int s = ObjectHandleSize(watch, width, height);
  const int mx = (width - s) / 2;
  const int my = (height - s) / 2;
  const struct {
    int x, y, code;
  } handles[8] = {{0, 0, HTTOPLEFT},          {width - s, 0, HTTOPRIGHT}, {width - s, height - s, HTBOTTOMRIGHT},
                  {0, height - s, HTBOTTOMLEFT}, {mx, 0, HTTOP},          {width - s, my, HTRIGHT},
                  {mx, height - s, HTBOTTOM},    {0, my, HTLEFT}};
  for (const auto& h : handles) {
    if (p.x >= h.x && p.x < h.x + s && p.y >= h.y && p.y < h.y + s) return h.code;
  }
  if (p.x >= s && p.y >= s && p.x < width - s && p.y < height - s) return HTCLIENT;
  return HTCAPTION;
}

void SetObjectSelected(HWND window, bool show, bool notice) {
  const uint32_t watch = WatchOf(window);
  if (show) {
    // Selecting twice has no effect, so the parent gets no second notice.
    if (!(watch & kWatchSelectable) || (watch & kWatchSelected)) return;
    (void)WriteObjectWatcherData(window, 2, watch | kWatchSelected, 0);
    // The new word must be stored before this, because the paint cases read the selected bit to
    // decide whether to draw the frame.
    if (IsWindowVisible(window)) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME);
    if (notice) SendCode(window, QDON_SELECTED);
  } else {
    if (!(watch & kWatchSelected)) return;
    (void)WriteObjectWatcherData(window, 2, watch & ~kWatchSelected, 0);
    // Erases as well, so that the frame's pixels in the client area are painted over. Hiding sends
    // no notice, whatever the argument says.
    if (IsWindowVisible(window)) RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME);
  }
}

bool HandleObjectWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, WNDPROC previous,
                               LRESULT* answer) {
  // A scroll step moves hundreds of windows; their move messages are not answered here, and
  // need no look-up of the watcher data.
  if (message == WM_WINDOWPOSCHANGING || message == WM_WINDOWPOSCHANGED || message == WM_MOVE) return false;
  TrackState& t = Track();
  // Read once per message; a change made while the message is handled takes effect with the next
  // one.
  const uint32_t watch = WatchOf(window);
  switch (message) {
    case WM_NCHITTEST: {
      const int h = ObjectNcHitTest(window, watch, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (h < 0) return false;
      *answer = h;
      return true;
    }
    case WM_SETCURSOR: {
      if (HIWORD(lparam) != WM_MOUSEMOVE) return false;
      if (t.mode != 0) {
        *answer = 1;
        return true;
      }
      // The hit code is a signed 16-bit value, so negative codes such as HTTRANSPARENT must keep
      // their sign.
      const int h = static_cast<int16_t>(LOWORD(lparam));
      if (h == HTCAPTION) {
        SetCursor(LoadCursorW(nullptr, IDC_SIZEALL));
        *answer = 1;
        return true;
      }
      if (IsHandle(h)) {
        // The default procedure sets the sizing cursor that belongs to the handle code.
        DefWindowProcW(window, message, wparam, lparam);
        *answer = 1;
        return true;
      }
      return false;
    }
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
      // Moves that reach another object window during a drag are left to that window's own
      // procedure.
      if (t.mode == 0 || t.window != window) return false;
      TrackTo(ScreenPoint(window, message, lparam));
      *answer = 1;
      return true;
    case WM_LBUTTONDOWN:
    case WM_NCLBUTTONDOWN: *answer = ButtonDown(window, message, wparam, lparam, previous); return true;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP:
      if (t.mode != 0 && t.window == window) {
        EndTracking();
        *answer = 1;
        return true;
      }
      if ((watch & kWatchBehindText) && t.forwarded && message == WM_LBUTTONUP) {
        t.forwarded = false;
        Forward(window, WM_LBUTTONUP, wparam, ScreenPoint(window, message, lparam));
        *answer = 1;
        return true;
      }
      // A release that was not passed on clears the mark, so that it cannot divert a later one.
      t.forwarded = false;
      return false;
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDBLCLK: {
      const POINT p = ScreenPoint(window, message, lparam);
      if ((watch & kWatchBehindText) && message == WM_LBUTTONDBLCLK && EditorClaims(window, p)) {
        Forward(window, message, wparam, p);
        *answer = 1;
        return true;
      }
      if (IsWindowEnabled(window) && t.mode == 0) SendCode(window, QDON_DBLCLK);
      if (watch & kWatchNoDoubleClick) {
        *answer = 0;
        return true;
      }
      return false;
    }
    case WM_RBUTTONDOWN:
    case WM_NCRBUTTONDOWN: {
      if (!IsWindowEnabled(window) || t.mode != 0) {
        *answer = 1;
        return true;
      }
      if (watch & kWatchSelectable) {
        const POINT p = ScreenPoint(window, message, lparam);
        if ((watch & kWatchBehindText) && EditorClaims(window, p)) {
          if (message != WM_RBUTTONDOWN) return false;
          Forward(window, message, wparam, p);
          *answer = 1;
          return true;
        }
        const bool inside = HitTestScreen(window, watch, p) == HTCLIENT;
        // A right press inside an inner client area does not select; on the band or a handle it
        // does.
        if (!(inside && (watch & kWatchInnerClient))) SetObjectSelected(window, true, true);
      }
      SendCode(window, QDON_RCLICKED);
      // The window's own procedure still gets the press after the parent was told.
      return false;
    }
    case WM_NCRBUTTONUP: {
      *answer = previous ? CallWindowProcW(previous, window, message, wparam, lparam) : 0;
      // The non-client message already carries screen coordinates, as WM_CONTEXTMENU expects, so
      // lparam passes through unchanged.
      SendMessageW(GetParent(window), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), lparam);
      return true;
    }
    case WM_ACTIVATE:
    case WM_MOUSEACTIVATE:
      if (t.mode == 0) return false;
      *answer = 1;
      return true;
    case WM_PAINT: {
      if (!(watch & (kWatchEditorPaints | kWatchSelected))) return false;
      // The damage is read before the window's own painting validates it.
      HRGN update = CreateRectRgn(0, 0, 0, 0);
      // FALSE leaves the background unerased. The comparison rules out both an empty region and
      // the error result, which is lower still.
      const bool damaged = update != nullptr && GetUpdateRgn(window, update, FALSE) > NULLREGION;
      if (watch & kWatchEditorPaints) *answer = DefWindowProcW(window, message, wparam, lparam);
      else *answer = previous ? CallWindowProcW(previous, window, message, wparam, lparam) : 0;
      // The window's own painting can destroy it, hence the check before drawing on it.
      if ((watch & kWatchSelected) && damaged && IsWindow(window)) {
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        // The update region is in client coordinates, but the clip region for GetDCEx must be in
        // screen coordinates.
        OffsetRgn(update, origin.x, origin.y);
        PaintSelectionFrame(window, watch, update, DCX_INTERSECTRGN);
      }
      if (update != nullptr) DeleteObject(update);
      return true;
    }
    case WM_NCPAINT:
      if (!(watch & kWatchSelected)) return false;
      *answer = previous ? CallWindowProcW(previous, window, message, wparam, lparam) : 0;
      if (!IsWindow(window)) return true;
      // The value 1 stands for the whole window rather than a region handle. The client part is
      // left out because WM_PAINT draws the frame there.
      if (wparam == 1) {
        // Everything but the client area.
        HRGN client = ClientRegionOnScreen(window);
        PaintSelectionFrame(window, watch, client, DCX_WINDOW | DCX_EXCLUDERGN);
        if (client != nullptr) DeleteObject(client);
      } else if (wparam == 0) {
        PaintSelectionFrame(window, watch, nullptr, DCX_WINDOW);
      } else {
        PaintSelectionFrame(window, watch, reinterpret_cast<HRGN>(wparam), DCX_WINDOW | DCX_INTERSECTRGN);
      }
      return true;
    case kObjectDrawHandles:
      // Draws into the caller's DC and rectangle whether or not the object is selected.
      if (wparam != 0 && lparam != 0) {
        DrawSelectionFrame(reinterpret_cast<HDC>(wparam), *reinterpret_cast<const RECT*>(lparam), watch);
      }
      *answer = 0;
      return true;
    case WM_DESTROY:
      if (t.window == window) AbandonTracking();
      return false;
    case kObjSelect:
      SetObjectSelected(window, wparam != 0, false);
      *answer = 0;
      return true;
    case QDM_HITTEST: {
      if (wparam != 1) return false;
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      ClientToScreen(window, &p);
      const int h = ObjectNcHitTest(window, watch, p);
      // Client hits and undecided points go to the window's own procedure. The remaining codes are
      // grouped by direction, like the cursors in CursorFor.
      if (h == HTCLIENT || h < 0) return false;
      switch (h) {
        case HTCAPTION: *answer = 11; break;
        case HTLEFT:
        case HTRIGHT: *answer = 7; break;
        case HTTOP:
        case HTBOTTOM: *answer = 8; break;
        case HTTOPLEFT:
        case HTBOTTOMRIGHT: *answer = 9; break;
        case HTTOPRIGHT:
        case HTBOTTOMLEFT: *answer = 10; break;
        default: *answer = 0; break;
      }
      return true;
    }
    case kObjGetTrackRect:
      // Without a running drag the caller's rectangle stays untouched although the answer is the
      // same, so it should be set beforehand.
      if (t.mode != 0 && lparam != 0) *reinterpret_cast<RECT*>(lparam) = t.rect;
      *answer = 0;
      return true;
    case kObjToggleTrackFrame:
      // Flips the frame without changing frame_drawn, so a caller has to send this twice to
      // restore the balance that TrackTo and EndTracking rely on.
      if (t.mode != 0 && t.frame_drawn && t.window == window) InvertFrame(t);
      *answer = 0;
      return true;
    default: return false;
  }
}

}  // namespace qd
