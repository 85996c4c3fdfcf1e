// The USER state of one thread: its message queue, timers, focus, active window, capture,
// caret and the message being processed.
//
// Made on the first USER call of a thread and registered by thread id, so other threads can
// post to it; unregistered when the thread ends. Only the owning thread touches anything but
// the queue (which has its own lock).
#pragma once

#include <vector>

#include "qdwin/user.h"
#include "user/message_queue.h"

namespace qdwin::user {

struct Timer {
  HWND hwnd = nullptr;  // null for a thread timer
  UINT_PTR id = 0;
  UINT elapse = 0;
  TIMERPROC procedure = nullptr;
  ULONGLONG due = 0;  // GetTickCount64 time of the next WM_TIMER
};

struct CaretState {
  HWND owner = nullptr;
  HBITMAP bitmap = nullptr;
  int width = 0;
  int height = 0;
  POINT position{};
  int hide_count = 0;  // shown while 0
};

struct ThreadState {
  DWORD thread_id = 0;
  MessageQueue queue;
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  CaretState caret;
  std::vector<Timer> timers;
  UINT_PTR next_thread_timer_id = 1;
  MSG current{};           // the last message retrieved (GetMessageTime, GetMessagePos)
  int foreign_sends = 0;   // messages from other threads being processed (InSendMessage)
};

ThreadState& CurrentThread();
// Posts to the queue of a thread; false when the thread has no USER state.
bool PostToThread(DWORD thread_id, const MSG& msg);

}  // namespace qdwin::user
