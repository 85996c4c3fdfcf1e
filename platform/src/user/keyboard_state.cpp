// Key state, keyboard layouts and TranslateMessage.
#include "user/keyboard_state.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

#include "qdwin/kernel.h"
#include "user/message_loop.h"
#include "user/message_send.h"
#include "user/thread_state.h"
#include "user/window.h"

namespace qdwin::user {
namespace {

using KeyTable = std::array<std::atomic<BYTE>, 256>;
// Tracks which keys are down, turns key messages into characters and keeps the keyboard layouts.
// This table holds the immediate state written by SetKeyDown, while `key_state` follows the
// messages passed to SyncKeyStateWith, so the two can differ while input is waiting. In both, bit
// 0x80 means down and bit 0x01 is the toggle. TranslateMessage reads `key_state` through
// CharacterForKey and posts the character it gets. Layout handles live in a separate list under
// its own mutex, and the character tables do not depend on the active layout.
KeyTable async_state{};
KeyTable key_state{};  // the message state

// The installed layouts and the active one. Guarded by `mutex`.
struct Layouts {
  std::mutex mutex;
  // The list is never empty and holds the active layout; ActivateKeyboardLayout relies on both
  // when it divides by the size.
  std::vector<HKL> installed{reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409))};
  HKL active = reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409));
};

Layouts& KeyboardLayouts() {
  // Created on first use and never freed, so it stays valid while other static objects are being
  // destroyed at exit.
  static auto* layouts = new Layouts();
  return *layouts;
}

// While set, LoadKeyboardLayoutW fails even for a well-formed name; ResetLayouts clears it.
std::atomic<bool> layout_loads_fail{false};

// The character set of a layout's language, by its ANSI code page (the GDI's translation).
UINT CharsetOfLayout(HKL layout) {
  struct Pair {
    UINT code_page;
    UINT charset;
  };
  static constexpr Pair kPairs[] = {{1252, 0},   {1250, 238}, {1251, 204}, {1253, 161}, {1254, 162},
                                    {1255, 177}, {1256, 178}, {1257, 186}, {1258, 163}, {874, 222},
                                    {932, 128},  {936, 134},  {949, 129},  {950, 136}};
  // The low word of a layout handle is its language identifier.
  const auto language = static_cast<LCID>(reinterpret_cast<ULONG_PTR>(layout) & 0xFFFF);
  WCHAR text[8] = {};
  if (GetLocaleInfoW(language, LOCALE_IDEFAULTANSICODEPAGE, text, 8) == 0) return 1;
  UINT code_page = 0;
  // The code page arrives as text: "1252" is read digit by digit into 1252, which the table maps
  // to charset 0. A code page not in the table falls through to the default.
  for (int i = 0; text[i] >= u'0' && text[i] <= u'9'; ++i) code_page = code_page * 10 + (text[i] - u'0');
  for (const Pair& pair : kPairs) {
    if (pair.code_page == code_page) return pair.charset;
  }
  return 1;  // DEFAULT_CHARSET
}

// Zero means that the key is not one of a left/right pair; SetKey uses that as its test.
UINT GenericKey(UINT vk) {
  switch (vk) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return 0;
  }
}

UINT LeftKey(UINT vk) {
  switch (vk) {
    case VK_SHIFT: return VK_LSHIFT;
    case VK_CONTROL: return VK_LCONTROL;
    case VK_MENU: return VK_LMENU;
    default: return 0;
  }
}

// The mask keeps any key code inside the 256 entries.
bool Down(const KeyTable& table, UINT vk) { return (table[vk & 0xFF].load() & 0x80) != 0; }

void SetOne(KeyTable& table, UINT vk, bool down) {
  BYTE old = table[vk & 0xFF].load();
  BYTE toggle = old & 0x01;
  // The toggle flips only when the key goes from up to down, so auto-repeat leaves it alone. From
  // 0x00, a press gives 0x81, a repeat 0x81, the release 0x01 and the next press 0x80.
  if (down && !(old & 0x80)) toggle ^= 0x01;
  table[vk & 0xFF].store(static_cast<BYTE>((down ? 0x80 : 0) | toggle));
}

// Keeps the three entries of a modifier consistent: a sided key updates the generic one, and a
// generic key is taken to be the left one.
void SetKey(KeyTable& table, UINT vk, bool down) {
  SetOne(table, vk, down);
  if (UINT generic = GenericKey(vk)) {
    UINT left = LeftKey(generic), right = left + 1;  // VK_LSHIFT/VK_RSHIFT and so on are pairs
    // The generic key stays down while either side is held: releasing left Shift with right Shift
    // still pressed leaves VK_SHIFT down.
    bool other_down = Down(table, vk == left ? right : left);
    SetOne(table, generic, down || other_down);
  } else if (UINT left = LeftKey(vk)) {
    SetOne(table, left, down);
  }
}

// The left or right key a generic key message stands for.
UINT SidedKey(UINT vk, LPARAM lparam) {
  // Bits 16 to 23 of lParam hold the scan code and bit 24 the extended flag. The right Ctrl and
  // Alt are extended keys, but the right Shift is told apart only by its scan code, 0x36.
  bool extended = (lparam >> 24) & 1;
  UINT scan = (lparam >> 16) & 0xFF;
  switch (vk) {
    case VK_SHIFT: return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    default: return vk;
  }
}

// US layout: the unshifted and shifted characters of the punctuation keys.
struct Punctuation {
  UINT vk;
  WCHAR plain;
  WCHAR shifted;
};
// Searched from the start by key code; CharacterForKeyWith comes here only after letters, digits
// and the numeric keypad.
constexpr Punctuation kPunctuation[] = {
    {VK_OEM_1, ';', ':'},  {VK_OEM_PLUS, '=', '+'}, {VK_OEM_COMMA, ',', '<'}, {VK_OEM_MINUS, '-', '_'},
    {VK_OEM_PERIOD, '.', '>'}, {VK_OEM_2, '/', '?'}, {VK_OEM_3, '`', '~'}, {VK_OEM_4, '[', '{'},
    {VK_OEM_5, '\\', '|'}, {VK_OEM_6, ']', '}'}, {VK_OEM_7, '\'', '"'}, {VK_OEM_102, '\\', '|'},
};
// Indexed by the digit, so the character for 0 comes first: Shift+2 reads index 2, '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

WCHAR ControlCharacter(UINT vk, bool shift) {
  // Letters map to 1 through 26, so Ctrl+C gives 3.
  if (vk >= 'A' && vk <= 'Z') return static_cast<WCHAR>(vk - 'A' + 1);
  switch (vk) {
    case VK_OEM_4: return 0x1B;
    case VK_OEM_5: return 0x1C;
    case VK_OEM_6: return 0x1D;
    // These two control characters exist only with Shift held, as `^` and `_` are the shifted
    // characters of their keys.
    case '6': return shift ? 0x1E : 0;
    case VK_OEM_MINUS: return shift ? 0x1F : 0;
    case VK_RETURN: return 0x0A;
    case VK_BACK: return 0x7F;
    case VK_SPACE: return ' ';
    case VK_ESCAPE: return 0x1B;
    default: return 0;
  }
}

}  // namespace

// Answers from the immediate state, not from the state as of the last message.
bool IsKeyDown(UINT vk) { return Down(async_state, vk); }

void SetKeyDown(UINT vk, bool down) { SetKey(async_state, vk, down); }

void SyncKeyStateWith(const MSG& msg) {
  switch (msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: {
      bool down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
      // Converting to the sided key first lets SetKey update both that entry and the generic one.
      SetKey(key_state, SidedKey(static_cast<UINT>(msg.wParam), msg.lParam), down);
      return;
    }
    // The second press of a double click arrives as a DBLCLK message in place of a DOWN, so it has
    // to count as a press, or the button would seem to be up.
    case WM_LBUTTONDOWN: case WM_LBUTTONDBLCLK: case WM_NCLBUTTONDOWN: case WM_NCLBUTTONDBLCLK:
      SetKey(key_state, VK_LBUTTON, true); return;
    case WM_LBUTTONUP: case WM_NCLBUTTONUP: SetKey(key_state, VK_LBUTTON, false); return;
    case WM_RBUTTONDOWN: case WM_RBUTTONDBLCLK: case WM_NCRBUTTONDOWN: case WM_NCRBUTTONDBLCLK:
      SetKey(key_state, VK_RBUTTON, true); return;
    case WM_RBUTTONUP: case WM_NCRBUTTONUP: SetKey(key_state, VK_RBUTTON, false); return;
    case WM_MBUTTONDOWN: case WM_MBUTTONDBLCLK: case WM_NCMBUTTONDOWN: case WM_NCMBUTTONDBLCLK:
      SetKey(key_state, VK_MBUTTON, true); return;
    case WM_MBUTTONUP: case WM_NCMBUTTONUP: SetKey(key_state, VK_MBUTTON, false); return;
    default: return;
  }
}

void ClearKeyboardState() {
  for (auto& key : key_state) key.store(0);
  for (auto& key : async_state) key.store(0);
}

WCHAR CharacterForKeyWith(UINT vk, bool shift, bool control, bool alt, bool caps) {
  // Tested before Ctrl alone, or Ctrl+Alt combinations would yield control characters. Alt by
  // itself does not change the character.
  if (control && alt) return 0;  // no AltGr characters in the US layout
  if (control) return ControlCharacter(vk, shift);
  // Shift and Caps Lock cancel each other, for letters only: with both on, 'A' gives 'a'.
  if (vk >= 'A' && vk <= 'Z') return static_cast<WCHAR>((shift != caps) ? vk : vk - 'A' + 'a');
  if (vk >= '0' && vk <= '9') return static_cast<WCHAR>(shift ? kShiftedDigits[vk - '0'] : vk);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return static_cast<WCHAR>('0' + (vk - VK_NUMPAD0));
  for (const Punctuation& p : kPunctuation) {
    if (p.vk == vk) return shift ? p.shifted : p.plain;
  }
  switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_TAB: return '\t';
    case VK_BACK: return 0x08;
    case VK_ESCAPE: return 0x1B;
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: return 0;
  }
}

WCHAR CharacterForKey(UINT vk) {
  // Caps Lock counts by its toggle bit, the other modifiers by being held down.
  return CharacterForKeyWith(vk, Down(key_state, VK_SHIFT), Down(key_state, VK_CONTROL), Down(key_state, VK_MENU),
                             (key_state[VK_CAPITAL].load() & 0x01) != 0);
}

UINT ScanCodeForKey(UINT vk) {
  static constexpr char kLetters[] = "\x1E\x30\x2E\x20\x12\x21\x22\x23\x17\x24\x25\x26\x32\x31\x18\x19\x10\x13\x1F\x14\x16\x2F\x11\x2D\x15\x2C";
  // Letters have no regular order in scan codes, so they need a table, whereas the digits 1 to 9
  // and F1 to F10 run in sequence: '3' gives 0x02 + 2 = 0x04.
  if (vk >= 'A' && vk <= 'Z') return static_cast<BYTE>(kLetters[vk - 'A']);
  if (vk >= '1' && vk <= '9') return 0x02 + (vk - '1');
  if (vk >= VK_F1 && vk <= VK_F10) return 0x3B + (vk - VK_F1);
  switch (vk) {
    case '0': return 0x0B;
    case VK_ESCAPE: return 0x01;
    case VK_BACK: return 0x0E;
    case VK_TAB: return 0x0F;
    case VK_RETURN: return 0x1C;
    // Both sides share one code, as do the two Alt keys; IsExtendedKey tells the right one apart,
    // which matches how SidedKey reads a message.
    case VK_CONTROL: case VK_LCONTROL: case VK_RCONTROL: return 0x1D;
    case VK_SHIFT: case VK_LSHIFT: return 0x2A;
    case VK_RSHIFT: return 0x36;
    case VK_MENU: case VK_LMENU: case VK_RMENU: return 0x38;
    case VK_SPACE: return 0x39;
    case VK_CAPITAL: return 0x3A;
    case VK_F11: return 0x57;
    case VK_F12: return 0x58;
    case VK_HOME: return 0x47;
    case VK_UP: return 0x48;
    case VK_PRIOR: return 0x49;
    case VK_LEFT: return 0x4B;
    case VK_RIGHT: return 0x4D;
    case VK_END: return 0x4F;
    case VK_DOWN: return 0x50;
    case VK_NEXT: return 0x51;
    case VK_INSERT: return 0x52;
    case VK_DELETE: return 0x53;
    case VK_OEM_1: return 0x27;
    case VK_OEM_PLUS: return 0x0D;
    case VK_OEM_COMMA: return 0x33;
    case VK_OEM_MINUS: return 0x0C;
    case VK_OEM_PERIOD: return 0x34;
    case VK_OEM_2: return 0x35;
    case VK_OEM_3: return 0x29;
    case VK_OEM_4: return 0x1A;
    case VK_OEM_5: return 0x2B;
    case VK_OEM_6: return 0x1B;
    case VK_OEM_7: return 0x28;
    // Keys without an entry, the numeric keypad among them, give 0.
    default: return 0;
  }
}

// Marks keys whose scan code is shared with another key, such as the arrows with the numeric
// keypad, so that a message can carry the difference in bit 24.
bool IsExtendedKey(UINT vk) {
  switch (vk) {
    case VK_HOME: case VK_UP: case VK_PRIOR: case VK_LEFT: case VK_RIGHT: case VK_END: case VK_DOWN:
    case VK_NEXT: case VK_INSERT: case VK_DELETE: case VK_RCONTROL: case VK_RMENU: case VK_DIVIDE:
    case VK_LWIN: case VK_RWIN: case VK_APPS:
      return true;
    default:
      return false;
  }
}

void FailLayoutLoads(bool fail) { layout_loads_fail.store(fail); }

void ResetLayouts() {
  Layouts& layouts = KeyboardLayouts();
  std::lock_guard<std::mutex> lock(layouts.mutex);
  // Also restores the rule that the active layout is in the list. No window is told of the change.
  layouts.installed.assign(1, reinterpret_cast<HKL>(static_cast<ULONG_PTR>(0x04090409)));
  layouts.active = layouts.installed[0];
  layout_loads_fail.store(false);
}

void SetCurrentLayout(HKL layout) {
  Layouts& layouts = KeyboardLayouts();
  std::lock_guard<std::mutex> lock(layouts.mutex);
  bool known = false;
  for (HKL installed : layouts.installed) known = known || installed == layout;
  // An unknown layout is added first, so the active one can always be found in the list. Unlike
  // ActivateKeyboardLayout, this sends no message.
  if (!known) layouts.installed.push_back(layout);
  layouts.active = layout;
}

}  // namespace qdwin::user

using namespace qdwin::user;

QDWIN_API SHORT GetKeyState(int virtual_key) {
  BYTE state = key_state[static_cast<UINT>(virtual_key) & 0xFF].load();
  // 0xFF80 makes the result negative while the key is down, so callers may test the sign: down
  // gives -128, down and toggled -127, up and toggled 1.
  return static_cast<SHORT>(((state & 0x80) ? 0xFF80 : 0) | (state & 0x01));
}

QDWIN_API SHORT GetAsyncKeyState(int virtual_key) {
  // Reports only the down bit; the toggle is not passed on.
  return static_cast<SHORT>(IsKeyDown(static_cast<UINT>(virtual_key)) ? 0x8000 : 0);
}


QDWIN_API BOOL GetKeyboardState(LPBYTE state) {
  if (!state) return FALSE;
  // The caller's buffer must have room for 256 bytes.
  for (size_t i = 0; i < key_state.size(); ++i) state[i] = key_state[i].load();
  return TRUE;
}

QDWIN_API BOOL SetKeyboardState(LPBYTE state) {
  if (!state) return FALSE;
  for (size_t i = 0; i < key_state.size(); ++i) {
    key_state[i].store(state[i]);
    // The immediate state is overwritten too, so GetAsyncKeyState agrees with what was set.
    async_state[i].store(state[i]);
  }
  return TRUE;
}

QDWIN_API HKL GetKeyboardLayout(DWORD /*thread_id*/) {
  Layouts& layouts = KeyboardLayouts();
  std::lock_guard<std::mutex> lock(layouts.mutex);
  // There is one active layout for the whole process, so the thread asked about makes no
  // difference.
  return layouts.active;
}

QDWIN_API int GetKeyboardLayoutList(int capacity, HKL* list) {
  Layouts& layouts = KeyboardLayouts();
  std::lock_guard<std::mutex> lock(layouts.mutex);
  int count = static_cast<int>(layouts.installed.size());
  // A call with no capacity or no buffer asks for the size needed.
  if (capacity == 0 || !list) return count;
  int written = std::min(count, capacity);
  for (int i = 0; i < written; ++i) list[i] = layouts.installed[static_cast<size_t>(i)];
  return written;
}

QDWIN_API HKL ActivateKeyboardLayout(HKL layout, UINT /*flags*/) {
  HKL old, next = nullptr;
  {
    Layouts& layouts = KeyboardLayouts();
    std::lock_guard<std::mutex> lock(layouts.mutex);
    old = layouts.active;
    auto& installed = layouts.installed;
    size_t current = 0;
    for (size_t i = 0; i < installed.size(); ++i) if (installed[i] == old) current = i;
    if (layout == reinterpret_cast<HKL>(HKL_NEXT)) next = installed[(current + 1) % installed.size()];
    else if (layout == reinterpret_cast<HKL>(HKL_PREV)) next = installed[(current + installed.size() - 1) % installed.size()];
    else for (HKL h : installed) if (h == layout) next = h;
    // Only an installed layout can be activated; otherwise the active one stays as it was.
    if (!next) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    layouts.active = next;
  }
  // The lock has been released by now. The handler may well call GetKeyboardLayout, which would
  // deadlock on this non-recursive mutex if it were still held.
  if (next != old) {
    if (Window* focus = LiveWindow(CurrentThread().focus)) {
      SendTo(focus, WM_INPUTLANGCHANGE, CharsetOfLayout(next), reinterpret_cast<LPARAM>(next));
    }
  }
  return old;
}

QDWIN_API BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) {
    // A key release yields no character but still counts as a key message, hence TRUE.
    return msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
  }
  WCHAR ch = CharacterForKey(static_cast<UINT>(msg->wParam));
  // TRUE says that the message was a key message, not that a character was posted.
  if (!ch) return TRUE;
  UINT char_message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  MSG posted{msg->hwnd, char_message, ch, msg->lParam, 0, {}, 0};
  StampMessage(&posted);
  // The `|| TRUE` makes the result independent of whether the post succeeded.
  if (msg->hwnd) return PostMessageW(msg->hwnd, char_message, ch, msg->lParam) || TRUE;
  // Without a window the message goes straight into the calling thread's own queue, which is why
  // it was stamped above.
  CurrentThread().queue.Post(posted);
  return TRUE;
}

QDWIN_API HKL LoadKeyboardLayoutW(LPCWSTR name, UINT flags) {
  if (!name) return nullptr;
  ULONG_PTR value = 0;
  int digits = 0;
  for (; name[digits] != 0; ++digits) {
    const WCHAR c = name[digits];
    int nibble = -1;
    if (c >= u'0' && c <= u'9') nibble = c - u'0';
    else if (c >= u'a' && c <= u'f') nibble = c - u'a' + 10;
    else if (c >= u'A' && c <= u'F') nibble = c - u'A' + 10;
    // The name must be exactly eight hexadecimal digits: a ninth character is refused here, a
    // shorter name after the loop.
    if (nibble < 0 || digits == 8) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    value = (value << 4) | static_cast<ULONG_PTR>(nibble);
  }
  if (digits != 8) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Tested after the name, so a malformed name still reports ERROR_INVALID_PARAMETER.
  if (layout_loads_fail.load()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // A layout handle carries the language in both words, as the installed US layout does.
  const ULONG_PTR language = value & 0xFFFF;
  // "00000409" gives 0x04090409. The upper four digits are dropped, so names that differ only
  // there share one handle.
  auto* layout = reinterpret_cast<HKL>((language << 16) | language);
  Layouts& layouts = KeyboardLayouts();
  {
    std::lock_guard<std::mutex> lock(layouts.mutex);
    bool known = false;
    for (HKL installed : layouts.installed) known = known || installed == layout;
    if (!known) layouts.installed.push_back(layout);
  }
  // Done outside the block above, because ActivateKeyboardLayout takes the same mutex.
  if (flags & KLF_ACTIVATE) ActivateKeyboardLayout(layout, 0);
  return layout;
}

QDWIN_API int ToUnicode(UINT virtual_key, UINT /*scan_code*/, const BYTE* key_state_in, LPWSTR buffer, int capacity,
                        UINT /*flags*/) {
  if (!key_state_in || !buffer || capacity <= 0) return 0;
  const auto down = [&](UINT vk) { return (key_state_in[vk] & 0x80) != 0; };
  // Works from the caller's table alone and reads the generic modifier entries, so a table with
  // only VK_LSHIFT set counts as unshifted.
  const WCHAR c = CharacterForKeyWith(virtual_key & 0xFF, down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU),
                                      (key_state_in[VK_CAPITAL] & 0x01) != 0);
  if (c == 0) return 0;
  buffer[0] = c;
  // The terminator is written only if there is room, and the returned count of 1 does not include
  // it.
  if (capacity > 1) buffer[1] = 0;
  return 1;
}
