// SmallBuffer: n values of a plain type, on the stack when n is at most N and on the heap
// beyond; set to one value, or left unset for a table whose every entry is written before
// it is read. For the scratch tables a reader fills once per block, where a heap
// allocation and its release would cost more than the work on the table.
//
// size() stays what it was made with; data() points at n values (the N local ones while
// n <= N). A failed heap allocation throws std::bad_alloc, as a std::vector's would.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace qd {

template <typename T, size_t N>
class SmallBuffer {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);

 public:
  explicit SmallBuffer(size_t n) : size_(n) {
    if (n > N) heap_.reset(new T[n]);
    data_ = heap_ != nullptr ? heap_.get() : local_;
  }
  SmallBuffer(size_t n, const T& value) : SmallBuffer(n) { std::fill(data_, data_ + n, value); }
  SmallBuffer(const SmallBuffer&) = delete;
  SmallBuffer& operator=(const SmallBuffer&) = delete;

  size_t size() const { return size_; }
  bool on_heap() const { return heap_ != nullptr; }
  T* data() { return data_; }
  const T* data() const { return data_; }
  T& operator[](size_t i) { return data_[i]; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  size_t size_;
  T* data_;
  std::unique_ptr<T[]> heap_;
  T local_[N];
};

}  // namespace qd
