// The posted-message queue of one thread.
//
// First in, first out, with WM_QUIT kept as a flag as Windows does (it is returned only when
// nothing else is posted). The messages sit in one vector from `head_` on; the vector keeps
// its capacity, so a steady flow of messages allocates nothing. Other threads post into it,
// so one mutex guards it, and a condition variable wakes a GetMessageW that waits.
#pragma once

#include <condition_variable>
#include <mutex>
#include <vector>

#include "qdwin/user.h"

namespace qdwin::user {

// Which messages a retrieval accepts (GetMessageW/PeekMessageW filters).
struct MessageFilter {
  HWND hwnd = nullptr;  // null: any; (HWND)-1: only thread messages (no window)
  UINT first = 0;
  UINT last = 0;        // first == last == 0: any number
  bool Accepts(const MSG& msg) const;
};

class MessageQueue {
 public:
  void Post(const MSG& msg);
  // Copies the first accepted message into `out`, removing it when asked.
  bool Take(const MessageFilter& filter, bool remove, MSG* out);
  // Drops every message for a window (at its destruction).
  void DropWindow(HWND hwnd);
  void PostQuit(int exit_code);
  // The quit message when one is pending and the filter accepts it.
  bool TakeQuit(const MessageFilter& filter, bool remove, MSG* out);
  bool Empty();
  // Waits until a message is posted or the time is up.
  void WaitForPost(unsigned milliseconds);

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::vector<MSG> messages_;
  size_t head_ = 0;
  bool quit_ = false;
  int quit_code_ = 0;
  unsigned posts_ = 0;
};

}  // namespace qdwin::user
