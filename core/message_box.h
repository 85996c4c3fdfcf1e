// Showing a message to the user: the host is asked first; in hosted display the message goes
// to the host instead of a message box.
#pragma once

#include <cstdint>

#include "core/behaviour_bits.h"
#include "core/editor_instance.h"

namespace qd {


constexpr int kMessageTextCapacity = 256;  // 255 characters and the terminator

// Shows the string `string_id` (its low byte) with `number` put in for "%u"; the caption is
// string `caption_id` (its low byte), or "QD Wrenfold" when that is 0. `instance` is the
// window's locked instance, or null for a window without one.
void ShowMessageById(HWND window, uint16_t string_id, const CEditorInstance* instance, uint32_t number,
                     uint16_t caption_id, HWND target);

// Replaces the first "%u" by the number in decimal; nothing changes when the capacity is below
// 255 characters or the first '%' is not followed by 'u'.
void InsertNumberIntoText(WCHAR* text, int capacity, uint32_t number);

// The number that QDM_GETMESSAGETEXT puts into a message while QDN_MESSAGEBOX is being sent.
uint32_t GetPendingMessageNumber();

}  // namespace qd
