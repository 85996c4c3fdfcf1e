#include "edit/typed_char_buffer.h"

#include <cstring>

#include "core/editor_instance.h"
#include "core/instance_access.h"
#include "core/hosted_mode.h"
#include "core/message_road.h"
#include "fields/field_services.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr int kBufferCapacity = 10;
constexpr WCHAR kBackspace = 8;
constexpr WCHAR kHyphenMinus = 45;
constexpr WCHAR kOptionalHyphen = 31;

// Windows of this thread whose buffer holds characters: while 0, no message needs to look
// into its window's instance before it takes the road. A window going with characters
// buffered drops them (DropTypedCharacters), so the count stays exact.
thread_local int t_windows_with_typing = 0;
// The string last handed on; the window procedure copies it before the message runs.
thread_local WCHAR t_delivered[kBufferCapacity + 1] = {};

bool IsDown(int key) { return (GetKeyState(key) & 0x8000) != 0; }

void Store(CEditorInstance* instance, WCHAR c) {
  if (instance->typed_count >= kBufferCapacity) return;
  if (instance->typed_count == 0) ++t_windows_with_typing;
  instance->typed_chars[instance->typed_count++] = c;
}

void RemoveLast(CEditorInstance* instance) {
  if (--instance->typed_count == 0) --t_windows_with_typing;
}

// Takes the buffered characters out into the delivery string; false when there are none.
bool TakeBuffered(CEditorInstance* instance) {
  if (instance->typed_count <= 0) return false;
  std::memcpy(t_delivered, instance->typed_chars, sizeof(WCHAR) * static_cast<size_t>(instance->typed_count));
  t_delivered[instance->typed_count] = 0;
  instance->typed_count = 0;
  --t_windows_with_typing;
  return true;
}

// The comment pop-up editor while it has an owner window: Enter there leaves the pop-up.
bool IsOwnedCommentPopup(HWND window) {
  return window == GetCommentPopupWindow() && GetWindow(window, GW_OWNER) != nullptr;
}

void Classify(HWND window, CEditorInstance* instance, WCHAR c, uint16_t modifiers) {
  switch (c) {
    case kBackspace:
      if (instance->typed_count > 0) RemoveLast(instance);
      else Store(instance, kBackspace);
      return;
    case 9:
    case 14:
      Store(instance, c);
      return;
    case 10:
      Store(instance, 12);  // Ctrl+Enter: a page break
      return;
    case 13:
      if (IsOwnedCommentPopup(window)) {
        if (modifiers & QDMOD_SHIFT) {
          Store(instance, 10);
        } else {
          SetControlFocus(GetWindow(window, GW_OWNER), nullptr);
        }
        return;
      }
      Store(instance, (modifiers & QDMOD_SHIFT) ? 11 : 10);
      return;
    case kHyphenMinus:
      Store(instance, (modifiers & QDMOD_CTRL) ? kOptionalHyphen : kHyphenMinus);
      return;
    default:
      if (c >= 32) Store(instance, c);
      return;
  }
}

// Keeps the characters while a key-down that will make another character waits.
bool DeliverNow(HWND window, const CEditorInstance* instance) {
  if (instance->typed_count >= kBufferCapacity || instance->typed_chars[0] == kBackspace) return true;
  MSG waiting{};
  if (!PeekMessageW(&waiting, window, WM_KEYDOWN, WM_KEYDOWN, PM_NOREMOVE | PM_NOYIELD)) return true;
  const auto key = static_cast<UINT>(waiting.wParam & 0xFFFF);
  return key < 0x30 && key != VK_BACK && key != VK_RETURN;
}

}  // namespace

uint16_t ReadModifiers() {
  uint16_t modifiers = 0;
  if (IsDown(VK_SHIFT)) modifiers |= QDMOD_SHIFT;
  if (IsDown(VK_CONTROL)) modifiers |= QDMOD_CTRL;
  if (IsDown(VK_MENU)) modifiers |= QDMOD_ALT;
  return modifiers;
}

int BufferTypedCharacter(HWND window, WPARAM* wparam, LPARAM* lparam, uint16_t modifiers) {
  LockedInstance instance(window);
  if (!instance) return 0;
  Classify(window, instance.get(), static_cast<WCHAR>(*wparam & 0xFFFF), modifiers);
  instance->typed_modifiers = modifiers;
  if (!DeliverNow(window, instance.get())) return 0;
  if (!TakeBuffered(instance.get())) return 0;
  *wparam = modifiers;
  *lparam = reinterpret_cast<LPARAM>(t_delivered);
  return 1;
}

void FlushTypedCharacters(HWND window) {
  if (t_windows_with_typing == 0) return;
  WCHAR text[kBufferCapacity + 1] = {};
  uint16_t modifiers = 0;
  {
    LockedInstance instance(window);
    if (!instance || !TakeBuffered(instance.get())) return;
    modifiers = instance->typed_modifiers;
    std::memcpy(text, t_delivered, sizeof(text));
  }
  (void)ProcessControlMessage(window, WM_CHAR, modifiers, reinterpret_cast<LPARAM>(text));
}

void DropTypedCharacters(HWND window) {
  if (t_windows_with_typing == 0) return;
  LockedInstance instance(window);
  if (instance) (void)TakeBuffered(instance.get());
}

bool FlushesTypedCharacters(UINT message) {
  switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_SYSCHAR:
    case QDM_HOSTKEYDOWN:
    case QDM_HOSTCHAR:
    case WM_NCCREATE:
    case WM_CREATE:
    case WM_DESTROY:
    case WM_NCDESTROY:
      return false;
    default:
      return true;
  }
}

}  // namespace qd
