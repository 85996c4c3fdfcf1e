// The dialog manager: dialogs made from classic templates, the modal loop, EndDialog and the
// dialog class's default procedure.
//
// A dialog window is of class "#32770"; its DLGPROC sits in DWLP_DLGPROC and what the
// DLGPROC answers for a handled message in DWLP_MSGRESULT. The manager's own state of a
// dialog (font, base units, default button, focus to restore, end state) lives in a table
// keyed by the window, made when the window is made and dropped at WM_NCDESTROY. Dialogs
// belong to the thread that made them; the table has a mutex only because the window table
// may be read from any thread.
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "qdwin/gdi.h"
#include "qdwin/gdi_text.h"
#include "qdwin/kernel.h"
#include "user/dialog_template.h"
#include "user/system_classes.h"
#include "user/test_dialogs.h"

namespace qdwin::user {
namespace {

// Create fills a local record and puts it in the table only after CreateWindowExW returns, so
// messages sent during creation find no record and their handlers must accept a null state. The 6
// by 13 base units stay in force when the font cannot be measured.
struct DialogState {
  HFONT font = nullptr;
  // True only for a font made from the template. It decides whether WM_NCDESTROY deletes the font,
  // and it is cleared once WM_SETFONT puts another font in its place.
  bool owns_font = false;
  int base_x = 6;  // average character width, pixels
  int base_y = 13;  // character height, pixels
  WORD default_id = IDOK;
  // May name a control that has since been destroyed or moved elsewhere, so the focus and
  // activation handlers check IsWindow and IsChild before using it.
  HWND saved_focus = nullptr;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  WORD ui_state = 0;  // UISF_HIDEFOCUS | UISF_HIDEACCEL while the keyboard cues are hidden
};

struct DialogTable {
  std::mutex mutex;
  std::unordered_map<HWND, DialogState> dialogs;
};

DialogTable& Dialogs() {
  static auto* table = new DialogTable();  // dialogs may outlive static teardown
  return *table;
}

// The dialog's state, or null for any other window. The record stays put while the window
// lives (node-based map).
DialogState* StateOf(HWND dialog) {
  // The lock covers the lookup alone; callers use the returned pointer without it. That relies on
  // a dialog being handled by its own thread, and the pointer is dead once WM_NCDESTROY has erased
  // the record.
  DialogTable& table = Dialogs();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.dialogs.find(dialog);
  return it == table.dialogs.end() ? nullptr : &it->second;
}

// The DLGPROC that the window being created is to get: set by CreateDialogIndirectParamW
// right before CreateWindowExW, taken at WM_NCCREATE.
thread_local DLGPROC pending_procedure = nullptr;

// Leaves the state's defaults untouched if there is no DC or a measurement fails. A null font
// measures the stock GUI font instead.
void MeasureBaseUnits(HFONT font, DialogState* state) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return;
  HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  SIZE extent{};
  static const WCHAR kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (GetTextMetricsW(dc, &metrics) && GetTextExtentPoint32W(dc, kAlphabet, 52, &extent)) {
    // Averages the 52 letters with rounding: an extent of 338 gives 338 / 26 = 13, then (13 + 1) /
    // 2 = 7 for a true mean of 6.5. The lower bound of 1 keeps later scaling from collapsing
    // everything to zero.
    state->base_x = std::max(1, static_cast<int>((extent.cx / 26 + 1) / 2));
    state->base_y = std::max(1, static_cast<int>(metrics.tmHeight));
  }
  // The font must be out of the DC before the DC goes, because GDI objects should not stay
  // selected in a DC that is deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
}

HFONT MakeTemplateFont(const ParsedDialog& parsed) {
  if ((parsed.header.style & DS_SETFONT) == 0) return nullptr;
  LOGFONTW font{};
  // A negative height asks for the character height without internal leading, which is how point
  // sizes are meant. At 96 pixels per inch, 8 points become MulDiv(8, 96, 72) = 11, so lfHeight is
  // -11.
  font.lfHeight = -MulDiv(parsed.point_size, 96, 72);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  // A longer face name is cut to leave room for the terminator, which is already there because the
  // structure starts zeroed.
  const size_t length = std::min<size_t>(parsed.face.size(), LF_FACESIZE - 1);
  std::copy(parsed.face.begin(), parsed.face.begin() + static_cast<std::ptrdiff_t>(length), font.lfFaceName);
  return CreateFontIndirectW(&font);
}

// A horizontal unit is a quarter of base_x and a vertical one an eighth of base_y. The edges are
// scaled, not the sizes, so neighbours still meet after rounding: with base_x 6, an item at x 1 of
// width 1 spans pixels 2 to 3, and an item at x 2 starts at 3.
RECT UnitsToPixels(const DialogState& state, int x, int y, int cx, int cy) {
  return RECT{MulDiv(x, state.base_x, 4), MulDiv(y, state.base_y, 8), MulDiv(x + cx, state.base_x, 4),
              MulDiv(y + cy, state.base_y, 8)};
}

// Asks the control itself instead of comparing class names, so a custom control that answers with
// either push button code counts too.
bool IsPushButton(HWND control) {
  const LRESULT code = SendMessageW(control, WM_GETDLGCODE, 0, 0);
  return (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
}

// An item whose class name resolves to nothing fails the whole dialog even under DS_NOFAILCREATE;
// that style forgives only a failed CreateWindowExW. Controls already made are left in place on
// failure, and the caller removes them by destroying the dialog.
bool CreateItems(HWND dialog, const ParsedDialog& parsed, const DialogState& state, HINSTANCE instance) {
  for (const DialogItem& item : parsed.items) {
    const std::u16string class_name = ItemClassName(item.class_name);
    if (class_name.empty()) return false;
    const RECT r = UnitsToPixels(state, item.item.x, item.item.y, item.item.cx, item.item.cy);
    std::u16string title;
    if (!item.title.IsOrdinal()) title = item.title.text;
    const void* data = item.creation_data.empty() ? nullptr : item.creation_data.data();
    // WS_CHILD is forced and WS_POPUP removed because the menu argument carries the control id,
    // and CreateWindowExW reads it as an id only for child windows.
    HWND control = CreateWindowExW(item.item.dwExtendedStyle | WS_EX_NOPARENTNOTIFY, class_name.c_str(),
                                   title.c_str(), (item.item.style | WS_CHILD) & ~WS_POPUP, r.left, r.top,
                                   r.right - r.left, r.bottom - r.top, dialog,
                                   reinterpret_cast<HMENU>(static_cast<UINT_PTR>(item.item.id)), instance,
                                   const_cast<void*>(data));
    if (control == nullptr) {
      if ((parsed.header.style & DS_NOFAILCREATE) == 0) return false;
      continue;
    }
    if (state.font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  }
  return true;
}

// For a page inside another dialog the root is the outer window, so the page counts as active when
// that window is.
bool IsActiveTree(HWND dialog) {
  HWND root = GetAncestor(dialog, GA_ROOT);
  return root != nullptr && GetActiveWindow() == root && IsWindowVisible(dialog);
}

// The first focusable control of the dialog, pages included.
HWND FirstTabItem(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

// While the dialog is hidden or inactive the focus must not be pulled to it, so the control is
// only remembered; WM_ACTIVATE, WM_SETFOCUS or DialogBoxIndirectParamW applies it later.
void FocusControl(HWND dialog, HWND control) {
  if (control == nullptr) return;
  if (IsActiveTree(dialog)) {
    SetFocus(control);
    if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) SendMessageW(control, EM_SETSEL, 0, -1);
  } else if (DialogState* state = StateOf(dialog)) {
    state->saved_focus = control;
  }
}

// The steps depend on each other: the base units need the font, the rectangles need the base
// units, and the state must be in the table before the controls and WM_INITDIALOG, whose handlers
// may look it up. Returns null for a bad template, a failed window or control, or a dialog
// destroyed during WM_INITDIALOG.
HWND Create(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, size_t size, HWND parent, DLGPROC procedure,
            LPARAM init_param, bool modal) {
  EnsureSystemClasses();
  ParsedDialog parsed;
  if (!ParseDialogTemplate(dialog_template, size, &parsed)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DialogState state;
  state.modal = modal;
  BOOL cues = FALSE;
  SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &cues, 0);
  if (!cues) state.ui_state = UISF_HIDEFOCUS | UISF_HIDEACCEL;  // until the keyboard is used
  state.font = MakeTemplateFont(parsed);
  state.owns_font = state.font != nullptr;
  MeasureBaseUnits(state.font, &state);

  const DWORD style = parsed.header.style;
  DWORD ex_style = parsed.header.dwExtendedStyle;
  if ((style & DS_CONTROL) != 0) ex_style |= WS_EX_CONTROLPARENT;
  const bool child = (style & WS_CHILD) != 0;
  RECT r = UnitsToPixels(state, parsed.header.x, parsed.header.y, parsed.header.cx, parsed.header.cy);
  const int client_width = r.right - r.left;
  const int client_height = r.bottom - r.top;
  // The template gives the size of the client area, so the window is enlarged by its border and
  // caption.
  RECT frame{0, 0, client_width, client_height};
  AdjustWindowRectEx(&frame, style & ~WS_VISIBLE, FALSE, ex_style);
  POINT origin{r.left, r.top};
  // A top-level dialog is placed relative to its parent's client area but created in screen
  // coordinates. A child's position is relative to the parent already.
  if (!child && parent != nullptr) ClientToScreen(parent, &origin);

  const std::u16string class_name = parsed.class_name.IsOrdinal() || parsed.class_name.text.empty()
                                        ? std::u16string(u"#32770")
                                        : parsed.class_name.text;
  pending_procedure = procedure;
  // Created hidden whatever the template says, so that nothing shows before the controls exist and
  // WM_INITDIALOG has run.
  HWND dialog = CreateWindowExW(ex_style, class_name.c_str(), parsed.title.c_str(), style & ~WS_VISIBLE, origin.x,
                                origin.y, frame.right - frame.left, frame.bottom - frame.top, parent, nullptr,
                                instance, reinterpret_cast<LPVOID>(init_param));
  // Normally taken already, but creation can fail before WM_NCCREATE, or a template class may not
  // use DialogClassProc. A leftover value would then attach itself to the next dialog window of
  // this thread.
  pending_procedure = nullptr;
  if (dialog == nullptr) {
    // No table record exists yet, so WM_NCDESTROY could not have freed the font. Failures further
    // down leave that to DestroyWindow.
    if (state.owns_font) DeleteObject(state.font);
    return nullptr;
  }
  {
    // This block ends the lock before the messages below are sent: their handlers call StateOf,
    // which takes the same non-recursive mutex and would deadlock.
    DialogTable& table = Dialogs();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.dialogs[dialog] = state;
  }
  if (state.font != nullptr) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
  if (!CreateItems(dialog, parsed, state, instance)) {
    DestroyWindow(dialog);
    return nullptr;
  }
  HWND first = FirstTabItem(dialog);
  // A nonzero answer asks for the focus to go to the control passed in wparam; zero means the
  // DLGPROC has chosen the focus itself. As the dialog is usually still hidden here, FocusControl
  // then stores the control in saved_focus.
  const LRESULT focus_first = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), init_param);
  if (!IsWindow(dialog)) return nullptr;
  if (focus_first != 0) FocusControl(dialog, first);
  // A modal dialog is left hidden because its DLGPROC may have called EndDialog already;
  // DialogBoxIndirectParamW checks that before showing it. A child page is shown without being
  // activated.
  if ((style & WS_VISIBLE) != 0 && !modal) ShowWindow(dialog, child ? SW_SHOWNA : SW_SHOWNORMAL);
  return dialog;
}

// The loop of a modal dialog: the script first, then whatever is queued, then Cancel.
void RunModalLoop(HWND dialog) {
  // Looks the state up anew each time, since any dispatched message may destroy the dialog; a
  // missing record counts as ended.
  auto ended = [dialog] {
    DialogState* state = StateOf(dialog);
    return state == nullptr || state->ended;
  };
  auto pump = [&] {
    MSG msg;
    // PeekMessageW does not wait, so the pump returns when the queue is empty. Testing for the end
    // first leaves the remaining messages queued for the caller's own loop.
    while (!ended() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        // Posted again so that the outer message loop also sees the quit; this dialog then goes on
        // to the Cancel step.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return;
      }
      if (!IsDialogMessageW(dialog, &msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
    }
  };
  if (!ended()) (void)RunDialogScript(dialog);
  pump();
  if (!ended() && IsWindow(dialog)) {
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
    pump();
  }
  // A DLGPROC may ignore Cancel. Ending the dialog here with result 0 makes sure the modal call
  // still returns.
  if (DialogState* state = StateOf(dialog); state != nullptr && !state->ended) {
    state->ended = true;
    state->result = 0;
  }
}

// Enter's target: the focused push button, else the default button.
HWND DefaultButton(HWND dialog, WORD* id) {
  HWND focus = GetFocus();
  if (focus != nullptr && IsChild(dialog, focus) && IsPushButton(focus)) {
    *id = static_cast<WORD>(GetDlgCtrlID(focus));
    return focus;
  }
  // Asked by message, so a DLGPROC can supply its own answer. The id is in the low word and counts
  // only if the high word is DC_HASDEFID; otherwise IDOK is used. The id is set even when no such
  // control exists and the handle returned is null.
  const LRESULT defid = SendMessageW(dialog, DM_GETDEFID, 0, 0);
  *id = HIWORD(defid) == DC_HASDEFID ? LOWORD(defid) : IDOK;
  return GetDlgItem(dialog, *id);
}

// For these messages the DLGPROC's return value is itself the answer, such as a brush or an item
// index. For others it only says whether the message was handled, and the answer is in
// DWLP_MSGRESULT.
bool AnswersDlgProcValue(UINT message) {
  switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_INITDIALOG:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
      return true;
    default:
      return false;
  }
}

// Made on first use and shared by background painting and the WM_CTLCOLOR answers, so a control
// that receives it must not delete it.
HBRUSH FaceBrush() {
  static HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
  return brush;
}

LRESULT DefaultDialogAnswer(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  DialogState* state = StateOf(dialog);
  switch (message) {
    case WM_SETFONT:
      if (state != nullptr) {
        // Create sends the dialog its own template font, so the same handle must neither be
        // deleted nor lose its ownership. A different font belongs to its sender and is not
        // deleted here.
        if (state->owns_font && state->font != reinterpret_cast<HFONT>(wparam)) {
          DeleteObject(state->font);
          state->owns_font = false;
        }
        state->font = reinterpret_cast<HFONT>(wparam);
      }
      return 0;
    case WM_GETFONT:
      return state != nullptr ? reinterpret_cast<LRESULT>(state->font) : 0;
    case DM_GETDEFID:
      return state != nullptr ? MAKELONG(state->default_id, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (state != nullptr) state->default_id = static_cast<WORD>(wparam);
      return TRUE;
    case WM_CLOSE:
      // Closing does not destroy the dialog: it becomes a Cancel command, and the DLGPROC decides.
      // Posting it lets WM_CLOSE finish first.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_SETFOCUS: {
      // The dialog passes the focus on to the remembered control if that is still its child, else
      // to the first tab stop. With neither, it keeps the focus itself.
      HWND target = state != nullptr && IsWindow(state->saved_focus) && IsChild(dialog, state->saved_focus)
                        ? state->saved_focus
                        : FirstTabItem(dialog);
      if (target != nullptr) SetFocus(target);
      return 0;
    }
    case WM_ACTIVATE:
      // Losing activation records the focused control and regaining it restores that control. If
      // the focus is outside the dialog, the earlier record is kept.
      if (LOWORD(wparam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (state != nullptr && focus != nullptr && IsChild(dialog, focus)) state->saved_focus = focus;
      } else if (state != nullptr && IsWindow(state->saved_focus) && IsChild(dialog, state->saved_focus)) {
        SetFocus(state->saved_focus);
      }
      return 0;
    case WM_NEXTDLGCTL: {
      // With a nonzero lparam, wparam is the control's handle; otherwise it is a direction,
      // nonzero for the previous tab stop and zero for the next.
      HWND target = lparam != 0 ? reinterpret_cast<HWND>(wparam)
                                : GetNextDlgTabItem(dialog, GetFocus(), wparam != 0 ? TRUE : FALSE);
      if (target != nullptr) FocusControl(dialog, target);
      return 0;
    }
    case WM_GETDLGCODE:
      return 0;
    case WM_CHANGEUISTATE:
    case WM_UPDATEUISTATE: {
      if (state == nullptr) return 0;
      // Only the two cue bits are kept. With both hidden (3), UIS_CLEAR of UISF_HIDEACCEL (2)
      // leaves 1, so only the focus cue stays hidden. The children get the same wparam, and a
      // nested dialog passes it on to its own.
      const WORD bits = HIWORD(wparam) & (UISF_HIDEFOCUS | UISF_HIDEACCEL);
      if (LOWORD(wparam) == UIS_SET) state->ui_state = static_cast<WORD>(state->ui_state | bits);
      else if (LOWORD(wparam) == UIS_CLEAR) state->ui_state = static_cast<WORD>(state->ui_state & ~bits);
      for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        SendMessageW(child, WM_UPDATEUISTATE, wparam, 0);
      }
      InvalidateRect(dialog, nullptr, FALSE);
      return 0;
    }
    case WM_QUERYUISTATE:
      return state != nullptr ? state->ui_state : 0;
    case WM_ERASEBKGND: {
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(reinterpret_cast<HDC>(wparam), &client, FaceBrush());
      return 1;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
      // Text is drawn on the same colour as the returned brush, so no differently coloured box
      // shows behind it.
      SetBkColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_BTNFACE));
      SetTextColor(reinterpret_cast<HDC>(wparam), GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(FaceBrush());
    case WM_NCDESTROY: {
      DialogTable& table = Dialogs();
      std::lock_guard<std::mutex> lock(table.mutex);
      auto it = table.dialogs.find(dialog);
      if (it != table.dialogs.end()) {
        // Frees the font only if the dialog still owns it. Erasing the record is also what tells
        // RunModalLoop that a destroyed dialog has ended.
        if (it->second.owns_font) DeleteObject(it->second.font);
        table.dialogs.erase(it);
      }
      return DefWindowProcW(dialog, message, wparam, lparam);
    }
    default:
      return DefWindowProcW(dialog, message, wparam, lparam);
  }
}

}  // namespace

// The procedure is stored before DefDlgProcW runs, so the DLGPROC already sees WM_NCCREATE.
// Clearing the pending value at once keeps another window of this class, created while this one is
// being set up, from picking it up.
LRESULT CALLBACK DialogClassProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_NCCREATE && pending_procedure != nullptr) {
    SetWindowLongPtrW(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(pending_procedure));
    pending_procedure = nullptr;
  }
  return DefDlgProcW(hwnd, message, wparam, lparam);
}

// Enter and the default button, for IsDialogMessageW.
void PressDefaultButton(HWND dialog) {
  WORD id = IDOK;
  HWND button = DefaultButton(dialog, &id);
  // A disabled button swallows Enter. If there is no such button, the command is still sent, with
  // its id and a null handle.
  if (button != nullptr && !IsWindowEnabled(button)) return;
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

}  // namespace qdwin::user

using namespace qdwin::user;

// The DLGPROC gets each message first, and DefaultDialogAnswer handles what it declines. Since it
// may destroy the dialog, the window is checked again before its data is read or the default runs.
QDWIN_API LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  auto procedure = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC));
  if (procedure != nullptr) {
    // Cleared first so that a handler which sets no result answers 0, not the value left by an
    // earlier message.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR handled = procedure(dialog, message, wparam, lparam);
    if (AnswersDlgProcValue(message)) {
      // Zero from WM_INITDIALOG is a real answer (leave the focus alone) and is returned as it is.
      // Zero for the other messages in this group means the default answer is wanted.
      if (handled != 0 || message == WM_INITDIALOG) return handled;
    } else if (handled != 0) {
      return IsWindow(dialog) ? GetWindowLongPtrW(dialog, DWLP_MSGRESULT) : 0;
    }
    if (!IsWindow(dialog)) return 0;
  }
  return DefaultDialogAnswer(dialog, message, wparam, lparam);
}

QDWIN_API HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND parent,
                                          DLGPROC procedure, LPARAM init_param) {
  return Create(instance, dialog_template, 0, parent, procedure, init_param, false);
}

// Returns -1 if the dialog cannot be created, otherwise the value given to EndDialog, or 0 if the
// dialog's state is gone by the time the loop ends.
QDWIN_API INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND parent,
                                          DLGPROC procedure, LPARAM init_param) {
  HWND owner = parent != nullptr ? GetAncestor(parent, GA_ROOT) : nullptr;
  HWND dialog = Create(instance, dialog_template, 0, owner, procedure, init_param, true);
  if (dialog == nullptr) return -1;
  // An owner that was disabled beforehand, for example by an outer modal dialog, is left out here
  // so that it is not enabled on return.
  const bool disable_owner = owner != nullptr && IsWindowEnabled(owner);
  // If WM_INITDIALOG already called EndDialog, the dialog is neither shown nor run, but its result
  // is still returned below.
  if (DialogState* state = StateOf(dialog); state != nullptr && !state->ended) {
    if (disable_owner) EnableWindow(owner, FALSE);
    ShowWindow(dialog, SW_SHOWNORMAL);
    SetActiveWindow(dialog);
    HWND focus = state->saved_focus != nullptr ? state->saved_focus : FirstTabItem(dialog);
    if (focus != nullptr && IsWindow(focus)) SetFocus(focus);
    RunModalLoop(dialog);
  }
  INT_PTR result = 0;
  // Must be read before DestroyWindow, because WM_NCDESTROY erases the record. The owner is
  // likewise enabled before the destruction, since a disabled window cannot properly take the
  // activation back.
  if (DialogState* state = StateOf(dialog)) result = state->result;
  if (disable_owner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (owner != nullptr && IsWindow(owner) && IsWindowVisible(owner)) SetActiveWindow(owner);
  return result;
}

// Only marks the dialog as ended. For a modal one, RunModalLoop sees the mark and
// DialogBoxIndirectParamW destroys the window, so a DLGPROC can call this and go on using its
// handle. A second call replaces the result.
QDWIN_API BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = StateOf(dialog);
  if (state == nullptr) return FALSE;
  state->ended = true;
  state->result = result;
  if (state->modal) ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

QDWIN_API BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  DialogState* state = StateOf(dialog);
  if (state == nullptr || rect == nullptr) return FALSE;
  // Converts in place. With base units 6 by 13, a right edge of 50 becomes 75 and a bottom edge of
  // 14 becomes 22.75, rounded to 23.
  rect->left = MulDiv(rect->left, state->base_x, 4);
  rect->right = MulDiv(rect->right, state->base_x, 4);
  rect->top = MulDiv(rect->top, state->base_y, 8);
  rect->bottom = MulDiv(rect->bottom, state->base_y, 8);
  return TRUE;
}

// Measures the stock GUI font, not any dialog's own, and packs the width in the low word and the
// height in the high word.
QDWIN_API LONG GetDialogBaseUnits(void) {
  DialogState state;
  MeasureBaseUnits(nullptr, &state);
  return MAKELONG(state.base_x, state.base_y);
}

QDWIN_API LRESULT SendDlgItemMessageW(HWND dialog, int id, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessageW(control, message, wparam, lparam) : 0;
}

QDWIN_API BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SetWindowTextW(control, text) : FALSE;
}

QDWIN_API UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int capacity) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) {
    // Leaves a valid empty string, which GetDlgItemInt relies on when the control is missing.
    if (buffer != nullptr && capacity > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextW(control, buffer, capacity));
}

QDWIN_API BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL is_signed) {
  WCHAR text[16];
  int n = 0;
  // Widened to 64 bits so that the smallest int can be negated. The bits 0xFFFFFFFF become "-1"
  // when signed and "4294967295" when not; the longest text, "-2147483648", fits the buffer with
  // its terminator.
  long long v = is_signed ? static_cast<long long>(static_cast<int>(value)) : static_cast<long long>(value);
  const bool negative = v < 0;
  unsigned long long magnitude = negative ? static_cast<unsigned long long>(-v) : static_cast<unsigned long long>(v);
  WCHAR digits[16];
  int d = 0;
  // Digits come out lowest first and are copied back in reverse. Testing at the end makes zero
  // produce "0".
  do {
    digits[d++] = static_cast<WCHAR>(u'0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) text[n++] = u'-';
  while (d > 0) text[n++] = digits[--d];
  text[n] = 0;
  return SetDlgItemTextW(dialog, id, text);
}

QDWIN_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL is_signed) {
  WCHAR text[32];
  GetDlgItemTextW(dialog, id, text, 32);
  // Stays FALSE on each early return, which is how a caller tells a failed conversion from a
  // genuine 0.
  if (translated != nullptr) *translated = FALSE;
  int i = 0;
  while (text[i] == u' ') ++i;
  bool negative = false;
  if (is_signed && text[i] == u'-') {
    negative = true;
    ++i;
  }
  if (text[i] < u'0' || text[i] > u'9') return 0;
  unsigned long long value = 0;
  for (; text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + static_cast<unsigned>(text[i] - u'0');
    // Checked after each digit, so the 64-bit value cannot overflow however many digits follow.
    if (value > 0xFFFFFFFFull) return 0;
  }
  while (text[i] == u' ') ++i;
  if (text[i] != 0) return 0;
  // The negative range reaches one further: "-2147483648" is accepted, while "2147483648" is
  // refused when signed.
  if (is_signed && value > (negative ? 0x80000000ull : 0x7FFFFFFFull)) return 0;
  if (translated != nullptr) *translated = TRUE;
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

QDWIN_API BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

QDWIN_API UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0)) : 0;
}

// Ids without a control are skipped, and if check lies outside first to last, the whole range ends
// up unchecked.
QDWIN_API BOOL CheckRadioButton(HWND dialog, int first, int last, int check) {
  for (int id = first; id <= last; ++id) {
    HWND control = GetDlgItem(dialog, id);
    if (control != nullptr) SendMessageW(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

// Returns the first visible child in z order that contains the point, given in the parent's client
// coordinates. Disabled children count, and the parent is returned when no child matches.
QDWIN_API HWND RealChildWindowFromPoint(HWND parent, POINT point) {
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (!IsWindowVisible(child)) continue;
    RECT r;
    GetWindowRect(child, &r);
    POINT corner{r.left, r.top};
    ScreenToClient(parent, &corner);
    // Moves the screen rectangle into client coordinates. With the parent's client origin at (100,
    // 200), a child at (110, 220) has its corner at (10, 20), so the rectangle shifts by (-100,
    // -200).
    OffsetRect(&r, corner.x - r.left, corner.y - r.top);
    if (!PtInRect(&r, point)) continue;
    POINT screen = point;
    ClientToScreen(parent, &screen);
    // The hit test expects screen coordinates. A child answering HTTRANSPARENT lets the search go
    // on to those behind it.
    if (SendMessageW(child, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT) continue;
    return child;
  }
  return parent;
}

// Windows are treated as having a fixed 96 DPI, the same figure MakeTemplateFont uses, and 0 marks
// an invalid handle. The DPI given to AdjustWindowRectExForDpi is therefore ignored.
QDWIN_API UINT GetDpiForWindow(HWND hwnd) { return IsWindow(hwnd) ? 96 : 0; }

QDWIN_API BOOL AdjustWindowRectExForDpi(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style, UINT /*dpi*/) {
  return AdjustWindowRectEx(rect, style, menu, ex_style);
}
