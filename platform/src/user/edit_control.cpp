// "Edit": a single-line (or simple multi-line) text field.
//
// The text is the window text; the selection is [anchor, caret] in characters, both inside
// 0 .. length. Every change of the text, WM_SETTEXT included, sends EN_UPDATE and EN_CHANGE
// to the parent (WM_SETTEXT puts the caret at the start); typing replaces the selection,
// within the limit and not when read-only. A password edit (ES_PASSWORD) shows its password
// character (U+25CF) for every character and hands no text to WM_COPY. The formatting
// rectangle is the client area inset by one pixel unless EM_SETRECT set another.
#include <algorithm>

#include "qdwin/kernel.h"
#include "user/control_paint.h"

namespace qdwin::user {
namespace {

constexpr WCHAR kPasswordCharacter = 0x25CF;

// Anchor and caret are not ordered: after selecting leftwards the caret is the smaller one, so
// code that needs a range takes the min and max of both.
struct EditState {
  int anchor = 0;
  int caret = 0;
  // EM_LIMITTEXT with 0 goes back to this same value; keep the two in step.
  UINT limit = 0x7FFFFFFE;
  bool modified = false;
  bool focused = false;
  // True while a drag that began with a button press in this field extends the selection.
  bool captured = false;
  bool rect_set = false;
  RECT format_rect{};
  // 0 shows the text as it is; any other value is drawn and measured in place of each character.
  WCHAR password = 0;
  HFONT font = nullptr;
};

DWORD Style(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }

int Length(HWND hwnd) { return GetWindowTextLengthW(hwnd); }

// Painting, hit testing and caret placement all start from this rectangle, so they agree on where
// the text begins. A client area too small for the inset collapses to zero size instead of turning
// inside out: with a width of 1, left is 1 and right is raised from 0 to 1.
RECT FormatRect(HWND hwnd, const EditState& state) {
  if (state.rect_set) return state.format_rect;
  RECT r;
  GetClientRect(hwnd, &r);
  InflateRect(&r, -1, -1);
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// For display and measuring only. Edits must start from WindowText, or the password characters
// would be written back as the text.
std::u16string ShownText(HWND hwnd, const EditState& state) {
  std::u16string text = WindowText(hwnd);
  if (state.password != 0) std::fill(text.begin(), text.end(), state.password);
  return text;
}

void Changed(HWND hwnd, EditState* state) {
  state->modified = true;
  InvalidateRect(hwnd, nullptr, TRUE);
  NotifyParent(hwnd, EN_UPDATE);
  // The parent may destroy the field while it handles EN_UPDATE, hence the check before the second
  // notification.
  if (IsWindow(hwnd)) NotifyParent(hwnd, EN_CHANGE);
}

// Both ends are clamped to the current text, which keeps them usable as string offsets in
// ReplaceSelection and as lengths in PlaceCaret.
void SetSelection(HWND hwnd, EditState* state, int anchor, int caret) {
  const int length = Length(hwnd);
  state->anchor = std::clamp(anchor, 0, length);
  state->caret = std::clamp(caret, 0, length);
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Replaces the selection by `insert`, keeping the limit; the caret after the insertion.
void ReplaceSelection(HWND hwnd, EditState* state, std::u16string insert) {
  std::u16string text = WindowText(hwnd);
  const int start = std::min(state->anchor, state->caret);
  const int end = std::max(state->anchor, state->caret);
  if ((Style(hwnd) & ES_MULTILINE) == 0) {
    insert.erase(std::remove_if(insert.begin(), insert.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }),
                 insert.end());
  }
  // The selected characters are about to go, so they do not count against the limit. With limit 5,
  // text "hello" and two characters selected, three stay and room is 2; inserting "abc" then puts
  // in "ab" and reports EN_MAXTEXT. Text already longer than the limit gives 0, not a wrapped
  // subtraction.
  const size_t room = state->limit > text.size() - static_cast<size_t>(end - start)
                          ? state->limit - (text.size() - static_cast<size_t>(end - start))
                          : 0;
  if (insert.size() > room) {
    insert.resize(room);
    NotifyParent(hwnd, EN_MAXTEXT);
  }
  // Nothing to insert and nothing selected: the text does not change, so the parent hears of no
  // change.
  if (insert.empty() && start == end) return;
  text.replace(static_cast<size_t>(start), static_cast<size_t>(end - start), insert);
  // Goes to DefWindowProcW directly, because this control's own WM_SETTEXT case would move the
  // caret to the start and clear the modified flag.
  DefWindowProcW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  state->anchor = state->caret = start + static_cast<int>(insert.size());
  Changed(hwnd, state);
}

// The character position nearest to x (client coordinates).
int PositionFromX(HWND hwnd, const EditState& state, int x) {
  const std::u16string text = ShownText(hwnd, state);
  const RECT r = FormatRect(hwnd, state);
  HDC dc = GetDC(hwnd);
  HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
  int best = 0;
  int previous = 0;
  for (int i = 1; i <= static_cast<int>(text.size()); ++i) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), i, &size);
    const int width = static_cast<int>(size.cx);
    // The border between two positions is the middle of the character between them. With left 1
    // and prefix widths 10 and 18, x below 6 gives 0, 6 to 14 gives 1, and 15 or more gives 2.
    if (x < r.left + (previous + width) / 2) break;
    best = i;
    previous = width;
  }
  SelectObject(dc, old);
  ReleaseDC(hwnd, dc);
  return best;
}

bool ReadOnly(HWND hwnd) { return (Style(hwnd) & ES_READONLY) != 0; }

void KeyDown(HWND hwnd, EditState* state, WPARAM key) {
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const int length = Length(hwnd);
  int caret = state->caret;
  switch (key) {
    // Without Shift, an arrow key first collapses a selection to its end on that side: with anchor
    // 2 and caret 6, Left goes to 2 and Right to 6. With Shift, Left moves the caret to 5 and the
    // anchor stays at 2.
    case VK_LEFT: caret = state->anchor != state->caret && !shift ? std::min(state->anchor, state->caret) : caret - 1; break;
    case VK_RIGHT: caret = state->anchor != state->caret && !shift ? std::max(state->anchor, state->caret) : caret + 1; break;
    case VK_HOME: caret = 0; break;
    case VK_END: caret = length; break;
    case VK_DELETE:
      if (ReadOnly(hwnd)) return;
      // With no selection, the character after the caret is selected first, so one path does both
      // kinds of deletion. At the end of the text there is none to take.
      if (state->anchor == state->caret) {
        if (state->caret >= length) return;
        state->anchor = state->caret + 1;
      }
      ReplaceSelection(hwnd, state, u"");
      return;
    default: return;
  }
  // Left at position 0 has produced -1, and Right at the end length + 1.
  caret = std::clamp(caret, 0, length);
  SetSelection(hwnd, state, shift ? state->anchor : caret, caret);
}

// The rules for typed input live here: read-only, digits only and letter case. EM_REPLACESEL calls
// ReplaceSelection directly and is not subject to them.
void Character(HWND hwnd, EditState* state, WCHAR c) {
  // Handled before the read-only test, since selecting does not change the text.
  if (c == 1) {  // Ctrl+A
    SetSelection(hwnd, state, 0, Length(hwnd));
    return;
  }
  if (ReadOnly(hwnd)) return;
  // Backspace, the mirror of VK_DELETE: without a selection it takes the character before the
  // caret.
  if (c == 8) {
    if (state->anchor == state->caret) {
      if (state->caret == 0) return;
      state->anchor = state->caret - 1;
    }
    ReplaceSelection(hwnd, state, u"");
    return;
  }
  if (c < 32 && !((c == u'\r' || c == u'\n') && (Style(hwnd) & ES_MULTILINE) != 0)) return;
  if ((Style(hwnd) & ES_NUMBER) != 0 && (c < u'0' || c > u'9')) {
    MessageBeep(0);
    return;
  }
  // Enter arrives as a carriage return and is stored as a single line feed, so a typed line break
  // takes one position.
  std::u16string insert(1, c == u'\r' ? u'\n' : c);
  if ((Style(hwnd) & ES_UPPERCASE) != 0) CharUpperBuffW(insert.data(), 1);
  if ((Style(hwnd) & ES_LOWERCASE) != 0) CharLowerBuffW(insert.data(), 1);
  ReplaceSelection(hwnd, state, insert);
}

void Paint(HWND hwnd, const EditState& state, HDC dc) {
  RECT client;
  GetClientRect(hwnd, &client);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  // A read-only field gets the grey background but keeps the normal text colour; only a disabled
  // one has grey text as well.
  FillColour(dc, client, GetSysColor(enabled && !ReadOnly(hwnd) ? COLOR_WINDOW : COLOR_BTNFACE));
  RECT r = FormatRect(hwnd, state);
  const std::u16string text = ShownText(hwnd, state);
  DrawControlText(dc, hwnd, text, r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX,
                  GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
}

void PlaceCaret(HWND hwnd, const EditState& state) {
  // The system caret is shared by the windows of a thread, so a field without the focus must not
  // move it.
  if (!state.focused) return;
  const std::u16string text = ShownText(hwnd, state);
  const RECT r = FormatRect(hwnd, state);
  SIZE size{};
  if (state.caret > 0) {
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, ControlFont(hwnd));
    GetTextExtentPoint32W(dc, text.c_str(), state.caret, &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
  }
  SetCaretPos(r.left + static_cast<int>(size.cx), r.top);
}

}  // namespace

LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  EditState* state = ControlStateFor<EditState>(hwnd, message);
  if (state == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  switch (message) {
    case WM_NCCREATE:
      if ((Style(hwnd) & ES_PASSWORD) != 0) state->password = kPasswordCharacter;
      break;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      // With this code the dialog leaves Enter to the field instead of pressing its default
      // button.
      if ((Style(hwnd) & ES_MULTILINE) != 0) code |= DLGC_WANTALLKEYS;
      return code;
    }
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(hwnd, message, wparam, lparam);
      state->anchor = state->caret = 0;
      state->modified = false;
      Changed(hwnd, state);
      // Changed has just set the flag, but text set by the program does not count as a user's
      // edit.
      state->modified = false;
      PlaceCaret(hwnd, *state);
      return result;
    }
    case WM_CHAR:
      Character(hwnd, state, static_cast<WCHAR>(wparam));
      PlaceCaret(hwnd, *state);
      return 0;
    case WM_KEYDOWN:
      KeyDown(hwnd, state, wparam);
      PlaceCaret(hwnd, *state);
      return 0;
    case EM_GETSEL: {
      const int start = std::min(state->anchor, state->caret);
      const int end = std::max(state->anchor, state->caret);
      if (wparam != 0) *reinterpret_cast<DWORD*>(wparam) = static_cast<DWORD>(start);
      if (lparam != 0) *reinterpret_cast<DWORD*>(lparam) = static_cast<DWORD>(end);
      // The result has only 16 bits for each end, so larger positions are reported as 0xFFFF; the
      // pointers receive the full values.
      return MAKELONG(std::min(start, 0xFFFF), std::min(end, 0xFFFF));
    }
    case EM_SETSEL: {
      int start = static_cast<int>(wparam);
      int end = static_cast<int>(lparam);
      if (start < 0) {  // -1 removes the selection, keeping the caret
        SetSelection(hwnd, state, state->caret, state->caret);
      } else {
        // A negative end means the end of the text, so (0, -1) selects everything with the caret
        // last.
        if (end < 0) end = Length(hwnd);
        SetSelection(hwnd, state, start, end);
      }
      PlaceCaret(hwnd, *state);
      return 0;
    }
    case EM_REPLACESEL:
      if (lparam != 0) ReplaceSelection(hwnd, state, reinterpret_cast<LPCWSTR>(lparam));
      PlaceCaret(hwnd, *state);
      return 0;
    case EM_GETRECT:
      if (lparam != 0) *reinterpret_cast<RECT*>(lparam) = FormatRect(hwnd, *state);
      return 0;
    case EM_SETRECT:
      // A null rectangle returns the field to the inset client area.
      state->rect_set = lparam != 0;
      if (lparam != 0) state->format_rect = *reinterpret_cast<const RECT*>(lparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_LIMITTEXT:
      // Text already in the field is not cut; the limit takes effect at the next insertion.
      state->limit = wparam == 0 ? 0x7FFFFFFE : static_cast<UINT>(wparam);
      return 0;
    case EM_GETLIMITTEXT: return state->limit;
    case EM_GETMODIFY: return state->modified ? TRUE : FALSE;
    case EM_SETMODIFY:
      state->modified = wparam != 0;
      return 0;
    case EM_SETREADONLY: {
      const DWORD style = Style(hwnd);
      // The style bit is the only record of this state; ReadOnly reads it afresh each time.
      SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(wparam != 0 ? style | ES_READONLY : style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR:
      state->password = static_cast<WCHAR>(wparam);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_GETPASSWORDCHAR: return state->password;
    case EM_GETLINECOUNT: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const int at = PositionFromX(hwnd, *state, GET_X_LPARAM(lparam));
      if (message == WM_LBUTTONDBLCLK) {
        SetSelection(hwnd, state, 0, Length(hwnd));
      } else {
        // A Shift click extends from the old anchor; a plain click drops the selection and starts
        // a new one here.
        SetSelection(hwnd, state, (wparam & MK_SHIFT) != 0 ? state->anchor : at, at);
        // With the capture, moves outside the field still arrive and go on extending the
        // selection.
        SetCapture(hwnd);
        state->captured = true;
      }
      PlaceCaret(hwnd, *state);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (state->captured) {
        SetSelection(hwnd, state, state->anchor, PositionFromX(hwnd, *state, GET_X_LPARAM(lparam)));
        PlaceCaret(hwnd, *state);
      }
      return 0;
    case WM_LBUTTONUP:
      if (state->captured) {
        state->captured = false;
        // Another window may have taken the capture meanwhile, and it must not lose it here.
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_SETFOCUS: {
      // Set before PlaceCaret, which does nothing for a field without the focus. The caret has to
      // be created before it can be positioned, and it stays hidden until ShowCaret.
      state->focused = true;
      const RECT r = FormatRect(hwnd, *state);
      CreateCaret(hwnd, nullptr, 1, r.bottom - r.top);
      PlaceCaret(hwnd, *state);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    }
    case WM_KILLFOCUS:
      state->focused = false;
      state->captured = false;
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, FALSE);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_SETFONT:
      state->font = reinterpret_cast<HFONT>(wparam);
      if (lparam != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_ENABLE:
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    // Paint fills the whole client area itself, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    default:
      if (IsPaintMessage(message)) {
        return PaintControl(hwnd, message, wparam, [&](HDC dc) { Paint(hwnd, *state, dc); });
      }
      break;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace qdwin::user
