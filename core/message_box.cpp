/*
 * Turns a string id into a message that leaves by one of three exits: the host handles
 * QDN_MESSAGEBOX, a window receives QDM_SHOWMESSAGE, or a message box opens. The number is parked
 * in a file-level variable while the notification is out, so that GetMessageText can insert it if
 * the host asks for the text meanwhile. Both that path and the built-in one use
 * InsertNumberIntoText.
 */
#include "core/message_box.h"

#include "core/localized_strings.h"
#include "core/module_state.h"
#include "core/notifications.h"
#include "core/owner_road.h"
#include "qd34.h"
#include "qdwin/windows.h"

namespace qd {
namespace {

constexpr int kMinimumNumberCapacity = 255;
// One less than the minimum capacity, so the result and its terminator fit any buffer that passes
// the capacity check.
constexpr int kNumberedTextLimit = 254;
constexpr uint16_t kHostModeOwnerDraws = 4;

// Set only while QDN_MESSAGEBOX is being sent; unguarded, one thread.
uint32_t g_pending_message_number = 0;

// Digits are produced lowest first and then reversed: 305 is collected as 5, 0, 3. The loop body
// runs once even for 0, ten places hold the largest 32-bit value, and no terminator is written.
int FormatDecimal(uint32_t number, WCHAR* out) {
  WCHAR digits[10];
  int count = 0;
  do {
    digits[count++] = static_cast<WCHAR>(u'0' + number % 10);
    number /= 10;
  } while (number != 0);
  for (int i = 0; i < count; ++i) out[i] = digits[count - 1 - i];
  return count;
}

void LoadMessageString(const CEditorInstance* instance, uint16_t id, WCHAR* buffer, int capacity) {
  buffer[0] = 0;
  if (instance) {
    LoadInstanceString(instance, id, buffer, capacity);
  } else {
    LoadLocalizedString(id, buffer, capacity, GetModuleState().country_code, nullptr);
  }
}

}  // namespace

uint32_t GetPendingMessageNumber() { return g_pending_message_number; }

void InsertNumberIntoText(WCHAR* text, int capacity, uint32_t number) {
  if (capacity < kMinimumNumberCapacity) return;
  int percent = -1;
  for (int i = 0; text[i] != 0; ++i) {
    if (text[i] == u'%') {
      percent = i;
      break;
    }
  }
  // Only the first percent sign is examined, so "50% of %u" is left as it is.
  if (percent < 0 || text[percent + 1] != u'u') return;
  // The number can be longer than the two characters it replaces, so writing straight into the
  // text would overwrite the tail before it is copied.
  WCHAR result[kNumberedTextLimit + 1];
  int length = 0;
  auto put = [&](WCHAR ch) {
    if (length < kNumberedTextLimit) result[length++] = ch;
  };
  for (int i = 0; i < percent; ++i) put(text[i]);
  WCHAR digits[10];
  int digit_count = FormatDecimal(number, digits);
  for (int i = 0; i < digit_count; ++i) put(digits[i]);
  for (int i = percent + 2; text[i] != 0; ++i) put(text[i]);
  result[length] = 0;
  for (int i = 0; i <= length; ++i) text[i] = result[i];
}

void ShowMessageById(HWND window, uint16_t string_id, const CEditorInstance* instance, uint32_t number,
                     uint16_t caption_id, HWND target) {
  // Remembered before the host or the message box can move the focus.
  HWND focus = GetFocus();
  uint16_t host_mode = instance ? instance->host_mode : 0;
  // A missing instance counts as mode 0, so the notification is sent for such a window too.
  if (host_mode == 0) {
    g_pending_message_number = number;
    LRESULT shown = SendNotification(window, QDN_MESSAGEBOX, static_cast<uint16_t>(string_id & 0xFF), 0);
    // Left set, the number would turn up in texts the host fetches later for other reasons.
    g_pending_message_number = 0;
    if (shown != 0) return;
  }
  WCHAR text[kMessageTextCapacity];
  LoadMessageString(instance, string_id & 0xFF, text, kMessageTextCapacity);
  // 0 stands for no number, and a "%u" in the text then stays visible.
  if (number != 0) InsertNumberIntoText(text, kMessageTextCapacity, number);
  WCHAR caption[kMessageTextCapacity] = u"QD Wrenfold";
  if ((caption_id & 0xFF) != 0) LoadMessageString(instance, caption_id & 0xFF, caption, kMessageTextCapacity);

  bool hosted = instance && (instance->behaviour_options & kBehaviourHostedDisplay) && host_mode != kHostModeOwnerDraws;
  if (hosted) {
    WPARAM caption_arg = reinterpret_cast<WPARAM>(caption);
    LPARAM text_arg = reinterpret_cast<LPARAM>(text);
    if (target) {
      SendMessageW(target, QDM_SHOWMESSAGE, caption_arg, text_arg);
    } else {
      NotifyOwner(instance, QDM_SHOWMESSAGE, caption_arg, text_arg);
    }
    return;
  }
  MessageBoxW(nullptr, text, caption, MB_ICONINFORMATION | MB_TASKMODAL | MB_TOPMOST);
  // The remembered window may have been destroyed while the box was open.
  if (focus && IsWindow(focus)) SetFocus(focus);
}

}  // namespace qd
