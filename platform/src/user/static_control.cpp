// "Static": labels, rectangles, frames, owner-drawn statics and pictures.
//
// A static takes no mouse input: WM_NCHITTEST answers HTTRANSPARENT, so the window under
// the pointer is the one beneath it (its dialog), unless SS_NOTIFY asks for clicks
// (STN_CLICKED). It never takes the focus. A text change repaints it. Owner-drawn statics
// (SS_OWNERDRAW) ask their parent with WM_DRAWITEM; text statics paint their text in the
// window-text colour on the brush the parent answers to WM_CTLCOLORSTATIC.
#include "qdwin/kernel.h"
#include "user/control_paint.h"

namespace qdwin::user {
namespace {

// Turns the messages of one window into two stored handles and a picture drawn afresh at each
// paint. StaticProc fetches the record, answers from it or changes it, and marks the window for
// repainting; a later paint message reaches Paint through PaintControl. Paint and TextFormat read
// the window style each time and keep no copy, so a changed style counts from the next paint on.
struct StaticState {
  HFONT font = nullptr;
  HANDLE image = nullptr;
};

// The type is one number in the low style bits, not a set of flags, so it has to be masked and
// then compared whole. WS_VISIBLE | SS_NOTIFY | SS_CENTER masks down to SS_CENTER.
UINT KindOf(HWND hwnd) { return static_cast<UINT>(GetWindowLongW(hwnd, GWL_STYLE)) & SS_TYPEMASK; }

// SS_NOPREFIX lies outside the type mask and so combines with each alignment: SS_CENTER |
// SS_NOPREFIX gives DT_NOPREFIX | DT_CENTER | DT_WORDBREAK. Paint calls this for the five text
// types alone, which leaves SS_LEFT for the default case.
UINT TextFormat(HWND hwnd) {
  const DWORD style = static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE));
  UINT format = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
  switch (style & SS_TYPEMASK) {
    case SS_CENTER: return format | DT_CENTER | DT_WORDBREAK;
    case SS_RIGHT: return format | DT_RIGHT | DT_WORDBREAK;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: return format | DT_LEFT | DT_SINGLELINE;
    default: return format | DT_LEFT | DT_WORDBREAK;
  }
}

void Paint(HWND hwnd, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  const UINT kind = KindOf(hwnd);
  HWND parent = GetParent(hwnd);
  // The item lives on the stack and SendMessageW returns only after the parent has handled it, so
  // the parent may use the item and its DC during the message but must not keep them.
  if (kind == SS_OWNERDRAW) {
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_STATIC;
    item.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED;
    item.hwndItem = hwnd;
    item.hDC = dc;
    item.rcItem = client;
    if (parent != nullptr) SendMessageW(parent, WM_DRAWITEM, item.CtlID, reinterpret_cast<LPARAM>(&item));
    return;
  }
  switch (kind) {
    // The names black, grey and white stand for system colours: the black kinds take
    // COLOR_WINDOWFRAME, which is 0x646464 in this system's colour table.
    case SS_BLACKRECT: FillColour(dc, client, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYRECT: FillColour(dc, client, GetSysColor(COLOR_BTNSHADOW)); return;
    case SS_WHITERECT: FillColour(dc, client, GetSysColor(COLOR_WINDOW)); return;
    case SS_BLACKFRAME: FrameColour(dc, client, GetSysColor(COLOR_WINDOWFRAME)); return;
    case SS_GRAYFRAME:
    case SS_ETCHEDFRAME: FrameColour(dc, client, GetSysColor(COLOR_BTNSHADOW)); return;
    case SS_WHITEFRAME: FrameColour(dc, client, GetSysColor(COLOR_WINDOW)); return;
    case SS_LEFT:
    case SS_CENTER:
    case SS_RIGHT:
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP: break;
    default: return;
  }
  // The background has to go down before the text. The brush stays the parent's and is not deleted
  // here; without a parent, or with a null answer, the button-face colour fills in.
  HBRUSH brush = parent != nullptr ? reinterpret_cast<HBRUSH>(SendMessageW(parent, WM_CTLCOLORSTATIC,
                                                                           reinterpret_cast<WPARAM>(dc),
                                                                           reinterpret_cast<LPARAM>(hwnd)))
                                   : nullptr;
  if (brush != nullptr) FillRect(dc, &client, brush);
  else FillColour(dc, client, GetSysColor(COLOR_BTNFACE));
  DrawControlText(dc, hwnd, WindowText(hwnd), client, TextFormat(hwnd),
                  GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // This must run first for each message, since it makes the record at WM_NCCREATE. At
  // WM_NCDESTROY it frees the record and answers null, so that message goes straight on to
  // DefWindowProcW.
  StaticState* state = ControlStateFor<StaticState>(hwnd, message);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCHITTEST:
      if ((GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) == 0) return HTTRANSPARENT;
      return HTCLIENT;
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONDOWN:
      if ((GetWindowLongW(hwnd, GWL_STYLE) & SS_NOTIFY) != 0) NotifyParent(hwnd, STN_CLICKED);
      return 0;
    // The default procedure stores the text first, so the repaint finds the new one.
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wparam);
      if (lparam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    // The previous handle goes back to the sender and nothing is deleted, so both images remain
    // the sender's to free.
    case STM_SETIMAGE: {
      HANDLE old = state->image;
      state->image = reinterpret_cast<HANDLE>(lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(state->image);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // Claims the background as erased, because Paint fills it itself for text and rectangles.
    case WM_ERASEBKGND: return 1;
    default:
      if (IsPaintMessage(message)) return PaintControl(hwnd, message, wparam, [&](HDC dc) { Paint(hwnd, dc); });
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qdwin::user
