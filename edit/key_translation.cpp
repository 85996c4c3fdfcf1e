/*
 * Turns key messages, real ones and those relayed by a host, into what the editor acts on. A
 * shortcut runs here by sending the window a command or a character, a caret key goes on with its
 * modifiers packed into wparam, and typed characters pass through a buffer. TranslateKeyMessage is
 * the entry; both key-down paths meet in TranslateShortcutKey, which finds the key's row and runs
 * it after flushing the buffer, so text and commands keep the order of the keystrokes.
 */
#include "edit/key_translation.h"

#include <cstring>

#include "core/charset_lookup.h"
#include "core/geometry_queries.h"
#include "core/hosted_mode.h"
#include "core/instance_access.h"
#include "core/notifications.h"
#include "edit/edit_bits.h"
#include "edit/input_caret_commands.h"
#include "edit/input_services.h"
#include "edit/typed_char_buffer.h"
#include "fields/field_services.h"
#include "objects/object_lifetime.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr UINT kApplicationKey = 93;
constexpr int kLayoutNameLength = 10;  // "0000" and four hex digits of the language, and a zero
constexpr int kTranslatedUnits = 10;

bool Has(uint16_t modifiers, uint16_t bit) { return (modifiers & bit) != 0; }

// SendMessageW returns only after the window has handled the message, so a shortcut's command is
// finished before the translation answers.
void Send(HWND window, UINT message) { (void)SendMessageW(window, message, 0, 0); }
// Comes back through the translation and the buffer like a typed character.
void SendChar(HWND window, WCHAR c) { (void)SendMessageW(window, WM_CHAR, c, 0); }

// In the comment pop-up, Escape clears its document and hands the focus back to the owner window.
// In other windows it only cancels an object insertion that still waits for its place.
void Escape(HWND window) {
  HWND popup = GetCommentPopupWindow();
  HWND owner = popup == window ? GetWindow(window, GW_OWNER) : nullptr;
  if (owner != nullptr) {
    Send(popup, QDM_CLEARDOCUMENT);
    SetControlFocus(owner, nullptr);
    return;
  }
  LockedInstance instance(window);
  if (instance && (instance->behaviour_options & behaviour_bits::kObjectWaitsForPlacing)) {
    CancelObjectInsert(window, instance.get());
  }
}

// The page keys scroll first; the caret command that follows starts from the caret's point
// as it was before the scroll.
void ScrollPage(HWND window, LPARAM* lparam, WPARAM code) {
  {
    // The inner scope ends the lock before WM_VSCROLL goes out. Without an instance, lparam stays
    // as it came.
    LockedInstance instance(window);
    if (instance) *lparam = static_cast<LPARAM>(GetCaretClientPoint(window, instance.get(), nullptr, false));
  }
  (void)SendMessageW(window, WM_VSCROLL, code, 0);
}

// A key of no interest usually makes a character; when none is waiting for the window, the
// characters typed before it are handed on now rather than held for a WM_CHAR that may never
// come (function keys, keys the host turned into commands).
void FlushUnlessCharacterWaits(HWND window) {
  // TranslateMessage posts the WM_CHAR before the key-down is dispatched, so a character made by
  // this key is already queued here; PM_NOREMOVE leaves it there.
  MSG waiting{};
  if (!PeekMessageW(&waiting, window, WM_CHAR, WM_CHAR, PM_NOREMOVE | PM_NOYIELD)) FlushTypedCharacters(window);
}

// kNone and kPassOn are not the same: kNone ends the key's translation here, while kPassOn sends
// the key on as a key-down. kPage does both, acting first and then passing the key on.
enum class KeyAction { kNone, kPassOn, kSend, kChar, kKeyState, kEscape, kPage };

struct Shortcut {
  KeyAction action;
  // For kPage this is the scroll bar code; actions that need no value hold 0.
  UINT value;  // the message sent or the character typed
};

// The row of the shortcut table for a key and its modifiers; a modifier a row does not name
// is ignored.
Shortcut FindShortcut(UINT key, uint16_t modifiers) {
  const bool shift = Has(modifiers, QDMOD_SHIFT);
  const bool ctrl = Has(modifiers, QDMOD_CTRL);
  const bool alt = Has(modifiers, QDMOD_ALT);
  constexpr Shortcut kNone{KeyAction::kNone, 0};
  switch (key) {
    case VK_BACK:
      return alt ? Shortcut{KeyAction::kSend, QDM_UNDO} : kNone;
    case VK_TAB:
      // A plain Tab needs no row, since its own WM_CHAR brings the character.
      return ctrl ? Shortcut{KeyAction::kChar, 9} : kNone;
    case VK_RETURN:
      return ctrl && shift ? Shortcut{KeyAction::kChar, 14} : Shortcut{KeyAction::kPassOn, 0};
    case VK_CAPITAL:
    case VK_NUMLOCK:
      return {KeyAction::kKeyState, 0};
    case VK_ESCAPE:
      return {KeyAction::kEscape, 0};
    case VK_SPACE:
      return ctrl && shift ? Shortcut{KeyAction::kChar, 0x00A0} : kNone;
    case VK_PRIOR:
      return {KeyAction::kPage, SB_PAGEUP};
    case VK_NEXT:
      return {KeyAction::kPage, SB_PAGEDOWN};
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
      return {KeyAction::kPassOn, 0};
    case VK_INSERT:
      // Ctrl is tested first, so Ctrl+Shift+Insert copies rather than pastes.
      if (ctrl) return {KeyAction::kSend, WM_COPY};
      return shift ? Shortcut{KeyAction::kSend, WM_PASTE} : kNone;
    case VK_DELETE:
      // Ctrl is not looked at, so Ctrl+Delete clears just as Delete does.
      return {KeyAction::kSend, shift ? static_cast<UINT>(WM_CUT) : static_cast<UINT>(WM_CLEAR)};
    case 'C':
      return ctrl ? Shortcut{KeyAction::kSend, WM_COPY} : kNone;
    case 'V':
      return ctrl ? Shortcut{KeyAction::kSend, WM_PASTE} : kNone;
    case 'X':
      return ctrl ? Shortcut{KeyAction::kSend, WM_CUT} : kNone;
    case 'Y':
      // Windows reports AltGr as Ctrl+Alt; ruling out Alt leaves a character on AltGr+Y free to be
      // typed.
      return ctrl && !alt ? Shortcut{KeyAction::kSend, QDM_REDO} : kNone;
    case 'Z':
      return ctrl && !alt ? Shortcut{KeyAction::kSend, QDM_UNDO} : kNone;
    case VK_SUBTRACT:
      if (!ctrl) return kNone;
      // Ctrl with the numeric pad's minus types an en dash, and Ctrl+Alt an em dash.
      return {KeyAction::kChar, alt ? 0x2014u : 0x2013u};
    case VK_OEM_MINUS:
      if (!ctrl) return kNone;
      return {KeyAction::kChar, shift ? 0x2011u : 45u};  // the buffer makes 45 under Ctrl the optional hyphen
    default:
      return kNone;
  }
}

// Runs the row; 1 when the key goes on.
int RunShortcut(HWND window, const Shortcut& shortcut, LPARAM* lparam) {
  switch (shortcut.action) {
    case KeyAction::kPassOn:
      return 1;
    case KeyAction::kSend:
      Send(window, shortcut.value);
      return 0;
    case KeyAction::kChar:
      SendChar(window, static_cast<WCHAR>(shortcut.value));
      return 0;
    case KeyAction::kKeyState:
      (void)SendNotification(window, QDN_KEYSTATECHANGED, 0, 0);
      return 0;
    case KeyAction::kEscape:
      Escape(window);
      return 0;
    case KeyAction::kPage:
      ScrollPage(window, lparam, shortcut.value);
      return 1;
    case KeyAction::kNone:
      break;
  }
  return 0;
}

LRESULT KeyDown(HWND window, WPARAM* wparam, LPARAM* lparam, int* go_on) {
  if (!IsFocusedWindow(window, nullptr)) return 0;
  const WPARAM original_wparam = *wparam;
  const LPARAM original_lparam = *lparam;
  if (TranslateShortcutKey(window, wparam, lparam, ReadModifiers()) == 1) {
    *go_on = 1;
    return 0;
  }
  // Reached both when a shortcut has already run and when none matched; the default handling sees
  // the parameters as they arrived.
  return DefWindowProcW(window, WM_KEYDOWN, original_wparam, original_lparam);
}

// A relayed key-down with Ctrl and without Alt: its character, if the key makes one under
// that state, is sent as WM_CHAR instead of passing the key on.
int HostKeyDown(HWND window, WPARAM* wparam, LPARAM* lparam) {
  // The modifiers of a relayed key come in the low word of lparam, not from the keyboard.
  const auto modifiers = static_cast<uint16_t>(*lparam & 0xFFFF);
  if (!Has(modifiers, QDMOD_CTRL) || Has(modifiers, QDMOD_ALT)) {
    return TranslateShortcutKey(window, wparam, lparam, modifiers);
  }
  const auto key = static_cast<UINT>(*wparam & 0xFF);
  BYTE state[256];
  BYTE saved[256];
  // Until the saved state is put back below, the whole thread sees the relayed keys as held,
  // including handlers of messages sent meanwhile. A return added in between would leave Ctrl
  // down.
  SetSyntheticKeyboardState(key, modifiers, state, saved);
  int go_on = TranslateShortcutKey(window, wparam, lparam, modifiers);
  WCHAR produced[kTranslatedUnits] = {};
  // Only a result of exactly one character counts: 0 means none and a negative value a dead key,
  // and then the shortcut's answer stands. Ctrl+B, for instance, usually makes character 2, which
  // is sent, and the key stops here.
  if (ToUnicode(key, 0, state, produced, kTranslatedUnits, 0) == 1) {
    SendChar(window, produced[0]);
    go_on = 0;
  }
  (void)SetKeyboardState(saved);
  return go_on;
}

// Answers 1 once a layout is found or loaded and the instance is at hand, otherwise 0.
LRESULT SetKeyboardLanguage(HWND window, WPARAM wparam) {
  const auto language = static_cast<LANGID>(wparam & 0xFFFF);
  HKL layout = FindKeyboardLayoutForLanguage(language);
  if (layout == nullptr) {
    static constexpr char kHex[] = "0123456789abcdef";
    WCHAR name[kLayoutNameLength] = {u'0', u'0', u'0', u'0'};
    // Takes the hex digits from the highest down: 0x0407 is shifted by 12, 8, 4 and 0, giving 0,
    // 4, 0, 7 and the name "00000407".
    for (int i = 0; i < 4; ++i) name[4 + i] = static_cast<WCHAR>(kHex[(language >> (12 - 4 * i)) & 0xF]);
    name[8] = 0;
    layout = LoadKeyboardLayoutW(name, 0);
    if (layout == nullptr) return 0;
  }
  LockedInstance instance(window);
  if (!instance) return 0;
  // Activating a layout can bring the window an input language message before the call returns;
  // the bit is set for just that time.
  instance->style_options |= style_bits::kLayoutChangeRunning;
  (void)ActivateKeyboardLayout(layout, 0);
  instance->style_options &= ~style_bits::kLayoutChangeRunning;
  return 1;
}

}  // namespace

// On 1, wparam holds the modifiers in its high word and the key in its low word. On 0 both
// parameters are untouched.
int TranslateShortcutKey(HWND window, WPARAM* wparam, LPARAM* lparam, uint16_t modifiers) {
  const auto key = static_cast<UINT>(*wparam & 0xFFFF);
  const Shortcut shortcut = FindShortcut(key, modifiers);
  if (shortcut.action == KeyAction::kNone) {
    FlushUnlessCharacterWaits(window);
    return 0;
  }
  // Typed characters go in before the key acts, so a command never misses them.
  FlushTypedCharacters(window);
  // The row works on a copy, so the caller's lparam changes only when the key goes on.
  LPARAM rewritten = *lparam;
  if (RunShortcut(window, shortcut, &rewritten) != 1) return 0;
  *wparam = (static_cast<WPARAM>(modifiers) << 16) | key;
  *lparam = rewritten;
  return 1;
}

// True for a key that, with Shift at most, just types: Shift+A can pass, Ctrl+A fails on its
// modifiers and Left is not in the list. The Shift keys count too, although they make no character
// themselves.
bool IsPlainTypingKey(UINT key, uint16_t modifiers) {
  if ((modifiers & ~QDMOD_SHIFT) != 0) return false;
  const bool makes_character = key == VK_BACK || key == VK_TAB || key == VK_SPACE || (key >= '0' && key <= '9') ||
                               (key >= 'A' && key <= 'Z') || (key >= VK_NUMPAD0 && key <= VK_DIVIDE) ||
                               (key >= VK_OEM_1 && key <= VK_OEM_3) || (key >= VK_OEM_4 && key <= VK_OEM_7) ||
                               key == VK_OEM_102 || key == VK_SHIFT || key == VK_LSHIFT || key == VK_RSHIFT;
  if (!makes_character || FindShortcut(key, modifiers).action != KeyAction::kNone) return false;
  // The key is packed the same way as TranslateShortcutKey passes it on; 0 means no caret command
  // claims it.
  return CaretCommandForKey((static_cast<WPARAM>(modifiers) << 16) | key, true) == 0;
}

// Both buffers must hold 256 bytes. The caller has to restore saved_state with SetKeyboardState
// when done.
void SetSyntheticKeyboardState(UINT virtual_key, uint16_t modifiers, BYTE* new_state, BYTE* saved_state) {
  // Starting from zeros also drops Caps Lock and Num Lock, so only the given modifiers shape the
  // character.
  std::memset(new_state, 0, 256);
  // The high bit marks the key as down and the low bit as toggled; the modifiers need only the
  // high one.
  new_state[virtual_key & 0xFF] = 0x81;
  if (Has(modifiers, QDMOD_SHIFT)) new_state[VK_SHIFT] = 0x80;
  if (Has(modifiers, QDMOD_CTRL)) new_state[VK_CONTROL] = 0x80;
  if (Has(modifiers, QDMOD_ALT)) new_state[VK_MENU] = 0x80;
  (void)GetKeyboardState(saved_state);
  (void)SetKeyboardState(new_state);
}

LRESULT TranslateKeyMessage(HWND window, UINT* message, WPARAM* wparam, LPARAM* lparam, int* go_on) {
  *go_on = 0;
  switch (*message) {
    case WM_KEYDOWN:
      return KeyDown(window, wparam, lparam, go_on);
    case WM_CHAR:
      *go_on = BufferTypedCharacter(window, wparam, lparam, ReadModifiers());
      return 0;
    case QDM_HOSTKEYDOWN:
      if (!IsFocusedWindow(window, nullptr)) return 0;
      *go_on = HostKeyDown(window, wparam, lparam);
      *message = WM_KEYDOWN;
      return 0;
    case QDM_HOSTCHAR: {
      const auto modifiers = static_cast<uint16_t>(*lparam & 0xFFFF);
      // Buffering this one as well would type the character twice. Ctrl+Alt is let through because
      // AltGr characters arrive that way.
      if (Has(modifiers, QDMOD_CTRL) && !Has(modifiers, QDMOD_ALT)) return 0;  // the key-down made it
      *go_on = BufferTypedCharacter(window, wparam, lparam, modifiers);
      *message = WM_CHAR;
      return 0;
    }
    case QDM_HOSTCONTEXTMENU:
      if ((*wparam & 0xFFFF) == kApplicationKey) {
        (void)SendMessageW(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window), -1);
      }
      return 0;
    case QDM_GETKEYBOARDLANGUAGE:
      // The low word of a layout handle is its language identifier, and thread 0 means the calling
      // thread.
      return static_cast<LRESULT>(reinterpret_cast<ULONG_PTR>(GetKeyboardLayout(0)) & 0xFFFF);
    case QDM_SETKEYBOARDLANGUAGE:
      return SetKeyboardLanguage(window, *wparam);
    default:
      *go_on = 1;
      return 0;
  }
}

}  // namespace qd
