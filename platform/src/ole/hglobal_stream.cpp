// Streams on global memory: reads and writes at a position in a movable block that grows
// as it is written past its end.
#include <algorithm>
#include <atomic>
#include <cstring>

#include "qdwin/kernel.h"
#include "qdwin/ole.h"

namespace {

// Keeps a byte stream in one movable global block, with a logical size and a position apart from
// the block's capacity. Read and Write lock the block just for the copy, because its address may
// change when Grow reallocates it. Write and SetSize call Grow when the capacity is too small,
// while Seek only moves the position. CreateStreamOnHGlobal hands out the object with one
// reference, and the last Release frees the block if the creator asked for that.
// GetHGlobalFromStream gives back the current handle without passing on ownership.
class HGlobalStream final : public IStream {
 public:
  HGlobalStream(HGLOBAL block, bool delete_on_release, ULONGLONG size)
      : block_(block), delete_on_release_(delete_on_release), size_(size) {}

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (IsEqualGUID(&iid, &IID_IUnknown) || IsEqualGUID(&iid, &IID_IStream)) {
      *object = static_cast<IStream*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      if (delete_on_release_) GlobalFree(block_);
      delete this;
    }
    return left;
  }

  HRESULT Read(void* data, ULONG count, ULONG* read) override {
    ULONG n = 0;
    // The subtraction is unsigned, so it is made only when the position lies before the end; a
    // position at or past the end reads nothing. With size 10, position 7 and count 8, n is 3 and
    // the result is S_FALSE.
    if (position_ < size_) n = static_cast<ULONG>(std::min<ULONGLONG>(count, size_ - position_));
    if (n > 0) {
      auto* at = static_cast<const uint8_t*>(GlobalLock(block_));
      std::memcpy(data, at + position_, n);
      GlobalUnlock(block_);
      position_ += n;
    }
    if (read != nullptr) *read = n;
    return n < count ? S_FALSE : S_OK;
  }

  HRESULT Write(const void* data, ULONG count, ULONG* written) override {
    if (written != nullptr) *written = 0;
    if (count == 0) return S_OK;
    const ULONGLONG end = position_ + count;
    // Capacity and size differ: a write ending at byte 300 in a block of 256 grows the block to
    // 512, but size_ becomes 300. If growing fails, position, size and contents stay as they were.
    if (end > GlobalSize(block_) && !Grow(end)) return E_OUTOFMEMORY;
    auto* at = static_cast<uint8_t*>(GlobalLock(block_));
    std::memcpy(at + position_, data, count);
    GlobalUnlock(block_);
    position_ = end;
    if (end > size_) size_ = end;
    if (written != nullptr) *written = count;
    return S_OK;
  }

  HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
    LONGLONG base = 0;
    if (origin == STREAM_SEEK_CUR) base = static_cast<LONGLONG>(position_);
    else if (origin == STREAM_SEEK_END) base = static_cast<LONGLONG>(size_);
    else if (origin != STREAM_SEEK_SET) return E_INVALIDARG;
    // The move is signed and relative to the chosen base: with size 10, a move of -4 from the end
    // gives position 6. A target before the start is refused and leaves the position alone, while
    // one past the end is accepted.
    const LONGLONG target = base + move.QuadPart;
    if (target < 0) return E_INVALIDARG;
    position_ = static_cast<ULONGLONG>(target);
    if (position != nullptr) position->QuadPart = position_;
    return S_OK;
  }
  HRESULT SetSize(ULARGE_INTEGER size) override {
    if (size.QuadPart > GlobalSize(block_) && !Grow(size.QuadPart)) return E_OUTOFMEMORY;
    // Shrinking changes only the logical size; the block keeps its capacity and the position does
    // not move, so a position now past the end reads zero bytes.
    size_ = size.QuadPart;
    return S_OK;
  }
  HRESULT CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return S_OK; }
  HRESULT Revert() override { return S_OK; }
  HRESULT LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return E_NOTIMPL; }
  HRESULT Stat(STATSTG* stat, DWORD) override {
    if (stat == nullptr) return E_POINTER;
    *stat = STATSTG{};
    stat->type = 2;  // a stream
    stat->cbSize.QuadPart = size_;
    return S_OK;
  }
  HRESULT Clone(IStream**) override { return E_NOTIMPL; }

  HGLOBAL block() const { return block_; }

 private:
  // Doubling keeps a long run of small writes linear.
  bool Grow(ULONGLONG needed) {
    // For 1000 needed bytes and a block of 256, the capacity goes 512, 1024, and the loop stops
    // there.
    ULONGLONG capacity = GlobalSize(block_);
    if (capacity < 256) capacity = 256;
    while (capacity < needed) capacity *= 2;
    HGLOBAL grown = GlobalReAlloc(block_, static_cast<SIZE_T>(capacity), GMEM_MOVEABLE);
    // A failed reallocation leaves the old block valid, so block_ is replaced only on success. The
    // new handle may differ from the old one, and a handle fetched earlier through
    // GetHGlobalFromStream may then be out of date.
    if (grown == nullptr) return false;
    block_ = grown;
    return true;
  }

  std::atomic<ULONG> references_{1};
  HGLOBAL block_;
  bool delete_on_release_;
  ULONGLONG size_;
  ULONGLONG position_ = 0;
};

}  // namespace

QDWIN_API HRESULT CreateStreamOnHGlobal(HGLOBAL block, BOOL delete_on_release, IStream** stream) {
  if (stream == nullptr) return E_INVALIDARG;
  *stream = nullptr;
  ULONGLONG size = 0;
  if (block == nullptr) {
    block = GlobalAlloc(GMEM_MOVEABLE, 256);
    if (block == nullptr) return E_OUTOFMEMORY;
  } else {
    // A block passed in counts as already filled, up to its whole allocated size, whereas a block
    // allocated here starts as an empty stream.
    size = GlobalSize(block);
  }
  *stream = new HGlobalStream(block, delete_on_release != FALSE, size);
  return S_OK;
}

QDWIN_API HRESULT GetHGlobalFromStream(IStream* stream, HGLOBAL* block) {
  if (stream == nullptr || block == nullptr) return E_INVALIDARG;
  *block = nullptr;
  // The cast tells this class from other IStream implementations, which have no global block to
  // give and get E_INVALIDARG.
  auto* own = dynamic_cast<HGlobalStream*>(stream);
  if (own == nullptr) return E_INVALIDARG;
  *block = own->block();
  return S_OK;
}
