// The memory writer of native images: a movable global block that grows to exact sizes,
// and a bounded cursor that writes records into a locked stretch of it.
//
// Growing keeps the bytes written so far and zero-fills the new ones, so every reserved
// byte of a record is zero even where a writer does not touch it. The block is reached
// only through ImageLock between calls; size is the number of bytes in use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "core/errors.h"
#include "qdwin/kernel.h"

namespace qd {

struct NativeImage {
  HGLOBAL handle = nullptr;
  size_t size = 0;
};

// Grows the image to size + extra bytes (making the block when there is none); *at gets
// the old size. no_memory is the caller's code for a failed allocation.
[[nodiscard]] ErrorCode GrowNativeImage(NativeImage* image, size_t extra, ErrorCode no_memory, size_t* at);
// As GrowNativeImage, for bytes the caller writes whole at once (text copied in): they are
// not zeroed first, and must all be written before the image is read or grown again.
[[nodiscard]] ErrorCode GrowNativeImageToFill(NativeImage* image, size_t extra, ErrorCode no_memory, size_t* at);
// Makes room for capacity bytes in all without changing the size, so that growing up to it
// copies nothing; a failure is no error (growing later will ask again).
void ReserveNativeImage(NativeImage* image, size_t capacity);
// Frees the block; the image is empty afterwards.
void FreeNativeImage(NativeImage* image);

// The block locked for one scope; data() is null when the lock failed.
class ImageLock {
 public:
  explicit ImageLock(HGLOBAL handle) : handle_(handle), data_(static_cast<uint8_t*>(GlobalLock(handle))) {}
  ~ImageLock() {
    if (data_ != nullptr) GlobalUnlock(handle_);
  }
  ImageLock(const ImageLock&) = delete;
  ImageLock& operator=(const ImageLock&) = delete;
  uint8_t* data() const { return data_; }

 private:
  HGLOBAL handle_;
  uint8_t* data_;
};

// Writes packed records into [at, end). A write that does not fit writes nothing and marks
// the writer overflowed: the measured size and the written bytes disagree.
class RecordWriter {
 public:
  RecordWriter(uint8_t* at, size_t room) : at_(at), end_(at + room) {}

  template <typename T>
  void Put(const T& value) {
    PutBytes(&value, sizeof(value));
  }
  void PutBytes(const void* bytes, size_t n) {
    if (overflow_ || static_cast<size_t>(end_ - at_) < n) {
      overflow_ = true;
      return;
    }
    if (n > 0) std::memcpy(at_, bytes, n);
    at_ += n;
  }
  // n bytes the caller writes in place, every one of them: null, and the writer overflowed,
  // when they do not fit. Records built field by field straight into the image, rather than
  // on the stack and copied, do not stall on reading back their own narrow stores.
  uint8_t* Take(size_t n) {
    if (overflow_ || static_cast<size_t>(end_ - at_) < n) {
      overflow_ = true;
      return nullptr;
    }
    uint8_t* taken = at_;
    at_ += n;
    return taken;
  }
  // Leaves n bytes as they are (zero in a freshly grown image).
  void Skip(size_t n) {
    if (overflow_ || static_cast<size_t>(end_ - at_) < n) {
      overflow_ = true;
      return;
    }
    at_ += n;
  }
  bool overflow() const { return overflow_; }
  size_t left() const { return static_cast<size_t>(end_ - at_); }

 private:
  uint8_t* at_;
  uint8_t* end_;
  bool overflow_ = false;
};

}  // namespace qd
