// Retrieval of messages: posted messages first, then WM_QUIT, then WM_PAINT for windows with
// something to paint, then WM_TIMER for due timers, as GetMessageW orders them on Windows.
#pragma once

#include "user/message_queue.h"

namespace qdwin::user {

// One look at the calling thread's queue, with the WH_KEYBOARD and WH_GETMESSAGE hooks.
bool PeekOnce(const MessageFilter& filter, bool remove, MSG* out);
// The time and cursor position a posted message carries.
void StampMessage(MSG* msg);

}  // namespace qdwin::user
