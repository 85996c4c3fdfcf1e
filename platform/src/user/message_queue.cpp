// The posted-message queue of one thread.
#include "user/message_queue.h"

#include <chrono>

namespace qdwin::user {

// Holds one thread's posted messages and its pending quit, with every method of the queue working
// under `mutex_`. Live messages are those from `head_` to the end of the vector; what lies before
// is already taken. Post and PostQuit also raise `posts_`, the counter WaitForPost watches. A
// retrieval passes each candidate through the filter, whose window test and number range must both
// agree.
bool MessageFilter::Accepts(const MSG& msg) const {
  if (hwnd == reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1))) {
    if (msg.hwnd) return false;
  } else if (hwnd && msg.hwnd != hwnd) {
    return false;
  }
  if (first == 0 && last == 0) return true;
  if (first <= last) return msg.message >= first && msg.message <= last;
  return msg.message >= first || msg.message <= last;  // Windows reads a reversed range so
}

void MessageQueue::Post(const MSG& msg) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back(msg);
    ++posts_;
  }
  // Notifying after the lock is released lets the woken thread take the mutex without blocking on
  // this one.
  posted_.notify_all();
}

bool MessageQueue::Take(const MessageFilter& filter, bool remove, MSG* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = head_; i < messages_.size(); ++i) {
    if (!filter.Accepts(messages_[i])) continue;
    *out = messages_[i];
    if (!remove) return true;
    if (i == head_) ++head_;
    else messages_.erase(messages_.begin() + static_cast<ptrdiff_t>(i));
    if (head_ == messages_.size()) {
      messages_.clear();  // keeps the capacity
      // Taking from the front only advances `head_`; the dead prefix is cut once it exceeds both
      // 256 entries and half the vector. With 1000 entries that happens at head 501, so the cost
      // of moving the rest stays spread over many takes.
      head_ = 0;
    } else if (head_ > 256 && head_ * 2 > messages_.size()) {
      messages_.erase(messages_.begin(), messages_.begin() + static_cast<ptrdiff_t>(head_));
      head_ = 0;
    }
    return true;
  }
  return false;
}

void MessageQueue::DropWindow(HWND hwnd) {
  std::lock_guard<std::mutex> lock(mutex_);
  size_t kept = head_;
  for (size_t i = head_; i < messages_.size(); ++i) {
    // Survivors slide down in their order, from `head_` on.
    if (messages_[i].hwnd != hwnd) messages_[kept++] = messages_[i];
  }
  messages_.resize(kept);
  if (head_ == messages_.size()) {
    messages_.clear();
    head_ = 0;
  }
}

void MessageQueue::PostQuit(int exit_code) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
    // A second quit before the first is taken replaces its exit code.
    quit_code_ = exit_code;
    ++posts_;
  }
  posted_.notify_all();
}

bool MessageQueue::TakeQuit(const MessageFilter& filter, bool remove, MSG* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!quit_) return false;
  MSG quit{};
  quit.message = WM_QUIT;
  quit.wParam = static_cast<WPARAM>(static_cast<LONG_PTR>(quit_code_));
  MessageFilter range = filter;
  range.hwnd = nullptr;  // the quit message belongs to no window and passes any window filter
  // The number range still counts: a retrieval limited to key messages leaves the quit pending.
  if (!range.Accepts(quit)) return false;
  *out = quit;
  if (remove) quit_ = false;
  return true;
}

bool MessageQueue::Empty() {
  std::lock_guard<std::mutex> lock(mutex_);
  return head_ == messages_.size() && !quit_;
}

void MessageQueue::WaitForPost(unsigned milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  unsigned seen = posts_;
  // Comparing the counter guards against spurious wake-ups. Only posts made after `seen` was read
  // end the wait early.
  posted_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return posts_ != seen; });
}

}  // namespace qdwin::user
