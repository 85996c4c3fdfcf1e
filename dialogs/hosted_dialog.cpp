// The hosted-dialog handler: relayed input into the dialog's controls, hit tests, the caret
// state, focus requests and the picture. Input that finds the focus outside the dialog is
// dropped; relayed mouse input to a static or disabled control reaches its parent.
#include "dialogs/hosted_dialog.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/window_helpers.h"
#include "dialogs/dialog_drawing.h"
#include "dialogs/hosted_state.h"
#include "render/device_mapping.h"
#include "render/draw_fills.h"

namespace qd {
namespace {

// CaretState reads at most this many characters; its buffer holds one more for the terminator
// GetWindowTextW writes.
constexpr int kCaretTextLimit = 80;

// A failed lookup gives an empty string, so the class comparisons below simply don't match. The
// comparisons are exact and case-sensitive.
std::u16string ClassOf(HWND window) {
  WCHAR name[64];
  const int n = GetClassNameW(window, name, 64);
  return std::u16string(name, static_cast<size_t>(std::max(n, 0)));
}

// The dialog itself counts as inside, and so does a descendant at any depth, because IsChild
// follows the whole parent chain.
bool Inside(HWND dialog, HWND window) { return window != nullptr && (window == dialog || IsChild(dialog, window)); }

// GetFocus sees the calling thread's focus alone, so null also comes back while a window of
// another thread has it.
HWND FocusInside(HWND dialog) {
  HWND focus = GetFocus();
  return Inside(dialog, focus) ? focus : nullptr;
}

// The words are sign-extended, so a point left of or above the client area stays negative: 0xFFFF
// becomes -1, not 65535.
POINT PointOf(LPARAM lparam) {
  return POINT{static_cast<SHORT>(LOWORD(lparam)), static_cast<SHORT>(HIWORD(lparam))};
}

// Goes through screen coordinates, so the two windows need not be parent and child.
POINT ToClient(HWND from, HWND to, POINT p) {
  ClientToScreen(from, &p);
  ScreenToClient(to, &p);
  return p;
}

// An open drop-down list of a combo box of the dialog or of a nested page.
struct DroppedList {
  // Kept with the list because the combo box takes CB_SHOWDROPDOWN and its own area doesn't count
  // as outside the list.
  HWND combo = nullptr;
  HWND list = nullptr;
};

// Searches depth first in z-order and returns the first open list. It descends into visible nested
// dialogs (#32770 is the system's dialog class); a hidden page is skipped with everything on it.
DroppedList FindDroppedList(HWND parent) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    if (ClassOf(child) == u"ComboBox" && SendMessageW(child, CB_GETDROPPEDSTATE, 0, 0) != 0) {
      COMBOBOXINFO info{};
      // GetComboBoxInfo fails unless the size is filled in first.
      info.cbSize = sizeof(info);
      if (GetComboBoxInfo(child, &info) && info.hwndList != nullptr) return DroppedList{child, info.hwndList};
    }
    if (ClassOf(child) == u"#32770") {
      DroppedList nested = FindDroppedList(child);
      if (nested.list != nullptr) return nested;
    }
  }
  return {};
}

// The comparison is made in screen coordinates, which GetWindowRect returns. PtInRect leaves out
// the right and bottom edges.
bool PointInWindow(HWND dialog, HWND window, POINT p) {
  RECT r;
  GetWindowRect(window, &r);
  POINT screen = p;
  ClientToScreen(dialog, &screen);
  return PtInRect(&r, screen) != FALSE;
}

// The control under a point of the dialog's client area; null for the dialog itself.
// `outside_list` tells that a drop-down is open and the point lies off it and its combo box.
HWND ControlUnderPoint(HWND dialog, POINT p, bool* outside_list) {
  if (outside_list != nullptr) *outside_list = false;
  const DroppedList dropped = FindDroppedList(dialog);
  // The open list is tested first: it is a popup lying over the controls and not a child of the
  // dialog, so the descent below would find whatever is beneath it.
  if (dropped.list != nullptr) {
    if (PointInWindow(dialog, dropped.list, p)) return dropped.list;
    if (outside_list != nullptr && !PointInWindow(dialog, dropped.combo, p)) *outside_list = true;
  }
  HWND at = dialog;
  POINT local = p;
  // RealChildWindowFromPoint looks at immediate children alone, so each pass goes one level
  // deeper, at most 16. The point must be converted to the child's coordinates before `at` moves
  // on to the child.
  for (int depth = 0; depth < 16; ++depth) {
    HWND child = RealChildWindowFromPoint(at, local);
    if (child == nullptr || child == at) break;
    local = ToClient(at, child, local);
    at = child;
  }
  return at == dialog ? nullptr : at;
}

bool IsStatic(HWND control) { return ClassOf(control) == u"Static"; }

// Tells whether entering or leaving the control counts as a picture change in TrackHover. Tab
// controls are missing here because they are tracked tab by tab.
bool HoverClass(HWND control) {
  if (control == nullptr) return false;
  const std::u16string name = ClassOf(control);
  return name == u"Button" || name == u"ComboBox" || name == u"Edit" || name == u"ScrollBar" ||
         name == u"msctls_updown32";
}

// The modifier word's Shift and Ctrl held in the thread's key state for the call.
class HeldModifiers {
 public:
  // Saves the whole key table, then overwrites four entries, where 0x80 is the key-down bit. A
  // modifier word of 4 presses Shift and releases Ctrl; 12 presses both. The object must live
  // until the message has been processed, since controls ask for the key state while they handle
  // it.
  explicit HeldModifiers(UINT modifiers) {
    GetKeyboardState(saved_);
    BYTE state[256];
    std::memcpy(state, saved_, sizeof(state));
    auto hold = [&state](int key, bool down) { state[key] = down ? 0x80 : 0; };
    hold(VK_SHIFT, (modifiers & kHostShift) != 0);
    hold(VK_LSHIFT, (modifiers & kHostShift) != 0);
    hold(VK_CONTROL, (modifiers & kHostCtrl) != 0);
    hold(VK_LCONTROL, (modifiers & kHostCtrl) != 0);
    SetKeyboardState(state);
  }
  // Puts back the saved table, so a relayed modifier does not stay pressed for later input.
  ~HeldModifiers() { SetKeyboardState(saved_); }
  HeldModifiers(const HeldModifiers&) = delete;
  HeldModifiers& operator=(const HeldModifiers&) = delete;

 private:
  BYTE saved_[256];
};

// Drops the WM_CHAR messages a key made for the dialog: characters come with 2063.
void DropQueuedCharacters(HWND dialog) {
  MSG msg;
  // Looks before removing, so a character queued for a window outside the dialog stays in the
  // queue; the loop ends at the first such message.
  while (PeekMessageW(&msg, nullptr, WM_CHAR, WM_CHAR, PM_NOREMOVE) && Inside(dialog, msg.hwnd)) {
    (void)PeekMessageW(&msg, nullptr, WM_CHAR, WM_CHAR, PM_REMOVE);
  }
}

// Plays a relayed key through IsDialogMessageW, so Tab, arrows, Enter and mnemonics work as in a
// dialog with its own message loop. Alt combinations take a separate path and return early.
LRESULT KeyDown(HWND dialog, WPARAM key, LPARAM lparam) {
  HWND focus = FocusInside(dialog);
  if (focus == nullptr) return 0;
  const UINT modifiers = LOWORD(lparam);
  if ((modifiers & kHostAlt) != 0) {
    // Makes the focus rectangle and the mnemonic underlines visible, as pressing Alt does in an
    // ordinary dialog.
    SendMessageW(dialog, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
    // Alt with a letter is sent as WM_SYSCHAR, the message in which the dialog manager looks for
    // mnemonics. Other keys with Alt do no more than the cue update above.
    if (key >= 'A' && key <= 'Z') {
      MSG msg{focus, WM_SYSCHAR, key, 1, 0, {0, 0}, 0};
      (void)IsDialogMessageW(dialog, &msg);
    }
    return 0;
  }
  // Must be in place before IsDialogMessageW: Shift+Tab moves backwards only if the key state
  // shows Shift down.
  HeldModifiers held(modifiers);
  MSG msg{focus, WM_KEYDOWN, key, 1, 0, {0, 0}, 0};
  (void)IsDialogMessageW(dialog, &msg);
  // IsDialogMessageW translates the key and may queue a WM_CHAR. Left there, the character would
  // arrive a second time when the host relays it through Character.
  DropQueuedCharacters(dialog);
  return 0;
}

LRESULT KeyUp(HWND dialog, WPARAM key, LPARAM lparam) {
  HWND focus = FocusInside(dialog);
  if (focus == nullptr) return 0;
  HeldModifiers held(LOWORD(lparam));
  // The flags describe a normal release: repeat count 1, bit 30 for a key that was down, bit 31
  // for the transition to up.
  SendMessageW(focus, WM_KEYUP, key, static_cast<LPARAM>(1 | (1u << 30) | (1u << 31)));
  return 0;
}

LRESULT Character(HWND dialog, WPARAM character, LPARAM lparam) {
  if ((LOWORD(lparam) & kHostAlt) != 0) return 0;
  // Of the control characters only backspace (8) passes. Tab (9) and Enter (13), for example, are
  // dropped here and act through KeyDown.
  if (character < 32 && character != 8) return 0;
  HWND focus = FocusInside(dialog);
  if (focus != nullptr) SendMessageW(focus, WM_CHAR, character, 1);
  return 0;
}

// Answers 1 over an enabled edit control, read-only ones included, and 5 everywhere else, the bare
// dialog too.
LRESULT HitTest(HWND dialog, LPARAM lparam) {
  HWND control = ControlUnderPoint(dialog, PointOf(lparam), nullptr);
  return control != nullptr && ClassOf(control) == u"Edit" && IsWindowEnabled(control) ? 1 : 5;
}

LRESULT CaretState(HWND dialog, LPARAM lparam) {
  auto* record = reinterpret_cast<BYTE*>(lparam);
  if (record == nullptr) return 0;
  // The first two bytes, `host`, belong to the caller and are kept. The other 28 are cleared up
  // front, so each early return below reports an unfocused, invisible caret.
  std::memset(record + 2, 0, sizeof(HostCaretState) - 2);
  HWND edit = FocusInside(dialog);
  if (edit == nullptr || ClassOf(edit) != u"Edit") return 0;
  const DWORD style = static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE));
  // Multi-line and read-only edits are reported like no focus at all: the measurement below
  // handles a single line.
  if ((style & (ES_MULTILINE | ES_READONLY)) != 0) return 0;
  HostCaretState state{};
  state.focused = 1;
  RECT format{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  WCHAR text[kCaretTextLimit + 1] = {};
  const int length = GetWindowTextW(edit, text, kCaretTextLimit + 1);
  // A password field is measured as the bullets it shows, not as the hidden text, whose characters
  // have other widths.
  if (SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0) != 0) std::fill(text, text + length, u'\x25CF');
  int x = format.left;
  // With `end` at 3, the width of the first three characters is added to the left edge. At 0 there
  // is nothing to measure and the caret stays at the left edge.
  if (length > 0 && end >= 1 && static_cast<int>(end) <= length) {
    HDC dc = GetDC(edit);
    auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
    HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(end), &size);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    x += static_cast<int>(size.cx);
  }
  // A selection hides the caret, and so does a position outside the formatting rectangle, as when
  // the text is scrolled sideways.
  state.visible = x >= format.left && x < format.right && start == end ? 1 : 0;
  const POINT at = ToClient(edit, dialog, POINT{x, format.top});
  state.x = at.x;
  state.y = at.y;
  state.width = 1;
  state.height = static_cast<uint32_t>(format.bottom - format.top);
  std::memcpy(record + 2, reinterpret_cast<const BYTE*>(&state) + 2, sizeof(state) - 2);
  return 0;
}

// Request 1 sets the focus, but only when the thread has none; a window that isn't a descendant is
// replaced by the dialog itself. Requests 2 and 3 return the focus if it lies inside the dialog, 4
// returns it wherever it is.
LRESULT Focus(HWND dialog, WPARAM request, LPARAM lparam) {
  HWND focus = GetFocus();
  switch (request) {
    case 1: {
      if (focus != nullptr) return 0;
      auto wanted = reinterpret_cast<HWND>(lparam);
      SetFocus(wanted != nullptr && IsChild(dialog, wanted) ? wanted : dialog);
      return 0;
    }
    case 2:
    case 3: return Inside(dialog, focus) ? reinterpret_cast<LRESULT>(focus) : 0;
    case 4: return reinterpret_cast<LRESULT>(focus);
    default: return 0;
  }
}

// Returns 1 when a control of a listed class received the wheel, otherwise 0. ComboLBox is the
// class of an open drop-down list, which ControlUnderPoint finds first.
LRESULT Wheel(HWND dialog, WPARAM wparam, LPARAM lparam) {
  HWND control = ControlUnderPoint(dialog, PointOf(lparam), nullptr);
  if (control == nullptr) return 0;
  const std::u16string name = ClassOf(control);
  if (name != u"ComboBox" && name != u"Edit" && name != u"ListBox" && name != u"ComboLBox" && name != u"ScrollBar") {
    return 0;
  }
  SendMessageW(control, WM_MOUSEWHEEL, wparam, lparam);
  return 1;
}

// The vertical scroll bar a relayed point drives: a scroll bar control, or a control's own
// bar (for a button-down only on the bar itself). Null when none.
struct DrivenBar {
  bool driven = false;
  LONG object = OBJID_CLIENT;
  SCROLLBARINFO info{};
};

// `driven` is set at the very end, so each early return means that the control takes plain mouse
// messages.
DrivenBar BarAt(HWND control, POINT screen, bool button_down) {
  DrivenBar bar;
  bar.info.cbSize = sizeof(bar.info);
  const DWORD style = static_cast<DWORD>(GetWindowLongW(control, GWL_STYLE));
  if (ClassOf(control) == u"ScrollBar") {
    // Horizontal scroll bar controls are not driven here.
    if ((style & SBS_VERT) == 0) return bar;
    bar.object = OBJID_CLIENT;
  } else if ((style & WS_VSCROLL) != 0) {
    bar.object = OBJID_VSCROLL;
  } else {
    return bar;
  }
  if (!GetScrollBarInfo(control, bar.object, &bar.info)) return bar;
  // For a window's own bar, a press to the left of it belongs to the content. Moves and releases
  // skip this test, so a thumb drag may wander off the bar.
  if (bar.object == OBJID_VSCROLL && button_down && screen.x < bar.info.rcScrollBar.left) return bar;
  bar.driven = true;
  return bar;
}

// A scroll bar control notifies its parent and passes its own handle; a window's own bar notifies
// the window itself with a null handle. The position travels in 16 bits.
void SendScroll(HWND control, const DrivenBar& bar, WORD request, int position) {
  const WPARAM wparam = MAKEWPARAM(request, static_cast<WORD>(position));
  if (bar.object == OBJID_CLIENT) {
    SendMessageW(GetParent(control), WM_VSCROLL, wparam, reinterpret_cast<LPARAM>(control));
  } else {
    SendMessageW(control, WM_VSCROLL, wparam, 0);
  }
}

// Works in pixels from the bar's top. With height 100, arrows 17 and the thumb at 30 to 50, a
// press at 10 goes a line up, at 25 a page up, at 60 a page down and at 90 a line down; at 40 it
// grabs the thumb with offset 10.
void DriveBar(HWND control, const DrivenBar& bar, UINT message, POINT screen) {
  const int y = screen.y - bar.info.rcScrollBar.top;
  const int height = bar.info.rcScrollBar.bottom - bar.info.rcScrollBar.top;
  const int arrow = bar.info.dxyLineButton;
  // A reference to state kept between messages: a negative value means that no thumb is held.
  int& grab = ThumbGrabOffset();
  if (message == WM_LBUTTONDOWN) {
    if (bar.object == OBJID_CLIENT) SetFocus(control);
    if (y < arrow) SendScroll(control, bar, SB_LINEUP, 0);
    else if (y >= height - arrow) SendScroll(control, bar, SB_LINEDOWN, 0);
    else if (y < bar.info.xyThumbTop) SendScroll(control, bar, SB_PAGEUP, 0);
    else if (y >= bar.info.xyThumbBottom) SendScroll(control, bar, SB_PAGEDOWN, 0);
    else grab = y - bar.info.xyThumbTop;
    return;
  }
  if (grab < 0) return;
  const int track = height - 2 * arrow - (bar.info.xyThumbBottom - bar.info.xyThumbTop);
  // A thumb that fills its track has nowhere to go: the drag sends nothing.
  if (track > 0) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
    GetScrollInfo(control, bar.object == OBJID_CLIENT ? SB_CTL : SB_VERT, &info);
    // Continuing the example, the track is 100 - 34 - 20 = 46. A drag to 50 gives 50 - 10 - 17 =
    // 23, half the track, so a range of 0 to 200 yields 100. The clamp covers drags past either
    // end.
    const int position = std::clamp(MulDiv(info.nMax - info.nMin, y - grab - arrow, track), info.nMin, info.nMax);
    SendScroll(control, bar, SB_THUMBPOSITION, position);
  }
  // The grab ends after the final position has been sent.
  if (message == WM_LBUTTONUP) grab = -1;
}

// Hover tracking of a move without a captured control; true when the picture changed.
bool TrackHover(HWND dialog, POINT p) {
  HostedInteraction& state = Interaction();
  HWND candidate = ControlUnderPoint(dialog, p, nullptr);
  if (candidate != nullptr && !IsWindowEnabled(candidate)) candidate = nullptr;
  HWND previous = state.hover;
  const bool previous_was_tab = previous != nullptr && IsWindow(previous) && ClassOf(previous) == u"SysTabControl32";
  if (candidate != nullptr && ClassOf(candidate) == u"SysTabControl32") {
    // Gives the index of the tab under a dialog point, or -1 when there is none; the point (-1,
    // -1) stands for no earlier point.
    auto tab_at = [&](POINT at) {
      if (at.x == -1 && at.y == -1) return -1;
      TCHITTESTINFO hit{ToClient(dialog, candidate, at), 0};
      return static_cast<int>(SendMessageW(candidate, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    };
    const int now = tab_at(p);
    // Needs `last_point` to hold the previous move's point still, so Mouse stores the new one
    // after this call. Moving within one tab then reports no change.
    const int before = previous == candidate ? tab_at(state.last_point) : -1;
    state.hover = now >= 0 ? candidate : nullptr;
    return now != before;
  }
  // Leaving a tab control always counts as a change, since a tab had been hovered.
  if (previous_was_tab) {
    state.hover = HoverClass(candidate) ? candidate : nullptr;
    return true;
  }
  if (candidate == previous) return false;
  // A change is reported if either the control left or the one entered has a hover class.
  bool changed = HoverClass(previous);
  if (HoverClass(candidate)) {
    state.hover = candidate;
    changed = true;
  } else {
    state.hover = nullptr;
  }
  return changed;
}

// Press, release and move share one path. A press remembers its target, and later moves and the
// release go to that control even when the point has left it. Moves return 1 if the picture may
// have changed; buttons return 0.
LRESULT Mouse(HWND dialog, UINT relay, WPARAM wparam, LPARAM lparam) {
  HostedInteraction& state = Interaction();
  const POINT p = PointOf(lparam);
  HWND target = nullptr;
  UINT message = 0;
  if (relay == kHostButtonDown) {
    if (GetCapture() != nullptr) ReleaseCapture();
    bool outside_list = false;
    target = ControlUnderPoint(dialog, p, &outside_list);
    // A press off an open list closes the list and is used up; the control under it gets nothing.
    if (outside_list) {
      const DroppedList dropped = FindDroppedList(dialog);
      if (dropped.combo != nullptr) SendMessageW(dropped.combo, CB_SHOWDROPDOWN, FALSE, 0);
      return 0;
    }
    if (target == nullptr) return 0;
    state.captured = target;
    state.last_point = p;
    message = WM_LBUTTONDOWN;
  } else if (relay == kHostButtonUp) {
    // IsWindow guards against a control destroyed between press and release; the release then goes
    // to whatever lies under the point.
    target = state.captured != nullptr && IsWindow(state.captured) ? state.captured : ControlUnderPoint(dialog, p, nullptr);
    state.captured = nullptr;
    state.last_point = p;
    message = WM_LBUTTONUP;
  } else {
    // With no button held on a control, a move updates the hover state and sends no mouse message.
    if (state.captured == nullptr || !IsWindow(state.captured)) {
      state.captured = nullptr;
      const bool changed = TrackHover(dialog, p);
      state.last_point = p;
      return changed ? 1 : 0;
    }
    target = state.captured;
    state.last_point = p;
    message = WM_MOUSEMOVE;
  }
  if (target == nullptr) {
    SendMessageW(dialog, message, wparam, lparam);
    return 0;
  }
  if (IsStatic(target) || !IsWindowEnabled(target)) {
    HWND parent = GetParent(target);
    const POINT at = ToClient(dialog, parent, p);
    SendMessageW(parent, message, wparam, MAKELPARAM(at.x, at.y));
    return relay == kHostMouseMove ? 1 : 0;
  }
  POINT screen = p;
  ClientToScreen(dialog, &screen);
  const DrivenBar bar = BarAt(target, screen, message == WM_LBUTTONDOWN);
  // A move or release drives the bar only while the thumb is held. Otherwise it goes to the
  // control as a mouse message, so dragging a selection in a list or edit with a scroll bar still
  // works.
  if (bar.driven && (message == WM_LBUTTONDOWN || ThumbGrabOffset() >= 0)) {
    DriveBar(target, bar, message, screen);
  } else {
    const POINT at = ToClient(dialog, target, p);
    SendMessageW(target, message, wparam, MAKELPARAM(at.x, at.y));
  }
  return relay == kHostMouseMove ? 1 : 0;
}

// The picture: a zero-terminated SVG text in a global block the host frees.
LRESULT Picture(HWND dialog, UINT resolution) {
  const OutputDevice device = DialogPixelsToTwips();
  RECT client;
  GetClientRect(dialog, &client);
  const RECT twips = MapRectToDevice(&device, client);
  HSVGDOC document = SVG_Create(&twips);
  if (document == nullptr) return 0;
  // The background is painted first, because the controls are drawn over it.
  Draw_FillRect(document, &device, GetSysColor(COLOR_MENU), client, kDrawSvg);
  (void)DrawDialogControls(dialog, document, 0x3E, POINT{0, 0}, resolution, &device, kDrawSvg);
  // The first SVG_Close call only asks for the length; the second, below, fills the block.
  const INT length = SVG_Close(document, nullptr, 0);
  HGLOBAL block = length > 0 ? GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, static_cast<SIZE_T>(length + 1) * sizeof(WCHAR))
                             : nullptr;
  if (block != nullptr) {
    // Room for the terminator the length leaves out: a host reading a string stops inside.
    if (SVG_Close(document, static_cast<WCHAR*>(block), length + 1) <= 0) {
      GlobalFree(block);
      block = nullptr;
    } else {
      static_cast<WCHAR*>(block)[length] = 0;
    }
  }
  // Reached with or without a block, so the document is released on every path after its creation.
  SVG_Delete(document);
  return reinterpret_cast<LRESULT>(block);
}

}  // namespace

// WM_DESTROY is not in the list although the handler accepts it: each dialog must pass it on from
// its own destroy handling.
bool IsHostedDialogMessage(UINT message) {
  switch (message) {
    case WM_PRINT:
    case kHostKeyDown:
    case kHostChar:
    case kHostHitTest:
    case kHostCaretState:
    case kHostButtonUp:
    case kHostButtonDown:
    case kHostMouseMove:
    case kHostFocus:
    case kHostKeyUp:
    case kHostMouseWheel:
    case kHostViewSvg:
      return true;
    default:
      return false;
  }
}

UINT PictureResolution(HWND dialog, UINT resolution) {
  if (resolution != 0) return resolution;
  const UINT own = GetWindowDpi(dialog);
  return own != 0 ? own : 96;  // neither says: the desktop's resolution, so nothing vanishes
}

LRESULT HandleHostedDialogMessage(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, UINT resolution) {
  switch (message) {
    // Clears the interaction state shared between messages, which may still refer to controls of
    // the window being destroyed.
    case WM_DESTROY:
      ResetHostedInteraction();
      return 0;
    case WM_PRINT:
      return DrawDialogControls(dialog, reinterpret_cast<HDC>(wparam), static_cast<UINT>(lparam), POINT{0, 0},
                                PictureResolution(dialog, resolution), nullptr, kDrawScreen);
    case kHostKeyDown: return KeyDown(dialog, wparam, lparam);
    case kHostChar: return Character(dialog, wparam, lparam);
    case kHostHitTest: return HitTest(dialog, lparam);
    case kHostCaretState: return CaretState(dialog, lparam);
    case kHostButtonUp:
    case kHostButtonDown:
    case kHostMouseMove: return Mouse(dialog, message, wparam, lparam);
    case kHostFocus: return Focus(dialog, wparam, lparam);
    case kHostKeyUp: return KeyUp(dialog, wparam, lparam);
    case kHostMouseWheel: return Wheel(dialog, wparam, lparam);
    case kHostViewSvg: return Picture(dialog, PictureResolution(dialog, resolution));
    default: return 0;
  }
}

bool PassHostedDialogMessage(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam, UINT resolution,
                             INT_PTR* handled) {
  // For other messages `handled` is left untouched and the dialog procedure carries on.
  if (!IsHostedDialogMessage(message)) return false;
  // A dialog procedure's return value only says that the message was handled; the sender receives
  // what is stored in DWLP_MSGRESULT.
  SetWindowLongPtrW(dialog, DWLP_MSGRESULT, HandleHostedDialogMessage(dialog, message, wparam, lparam, resolution));
  *handled = TRUE;
  return true;
}

bool AnswerCommonPageMessage(HWND page, UINT message, WPARAM wparam, LPARAM lparam, bool has_record,
                             UINT resolution, INT_PTR* answer) {
  switch (message) {
    case WM_PRINT:
    case kHostViewSvg:
      // Without a record the picture messages count as unanswered and `answer` is not written.
      return has_record && PassHostedDialogMessage(page, message, wparam, lparam, resolution, answer);
    // Colour messages are an exception to DWLP_MSGRESULT: the brush is the procedure's return
    // value itself. It is a system brush and must not be deleted.
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
      *answer = reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_WINDOW));
      return true;
    case WM_DESTROY:
      (void)HandleHostedDialogMessage(page, WM_DESTROY, 0, 0, 0);
      *answer = FALSE;
      return true;
    default: return false;
  }
}

}  // namespace qd
