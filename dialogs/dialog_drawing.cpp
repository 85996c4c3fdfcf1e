// The walk over a dialog's children and the drawing of each standard class. Lengths are
// dialog pixels at 96 dpi scaled to the picture resolution; on an SVG target the output
// device maps them to twips. Nothing is cached: every request draws from window state.
#include "dialogs/dialog_drawing.h"

#include <algorithm>
#include <string>

#include "dialogs/hosted_state.h"
#include "render/device_mapping.h"
#include "render/draw_fills.h"
#include "render/draw_pens_brushes.h"
#include "render/draw_shapes.h"

namespace qd {
namespace {

// Counts characters without the terminator, hence the + 1 on the buffers. Longer captions, edit
// texts and tab labels are cut here; list items have their own limit.
constexpr int kTextLimit = 80;

// The settings of one drawing request, handed by reference to the helpers. kind decides between
// the device context and the SVG document, and device is null for the former. Scale rounds to
// nearest, so 4 pixels become 6 at 144 dpi.
struct Canvas {
  OutputContext target;
  const OutputDevice* device;
  uint32_t kind;
  UINT dpi;
  // Taken from the accelerator bit of the dialog's UI state, but it suppresses the focus
  // rectangles as well as the underlined letters.
  bool hide_cues;
  bool Svg() const { return IsSvgTarget(kind); }
  int Scale(int n) const { return MulDiv(n, static_cast<int>(dpi), 96); }
};

// A failed call gives an empty name, which matches none of the classes DrawControl looks for, so
// the control is skipped.
std::u16string ClassOf(HWND window) {
  WCHAR name[64];
  const int n = GetClassNameW(window, name, 64);
  return std::u16string(name, static_cast<size_t>(std::max(n, 0)));
}

std::u16string TextOf(HWND window) {
  WCHAR text[kTextLimit + 1];
  const int n = GetWindowTextW(window, text, kTextLimit + 1);
  return std::u16string(text, static_cast<size_t>(std::max(n, 0)));
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)); }

// Insets on a very small control can turn a rectangle inside out, so empty and inverted ones are
// dropped before they reach the drawing calls.
void Fill(const Canvas& c, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  Draw_FillRect(c.target, c.device, colour, r, c.kind);
}

// The thickness has a floor of one pixel, because at a low resolution such as 40 dpi Scale(1)
// rounds to 0.
void Frame(const Canvas& c, const RECT& r, COLORREF colour) {
  if (r.right <= r.left || r.bottom <= r.top) return;
  Draw_Frame(c.target, c.device, colour, r, std::max(1, c.Scale(1)), c.kind);
}

void Focus(const Canvas& c, const RECT& r) {
  if (c.Svg()) {
    Draw_FocusRect(c.target, c.device, r, 1, c.kind);
  } else {
    Draw_FocusRect(c.target, nullptr, r, 1, c.kind);
  }
}

// Text in the control's font: on a DC with DrawTextW, on an SVG document at its baseline.
void Text(const Canvas& c, HWND control, const std::u16string& text, RECT r, UINT format, COLORREF colour) {
  if (text.empty()) return;
  // A control that was never given a font answers null. The stock font that replaces it must not
  // be deleted, and neither must the control's own.
  auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
  if (font == nullptr) font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  // Matters only to DrawTextW. The SVG branch drops the prefix characters and draws no underline
  // in either case.
  if (c.hide_cues) format |= DT_HIDEPREFIX;
  if (!c.Svg()) {
    HDC dc = c.target.dc();
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    // Only the font is put back. The transparent background mode and the text colour stay set on
    // the target, so later drawing cannot count on their former values.
    SelectObject(dc, old);
    return;
  }
  // An SVG text has no prefix handling, so the ampersands are resolved here: "Save && E&xit" is
  // shown as "Save & Exit". With DT_NOPREFIX the text passes through untouched, as edit and list
  // contents need.
  std::u16string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && (format & DT_NOPREFIX) == 0) {
      if (i + 1 < text.size() && text[i + 1] == u'&') shown.push_back(u'&'), ++i;
      continue;
    }
    shown.push_back(text[i]);
  }
  LOGFONTW logfont{};
  GetObjectW(font, sizeof(logfont), &logfont);
  // The SVG document offers no device context to measure with, so the screen's is borrowed with
  // the same font. The old font goes back in before the release, as a borrowed context must be
  // returned without it.
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, font);
  SIZE extent{};
  GetTextExtentPoint32W(screen, shown.c_str(), static_cast<int>(shown.size()), &extent);
  TEXTMETRICW metrics{};
  GetTextMetricsW(screen, &metrics);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  // Alignment is worked out by hand, since the SVG call takes a baseline point and not a
  // rectangle. The text is placed as a single line.
  int x = r.left;
  if ((format & DT_CENTER) != 0) x = (r.left + r.right - static_cast<int>(extent.cx)) / 2;
  else if ((format & DT_RIGHT) != 0) x = r.right - static_cast<int>(extent.cx);
  int top = r.top;
  // A rectangle from 10 to 30 and a text height of 16 put the top at 12; with an ascent of 13 the
  // baseline is then 25, before the mapping to device units.
  if ((format & DT_VCENTER) != 0) top = (r.top + r.bottom - static_cast<int>(metrics.tmHeight)) / 2;
  const POINT baseline = MapPointToDevice(c.device, POINT{x, top + static_cast<int>(metrics.tmAscent)});
  // lfHeight is negative when it gives the character height and not the cell height, so its
  // magnitude is used.
  const int height = MapHeightToDevice(c.device, std::abs(static_cast<int>(logfont.lfHeight)));
  const std::u16string face(logfont.lfFaceName);
  (void)SVG_SetFont(c.target.svg(), face.c_str(), static_cast<INT>(face.size()), height, logfont.lfItalic != 0,
                    logfont.lfWeight >= FW_BOLD);
  (void)SetSvgFill(c.target.svg(), colour, 255);
  (void)SVG_DrawText(c.target.svg(), shown.c_str(), static_cast<INT>(shown.size()), baseline, nullptr, 100);
}

// Goes through screen coordinates, so it also works for a window that is not a child of the
// dialog, such as a combo's drop list. With the dialog's client area at screen x 100, a child at
// 130 and offset 5, the shift is 30 - 130 + 5 = -95 and the left edge 35. The size is unchanged.
RECT ChildRect(HWND dialog, HWND child, POINT offset) {
  RECT r;
  GetWindowRect(child, &r);
  POINT corner{r.left, r.top};
  ScreenToClient(dialog, &corner);
  OffsetRect(&r, corner.x - r.left + offset.x, corner.y - r.top + offset.y);
  return r;
}

// Hover and capture come from the shared interaction state, while focus is asked of the system,
// which answers for the calling thread.
bool IsHover(HWND control) { return Interaction().hover == control; }
bool IsCaptured(HWND control) { return Interaction().captured == control; }
bool HasFocus(HWND control) { return GetFocus() == control; }

// The last relayed point lies in the outermost dialog's client coordinates, as the control
// rectangles (offset included) do.
bool LastPointIn(HWND /*dialog*/, POINT /*offset*/, const RECT& r) {
  const POINT p = Interaction().last_point;
  // The point (-1, -1) means that there is none. It is tested first because a rectangle reaching
  // into negative coordinates could contain it. PtInRect leaves out the right and bottom edges, so
  // adjoining rectangles do not both match.
  if (p.x == -1 && p.y == -1) return false;
  return PtInRect(&r, p) != FALSE;
}

// Asks the owner to paint an item through WM_DRAWITEM. The message is sent, not posted, so the
// structure may live on the stack. On an SVG target hDC carries the SVG handle, the kOwnerDrawSvg
// bit in itemAction tells the handler so, and the rectangle is already in device units.
void DrawItemRequest(const Canvas& c, HWND owner_dialog, HWND control, UINT type, UINT item, UINT state,
                     const RECT& rect, ULONG_PTR data, UINT action) {
  DRAWITEMSTRUCT request{};
  request.CtlType = type;
  request.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  request.itemID = item;
  request.itemAction = action | (c.Svg() ? kOwnerDrawSvg : 0);
  request.itemState = state;
  request.hwndItem = control;
  request.hDC = static_cast<HDC>(c.target.handle());
  request.rcItem = c.Svg() ? MapRectToDevice(c.device, rect) : rect;
  request.itemData = data;
  SendMessageW(owner_dialog, WM_DRAWITEM, request.CtlID, reinterpret_cast<LPARAM>(&request));
}

// The dialog chooses the background by answering WM_CTLCOLORSTATIC. That message needs a real
// device context, so the screen's stands in on an SVG target. The brush still belongs to the
// dialog and must not be deleted here.
HBRUSH StaticBrush(HWND dialog, HWND control, const Canvas& c) {
  HDC dc = c.Svg() ? GetDC(nullptr) : c.target.dc();
  auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  if (c.Svg()) ReleaseDC(nullptr, dc);
  return brush;
}

void FillWithBrush(const Canvas& c, const RECT& r, HBRUSH brush) {
  LOGBRUSH info{};
  // The button face colour remains when there is no brush or it cannot be read. Otherwise only the
  // brush's colour counts, so a pattern or hatch comes out plain.
  COLORREF colour = GetSysColor(COLOR_BTNFACE);
  if (brush != nullptr && GetObjectW(brush, sizeof(info), &info) != 0) colour = info.lbColor;
  Fill(c, r, colour);
}

void DrawPushButton(const Canvas& c, HWND button, const RECT& r) {
  const DWORD kind = StyleOf(button) & BS_TYPEMASK;
  const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
  const bool pushed = (state & BST_PUSHED) != 0;
  const bool hover = IsHover(button);
  const bool enabled = IsWindowEnabled(button) != FALSE;
  // Pushed wins over hover, and hover over the resting colour.
  Fill(c, r, pushed ? kPressedColour : hover ? kHoverColour : GetSysColor(COLOR_3DLIGHT));
  // A default button keeps the highlighted frame at rest, but a disabled one loses it whatever its
  // other state.
  const bool highlight = enabled && (kind == BS_DEFPUSHBUTTON || pushed || hover);
  Frame(c, r, GetSysColor(highlight ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
  RECT inner = r;
  InflateRect(&inner, -c.Scale(4), -c.Scale(4));
  Text(c, button, TextOf(button), inner, DT_CENTER | DT_VCENTER | DT_SINGLELINE,
       GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
  // The focus rectangle lies one pixel outside the text area and so still within the inset frame.
  if (HasFocus(button) && !c.hide_cues) {
    RECT focus = inner;
    InflateRect(&focus, 1, 1);
    Focus(c, focus);
  }
}

void DrawCheckButton(const Canvas& c, HWND dialog, HWND button, const RECT& r) {
  FillWithBrush(c, r, StaticBrush(dialog, button, c));
  const DWORD kind = StyleOf(button) & BS_TYPEMASK;
  const bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
  const LRESULT state = SendMessageW(button, BM_GETSTATE, 0, 0);
  const bool pushed = (state & BST_PUSHED) != 0;
  const bool hover = IsHover(button);
  const bool enabled = IsWindowEnabled(button) != FALSE;
  // The box is sized from the control's height: 20 pixels at 96 dpi leave a side of 16. The floor
  // of 0 covers controls lower than the two margins, for which Fill and Frame then do nothing.
  const int side = std::max(0, static_cast<int>(r.bottom - r.top) - 2 * c.Scale(2));
  const RECT box{r.left, r.top + c.Scale(2), r.left + side, r.top + c.Scale(2) + side};
  Fill(c, box, pushed ? kPressedColour : hover ? kHoverColour : GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  Frame(c, box, GetSysColor(pushed || hover ? COLOR_HIGHLIGHT : COLOR_WINDOWFRAME));
  // The two lowest bits of the button state hold the check value; the pushed and focus bits lie
  // above them and have to be masked off.
  const UINT check = static_cast<UINT>(state & 3);
  RECT middle = box;
  // A quarter is taken off each side, so a box of 16 gets a mark 8 pixels wide.
  InflateRect(&middle, -side / 4, -side / 4);
  if (check == BST_CHECKED) {
    Fill(c, middle, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    (void)radio;
  } else if (check == BST_INDETERMINATE) {
    // The indeterminate state: a filled square over the middle half, not the mark.
    Fill(c, middle, GetSysColor(COLOR_GRAYTEXT));
  }
  RECT label{box.right + c.Scale(2), r.top, r.right, r.bottom};
  Text(c, button, TextOf(button), label, DT_LEFT | DT_VCENTER | DT_SINGLELINE,
       GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

// A control that prints itself at its place (group boxes, user buttons, the scroll bar's
// face): only a device context can take it.
void PrintItself(const Canvas& c, HWND control, const RECT& r) {
  // WM_PRINT cannot paint into an SVG document, so only an outline marks the control's place
  // there.
  if (c.Svg()) {
    Frame(c, r, GetSysColor(COLOR_BTNSHADOW));
    return;
  }
  HDC dc = c.target.dc();
  // The control paints from its own origin, so the viewport is moved to its corner. The save and
  // restore pair undoes that shift and whatever the control changes in the context, which the
  // controls drawn next depend on.
  const int saved = SaveDC(dc);
  OffsetViewportOrgEx(dc, r.left, r.top, nullptr);
  SendMessageW(control, WM_PRINT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  RestoreDC(dc, saved);
}

// Shared by plain edits and the edit inside a combo. EM_GETRECT answers in the edit's client
// coordinates, so the rectangle is shifted by the corner of r and then drawn in by one border
// width.
void DrawEditText(const Canvas& c, HWND edit, const RECT& r) {
  RECT format{};
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  OffsetRect(&format, r.left, r.top);
  InflateRect(&format, -GetSystemMetrics(SM_CXBORDER), -GetSystemMetrics(SM_CYBORDER));
  std::u16string text = TextOf(edit);
  // The characters are replaced before anything is measured or drawn, so a password never reaches
  // the picture and the selection band fits the width of the dots. Either the password character
  // or the style is enough to trigger it.
  const WCHAR password = static_cast<WCHAR>(SendMessageW(edit, EM_GETPASSWORDCHAR, 0, 0));
  if (password != 0 || (StyleOf(edit) & ES_PASSWORD) != 0) std::fill(text.begin(), text.end(), u'\x25CF');
  const bool enabled = IsWindowEnabled(edit) != FALSE;
  const COLORREF normal = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  DWORD start = 0;
  DWORD end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The selection refers to the full text, but TextOf may have cut it to 80 characters. Without
  // the clamp substr would throw for a start beyond the end. A selection from 90 to 95 becomes 80
  // to 80 and is drawn as no selection.
  start = std::min<DWORD>(start, static_cast<DWORD>(text.size()));
  end = std::min<DWORD>(end, static_cast<DWORD>(text.size()));
  if (!enabled || !HasFocus(edit) || start == end) {
    Text(c, edit, text, format, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, normal);
    return;
  }
  // Measures on the screen with the same font choice as Text, so that the three runs drawn below
  // meet without gaps on both kinds of target.
  auto width_of = [&](const std::u16string& part) {
    auto font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
    HDC screen = GetDC(nullptr);
    HGDIOBJ old = SelectObject(screen, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
    SIZE size{};
    GetTextExtentPoint32W(screen, part.c_str(), static_cast<int>(part.size()), &size);
    SelectObject(screen, old);
    ReleaseDC(nullptr, screen);
    return static_cast<int>(size.cx);
  };
  const std::u16string before = text.substr(0, start);
  const std::u16string selected = text.substr(start, end - start);
  const std::u16string after = text.substr(end);
  // The text is drawn as three runs from left to right: part.left advances by each measured width
  // while the right edge stays. The band must be filled before the selected run, or it would cover
  // the letters.
  RECT part = format;
  Text(c, edit, before, part, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, normal);
  part.left += width_of(before);
  RECT band{part.left, format.top, part.left + width_of(selected), format.bottom};
  Fill(c, band, GetSysColor(COLOR_HIGHLIGHT));
  Text(c, edit, selected, part, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, GetSysColor(COLOR_HIGHLIGHTTEXT));
  part.left = band.right;
  Text(c, edit, after, part, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX, normal);
}

void DrawEdit(const Canvas& c, HWND edit, const RECT& r) {
  const bool enabled = IsWindowEnabled(edit) != FALSE;
  Fill(c, r, GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
  // A disabled edit keeps the plain frame even under the pointer.
  Frame(c, r, GetSysColor(enabled && (HasFocus(edit) || IsHover(edit)) ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
  DrawEditText(c, edit, r);
}

// Paints the background, thumb and arrows from the bar's state. The caller supplies the rectangle
// in dialog coordinates; only the thumb and arrow lengths, measured from the bar's top, are taken
// from GetScrollBarInfo. It serves scroll bar controls and a list's built-in bar, told apart by
// the object identifier.
void DrawVerticalScrollBar(const Canvas& c, HWND dialog, HWND owner, LONG object, const RECT& bar_in_dialog,
                           POINT offset) {
  // Also catches the empty rectangle that BarRectInDialog returns when the bar cannot be queried.
  if (bar_in_dialog.right <= bar_in_dialog.left || bar_in_dialog.bottom <= bar_in_dialog.top) return;
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  if (!GetScrollBarInfo(owner, object, &info)) return;
  Fill(c, bar_in_dialog, GetSysColor(COLOR_BTNFACE));
  const RECT thumb{bar_in_dialog.left, bar_in_dialog.top + info.xyThumbTop, bar_in_dialog.right,
                   bar_in_dialog.top + info.xyThumbBottom};
  // Only a scroll bar control lights its thumb for the focus. With a list's own bar the focus
  // belongs to the list, so there the pointer must be over the thumb.
  const bool active = (object == OBJID_CLIENT && HasFocus(owner)) ||
                      (IsHover(owner) && LastPointIn(dialog, offset, thumb));
  Fill(c, thumb, active ? kActiveThumbColour : GetSysColor(COLOR_SCROLLBAR));
  const int arrow = info.dxyLineButton;
  const RECT up{bar_in_dialog.left, bar_in_dialog.top, bar_in_dialog.right, bar_in_dialog.top + arrow};
  const RECT down{bar_in_dialog.left, bar_in_dialog.bottom - arrow, bar_in_dialog.right, bar_in_dialog.bottom};
  // An arrow looks pressed only while its owner has the capture and the last point is still on it;
  // dragging off the arrow clears the look at the next drawing.
  for (const RECT& box : {up, down}) {
    if (IsCaptured(owner) && LastPointIn(dialog, offset, box)) Fill(c, box, kPressedColour);
  }
  const int w = c.Scale(7);
  const int h = c.Scale(4);
  DrawArrowGlyph(c.target, c.device, (up.left + up.right - w) / 2, (up.top + up.bottom - h) / 2, w, h, 3, false,
                 c.dpi, c.kind);
  DrawArrowGlyph(c.target, c.device, (down.left + down.right - w) / 2, (down.top + down.bottom - h) / 2, w, h, 1,
                 false, c.dpi, c.kind);
}

// Applies the same screen-to-dialog shift as ChildRect, because the bar's rectangle is reported in
// screen coordinates.
RECT BarRectInDialog(HWND dialog, HWND owner, LONG object, POINT offset) {
  SCROLLBARINFO info{};
  info.cbSize = sizeof(info);
  if (!GetScrollBarInfo(owner, object, &info)) return RECT{};
  RECT r = info.rcScrollBar;
  POINT corner{r.left, r.top};
  ScreenToClient(dialog, &corner);
  OffsetRect(&r, corner.x - r.left + offset.x, corner.y - r.top + offset.y);
  return r;
}

// Draws a list box, or a combo's drop list when combo is not null. In the second case the combo
// stands in for the list when the focus is tested and when items are requested from the owner.
void DrawList(const Canvas& c, HWND dialog, HWND list, const RECT& r, HWND combo, POINT offset) {
  Frame(c, r, GetSysColor(COLOR_WINDOWFRAME));
  RECT inside = r;
  InflateRect(&inside, -1, -1);
  Fill(c, inside, GetSysColor(COLOR_WINDOW));
  const DWORD style = StyleOf(list);
  const bool owner_drawn = (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  const int current = static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0));
  RECT client;
  GetClientRect(list, &client);
  POINT origin{0, 0};
  ClientToScreen(list, &origin);
  RECT window;
  GetWindowRect(list, &window);
  // Item rectangles are relative to the list's client area, which may begin inside its border. The
  // distance between the window corner and the client origin is therefore added to the corner of
  // r.
  const POINT shift{r.left + (origin.x - window.left), r.top + (origin.y - window.top)};
  const RECT visible{shift.x, shift.y, shift.x + client.right, shift.y + client.bottom};
  for (int i = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); i < count; ++i) {
    RECT item{};
    SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    OffsetRect(&item, shift.x, shift.y);
    // Only whole rows are drawn. A row cut by the lower edge is skipped, and the first one
    // starting at or below that edge ends the loop.
    if (item.bottom > visible.bottom || item.top < visible.top) {
      if (item.top >= visible.bottom) break;
      continue;  // a partly visible item is not drawn
    }
    const bool selected = i == current;
    const bool focused = HasFocus(combo != nullptr ? combo : list) && !c.hide_cues;
    if (owner_drawn) {
      // The request names the combo and goes to the combo's parent, because the drop list is
      // internal to the combo and its own parent is not the window that handles the drawing.
      HWND owner = combo != nullptr ? combo : list;
      const UINT state = (selected ? ODS_SELECTED : 0) | (selected && focused ? ODS_FOCUS : 0);
      DrawItemRequest(c, GetParent(owner), owner, combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX,
                      static_cast<UINT>(i), state, item,
                      static_cast<ULONG_PTR>(SendMessageW(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0)),
                      ODA_DRAWENTIRE);
      continue;
    }
    WCHAR text[256] = {};
    // LB_GETTEXT copies without a size limit, so the length is checked first. Up to 255 characters
    // fit with the terminator; a longer item leaves the buffer empty and only its row is shown.
    if (SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 256) {
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    }
    if (selected) Fill(c, item, GetSysColor(COLOR_HIGHLIGHT));
    Text(c, list, text, item, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
         GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    if (selected && focused) Focus(c, item);
  }
  if ((style & WS_VSCROLL) != 0) {
    DrawVerticalScrollBar(c, dialog, list, OBJID_VSCROLL, BarRectInDialog(dialog, list, OBJID_VSCROLL, offset), offset);
  }
}

// Draws the closed field first, then its content, which is an edit, an owner-drawn item or plain
// text, and last the list if it is open. The order matters because the open list may overlap the
// field.
void DrawCombo(const Canvas& c, HWND dialog, HWND combo, const RECT& r, POINT offset) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof(info);
  GetComboBoxInfo(combo, &info);
  const DWORD style = StyleOf(combo);
  const bool owner_drawn = (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
  // Without an edit the item window is missing or is the combo itself, so both answers have to be
  // ruled out before it is treated as an edit.
  const bool has_edit = info.hwndItem != nullptr && info.hwndItem != combo;
  const bool enabled = IsWindowEnabled(combo) != FALSE;
  const bool pushed = (info.stateButton & STATE_SYSTEM_PRESSED) != 0;
  const bool hover = IsHover(combo) || (has_edit && IsHover(info.hwndItem));
  // The two lowest style bits give the combo type. A simple combo has no button, so its field is
  // drawn alone and the steps for the button and drop list are skipped.
  if ((style & 3u) == CBS_SIMPLE) {
    RECT field{r.left, r.top, r.right, r.top + (info.rcItem.bottom - info.rcItem.top)};
    Fill(c, field, GetSysColor(COLOR_WINDOW));
    Frame(c, field, GetSysColor(COLOR_BTNSHADOW));
    if (has_edit) DrawEditText(c, info.hwndItem, ChildRect(dialog, info.hwndItem, offset));
    return;
  }
  // The order of the tests is the priority: an owner-drawn field stays window-coloured even when
  // disabled, and a field with an edit ignores pushed and hover, which show only in its frame.
  COLORREF background = owner_drawn ? GetSysColor(COLOR_WINDOW)
                        : !enabled  ? GetSysColor(COLOR_BTNFACE)
                        : has_edit  ? GetSysColor(COLOR_WINDOW)
                        : pushed    ? kPressedColour
                        : hover     ? kHoverColour
                                    : GetSysColor(COLOR_3DLIGHT);
  Fill(c, r, background);
  const bool framed = has_edit ? (HasFocus(info.hwndItem) || hover) : hover;
  Frame(c, r, GetSysColor(framed ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
  // The button and item rectangles are relative to the combo, so each is shifted by the corner of
  // r before use.
  RECT button = info.rcButton;
  OffsetRect(&button, r.left, r.top);
  if (owner_drawn && (pushed || hover)) Fill(c, button, pushed ? kPressedColour : kHoverColour);
  const int w = c.Scale(7);
  const int h = c.Scale(4);
  DrawArrowGlyph(c.target, c.device, (button.left + button.right - w) / 2, (button.top + button.bottom - h) / 2, w,
                 h, 1, !enabled, c.dpi, c.kind);
  RECT content = info.rcItem;
  OffsetRect(&content, r.left, r.top);
  const bool focused = HasFocus(combo) && !c.hide_cues;
  if (has_edit) {
    DrawEditText(c, info.hwndItem, ChildRect(dialog, info.hwndItem, offset));
  } else if (owner_drawn) {
    // With nothing selected this is -1, which reaches the owner as the item number that
    // WM_DRAWITEM uses for an empty field. A handler has to test for it before looking up an item.
    const int selection = static_cast<int>(SendMessageW(combo, CB_GETCURSEL, 0, 0));
    DrawItemRequest(c, GetParent(combo), combo, ODT_COMBOBOX, static_cast<UINT>(selection),
                    ODS_SELECTED | (focused ? ODS_FOCUS : 0) | ODS_COMBOBOXEDIT, content,
                    static_cast<ULONG_PTR>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(selection), 0)),
                    ODA_DRAWENTIRE);
  } else {
    RECT text = content;
    text.left += c.Scale(3);
    Text(c, combo, TextOf(combo), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX,
         GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    if (focused) Focus(c, content);
  }
  if (SendMessageW(combo, CB_GETDROPPEDSTATE, 0, 0) != 0 && info.hwndList != nullptr) {
    DrawList(c, dialog, info.hwndList, ChildRect(dialog, info.hwndList, offset), combo, offset);
  }
}

// Owner-drawn statics go to the dialog without any background being filled first, so the handler
// must cover the whole rectangle. For the others the dialog's brush is laid down before the text.
void DrawStatic(const Canvas& c, HWND dialog, HWND control, const RECT& r) {
  const DWORD kind = StyleOf(control) & SS_TYPEMASK;
  if (kind == SS_OWNERDRAW) {
    DrawItemRequest(c, dialog, control, ODT_STATIC, 0, IsWindowEnabled(control) ? 0 : ODS_DISABLED, r, 0,
                    ODA_DRAWENTIRE | ODA_FOCUS);
    return;
  }
  FillWithBrush(c, r, StaticBrush(dialog, control, c));
  UINT format = 0;
  switch (kind) {
    case SS_LEFT: format = DT_LEFT | DT_WORDBREAK; break;
    case SS_CENTER: format = DT_CENTER | DT_WORDBREAK; break;
    case SS_RIGHT: format = DT_RIGHT | DT_WORDBREAK; break;
    case SS_SIMPLE: format = DT_LEFT | DT_SINGLELINE; break;
    // Icons, bitmaps, frames and other kinds end here with only their background painted.
    default: return;
  }
  if ((StyleOf(control) & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
  Text(c, control, TextOf(control), r, format, GetSysColor(COLOR_WINDOWTEXT));
}

// Works from back to front: the unselected tabs, then the page body over their lower edges, then
// the selected tab over the body. Changing the order would leave the selected tab cut off by the
// body's frame.
void DrawTabs(const Canvas& c, HWND dialog, HWND tabs, const RECT& r, POINT offset) {
  const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
  const int selected = static_cast<int>(SendMessageW(tabs, TCM_GETCURSEL, 0, 0));
  // The buffer starts out zeroed, so a tab that cannot be read yields an empty label, for which
  // Text draws nothing.
  auto tab_text = [tabs](int i) {
    WCHAR text[kTextLimit + 1] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = kTextLimit + 1;
    SendMessageW(tabs, TCM_GETITEMW, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    return std::u16string(text);
  };
  auto tab_rect = [&](int i) {
    RECT t{};
    SendMessageW(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&t));
    OffsetRect(&t, r.left, r.top);
    return t;
  };
  for (int i = 0; i < count; ++i) {
    if (i == selected) continue;
    RECT t = tab_rect(i);
    // Unselected tabs sit one pixel lower, so the selected one appears raised. The hover test uses
    // the shifted rectangle, the one that is actually visible.
    OffsetRect(&t, 0, 1);
    const bool hover = IsHover(tabs) && LastPointIn(dialog, offset, t);
    Fill(c, t, hover ? kHoverColour : GetSysColor(COLOR_3DLIGHT));
    Frame(c, t, GetSysColor(hover ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    Text(c, tabs, tab_text(i), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, GetSysColor(COLOR_WINDOWTEXT));
  }
  RECT body = r;
  if (selected >= 0) body.top = tab_rect(selected).bottom - 1;
  Fill(c, body, GetSysColor(COLOR_WINDOW));
  Frame(c, body, GetSysColor(COLOR_BTNSHADOW));
  if (selected < 0) return;
  RECT t = tab_rect(selected);
  InflateRect(&t, 1, 1);
  // After growing by one, a left edge at r.left + 1 means a tab that started two pixels in. It is
  // moved out to line up with the body's left edge.
  if (t.left == r.left + 1) t.left = r.left;
  Frame(c, t, GetSysColor(COLOR_BTNSHADOW));
  // Removes the line between the tab and its page. With the tab ending at 22 the body starts at 21
  // and the grown tab ends at 23; filling down to 21 + 2 = 23 covers the body's top line and the
  // tab's bottom line, each one pixel thick at 96 dpi.
  RECT inside{t.left + 1, t.top + 1, t.right - 1, body.top + 2};
  Fill(c, inside, GetSysColor(COLOR_WINDOW));
  Text(c, tabs, tab_text(selected), t, DT_CENTER | DT_VCENTER | DT_SINGLELINE, GetSysColor(COLOR_WINDOWTEXT));
  if (HasFocus(tabs) && !c.hide_cues) {
    RECT focus = t;
    InflateRect(&focus, -2, -2);
    Focus(c, focus);
  }
}

void DrawUpDown(const Canvas& c, HWND dialog, HWND updown, const RECT& r, POINT offset) {
  Fill(c, r, GetSysColor(COLOR_BTNFACE));
  Frame(c, r, GetSysColor(COLOR_BTNSHADOW));
  auto buddy = reinterpret_cast<HWND>(SendMessageW(updown, UDM_GETBUDDY, 0, 0));
  // The look follows the buddy control's enabled state, not the up-down's own; without a buddy it
  // counts as enabled.
  const bool enabled = buddy == nullptr || IsWindowEnabled(buddy) != FALSE;
  const int middle = (r.top + r.bottom) / 2;
  // The pointer is tested against the full halves, while the smaller inset rectangles are what
  // gets painted. Clicking the margin thus still lights the right half.
  const RECT halves[2] = {{r.left, r.top, r.right, middle}, {r.left, middle, r.right, r.bottom}};
  for (int i = 0; i < 2; ++i) {
    RECT half = halves[i];
    InflateRect(&half, -c.Scale(2), -c.Scale(2));
    const bool inside = LastPointIn(dialog, offset, halves[i]);
    const bool captured = IsCaptured(updown) && inside;
    const bool hovered = IsHover(updown) && inside;
    if (enabled && (captured || hovered)) {
      Fill(c, half, captured ? kPressedColour : kHoverColour);
      Frame(c, half, GetSysColor(COLOR_HIGHLIGHT));
    } else {
      Frame(c, half, GetSysColor(COLOR_BTNSHADOW));
    }
    const int w = c.Scale(5);
    const int h = c.Scale(3);
    // The upper half gets direction 3, pointing up, and the lower half direction 1, pointing down.
    DrawArrowGlyph(c.target, c.device, (half.left + half.right - w) / 2, (half.top + half.bottom - h) / 2, w, h,
                   i == 0 ? 3 : 1, !enabled, c.dpi, c.kind);
  }
}

// Picks the drawing routine by exact class name, and for buttons by the type bits of the style. A
// control of an unlisted class is left out of the picture without any error.
void DrawControl(const Canvas& c, HWND dialog, HWND control, const RECT& r, POINT offset) {
  const std::u16string name = ClassOf(control);
  if (name == u"Button") {
    const DWORD kind = StyleOf(control) & BS_TYPEMASK;
    switch (kind) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON: DrawPushButton(c, control, r); return;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: DrawCheckButton(c, dialog, control, r); return;
      case BS_OWNERDRAW: {
        const LRESULT state = SendMessageW(control, BM_GETSTATE, 0, 0);
        const UINT item_state = (IsWindowEnabled(control) ? 0 : ODS_DISABLED) |
                                ((state & BST_FOCUS) != 0 ? ODS_FOCUS : 0) |
                                ((state & BST_PUSHED) != 0 ? ODS_SELECTED : 0);
        HDC dc = c.Svg() ? nullptr : c.target.dc();
        // Owner-drawn buttons expect their font to be selected already. If the control has none,
        // the selection fails, old is null and there is nothing to restore.
        HGDIOBJ old = dc != nullptr
                          ? SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)))
                          : nullptr;
        DrawItemRequest(c, dialog, control, ODT_BUTTON, 0, item_state, r, 0, ODA_DRAWENTIRE | ODA_FOCUS);
        if (dc != nullptr && old != nullptr) SelectObject(dc, old);
        return;
      }
      default: PrintItself(c, control, r); return;
    }
  }
  if (name == u"Edit") return DrawEdit(c, control, r);
  if (name == u"ComboBox") return DrawCombo(c, dialog, control, r, offset);
  if (name == u"ListBox") return DrawList(c, dialog, control, r, nullptr, offset);
  if (name == u"ScrollBar") {
    // The control paints its own face first, and a vertical bar is then drawn over it. A
    // horizontal bar keeps what it printed.
    PrintItself(c, control, r);
    if ((StyleOf(control) & SBS_VERT) != 0) DrawVerticalScrollBar(c, dialog, control, OBJID_CLIENT, r, offset);
    return;
  }
  if (name == u"Static") return DrawStatic(c, dialog, control, r);
  if (name == u"SysTabControl32") return DrawTabs(c, dialog, control, r, offset);
  if (name == u"msctls_updown32") return DrawUpDown(c, dialog, control, r, offset);
}

// The name is the system's class for dialog boxes, which also covers the pages embedded in a
// tabbed dialog.
bool IsDialogWindow(HWND window) { return ClassOf(window) == u"#32770"; }

}  // namespace

// The ratio 1440 / 96 makes 15 twips of each pixel, so a width of 20 becomes 300.
OutputDevice DialogPixelsToTwips() {
  OutputDevice device{};
  device.marker = 1;
  device.denominator_x = device.denominator_y = 96;
  device.numerator_x = device.numerator_y = 1440;
  return device;
}

// Walks the direct children and draws the visible ones, holding back an embedded dialog page and a
// combo with an open list. The page follows through a recursive call and the open combo comes
// last, so that its list lies on top of everything else. The answer is 1 even when nothing is
// drawn.
int DrawDialogControls(HWND dialog, OutputContext target, UINT print_flags, POINT offset, UINT resolution,
                       const OutputDevice* device, uint32_t kind) {
  if ((print_flags & PRF_CHILDREN) == 0) return 1;
  const LRESULT ui_state = SendMessageW(dialog, WM_QUERYUISTATE, 0, 0);
  // The device is kept only for SVG, so helpers can pass it on unconditionally, and a resolution
  // of 0 means 96. The UI state is asked again for an embedded page, which may hide its cues
  // independently.
  const Canvas canvas{target, IsSvgTarget(kind) ? device : nullptr, kind, resolution == 0 ? 96 : resolution,
                      (ui_state & UISF_HIDEACCEL) != 0};
  HWND page = nullptr;
  HWND dropped = nullptr;
  for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if ((StyleOf(child) & WS_VISIBLE) == 0) continue;
    // There is one slot for a page and one for an open combo; if several visible children qualify,
    // the last one walked is the one drawn.
    if (IsDialogWindow(child)) {
      page = child;
      continue;
    }
    if (ClassOf(child) == u"ComboBox" && SendMessageW(child, CB_GETDROPPEDSTATE, 0, 0) != 0) {
      dropped = child;
      continue;
    }
    DrawControl(canvas, dialog, child, ChildRect(dialog, child, offset), offset);
  }
  if (page != nullptr) {
    const RECT r = ChildRect(dialog, page, offset);
    // Both values contain PRF_CHILDREN (0x10), without which the nested call would return at once.
    // The higher one also passes on PRF_OWNED (0x20).
    const UINT flags = (print_flags & PRF_OWNED) != 0 ? 0x3E : 0x1E;
    (void)DrawDialogControls(page, target, flags, POINT{r.left, r.top}, resolution, device, kind);
  }
  // The page's own open combo was already handled inside the nested call; this one belongs to the
  // outer dialog.
  if (dropped != nullptr) DrawControl(canvas, dialog, dropped, ChildRect(dialog, dropped, offset), offset);
  return 1;
}

// Draws a filled triangle inside the given box: direction 0 points right, 1 down, 2 left and
// anything else up. On an SVG target it is one polygon mapped through the device; on a device
// context it is built from lines, in unmapped pixels.
void DrawArrowGlyph(OutputContext target, const OutputDevice* device, int x, int y, int width, int height,
                    int direction, bool disabled, UINT resolution, uint32_t kind) {
  (void)resolution;
  if (width <= 0 || height <= 0) return;
  // An enabled arrow is plain black and does not follow the system's text colour.
  const COLORREF colour = disabled ? GetSysColor(COLOR_GRAYTEXT) : 0;
  POINT points[3];
  switch (direction) {
    case 0: points[0] = {x, y}; points[1] = {x + width, y + height / 2}; points[2] = {x, y + height}; break;
    case 1: points[0] = {x, y}; points[1] = {x + width, y}; points[2] = {x + width / 2, y + height}; break;
    case 2: points[0] = {x + width, y}; points[1] = {x, y + height / 2}; points[2] = {x + width, y + height}; break;
    default: points[0] = {x + width / 2, y}; points[1] = {x + width, y + height}; points[2] = {x, y + height}; break;
  }
  if (IsSvgTarget(kind)) {
    HBRUSH brush = Draw_SelectBrush(target, colour, kind);
    (void)Draw_Polygon(target, device, points, 3, kind);
    // The former brush must go back in before returning, and the pen at the end likewise, so that
    // each selection is paired with its restore.
    Draw_RestoreBrush(target, brush, kind);
    return;
  }
  // On a device context: a stack of one-pixel lines, each two pixels shorter.
  HPEN pen = Draw_SelectPen(target, colour, 1, kind);
  const bool vertical = direction == 1 || direction == 3;
  // The lines are stacked along the axis the arrow points in: rows counts them and span is the
  // length of the longest.
  const int rows = vertical ? height : width;
  const int span = vertical ? width : height;
  // A box of 7 by 4 gives lines of 7, 5, 3 and 1. The second condition stops a box that is deep
  // for its width before a line's length reaches 0 or turns negative.
  for (int i = 0; i < rows && span - 2 * i > 0; ++i) {
    if (vertical) {
      // The longest line lies at the base, so a downward arrow is built from the top row and an
      // upward one from the bottom row.
      const int row = direction == 1 ? y + i : y + height - 1 - i;
      Draw_Line(target, x + i, row, x + width - i, row, kind);
    } else {
      const int column = direction == 0 ? x + i : x + width - 1 - i;
      Draw_Line(target, column, y + i, column, y + height - i, kind);
    }
  }
  Draw_RestorePen(target, pen, kind);
}

}  // namespace qd
