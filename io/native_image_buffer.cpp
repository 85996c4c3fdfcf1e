// The growable memory block of native images (see native_image_buffer.h).
#include "io/native_image_buffer.h"

namespace qd {

namespace {

ErrorCode Grow(NativeImage* image, size_t extra, UINT zero, ErrorCode no_memory, size_t* at) {
  *at = image->size;
  if (extra > SIZE_MAX - image->size) return no_memory;
  const size_t size = image->size + extra;
  if (image->handle == nullptr) {
    image->handle = GlobalAlloc(GMEM_MOVEABLE | zero, size);
    if (image->handle == nullptr) return no_memory;
  } else {
    HGLOBAL grown = GlobalReAlloc(image->handle, size, GMEM_MOVEABLE | zero);
    if (grown == nullptr) return no_memory;
    image->handle = grown;
  }
  image->size = size;
  return kOk;
}

}  // namespace

ErrorCode GrowNativeImage(NativeImage* image, size_t extra, ErrorCode no_memory, size_t* at) {
  return Grow(image, extra, GMEM_ZEROINIT, no_memory, at);
}

ErrorCode GrowNativeImageToFill(NativeImage* image, size_t extra, ErrorCode no_memory, size_t* at) {
  return Grow(image, extra, 0, no_memory, at);
}

void ReserveNativeImage(NativeImage* image, size_t capacity) {
  if (image->handle != nullptr || capacity == 0) return;
  // The storage stays behind when the block is cut back to its size; the bytes beyond it are
  // zeroed as growth reaches them.
  image->handle = GlobalAlloc(GMEM_MOVEABLE, capacity);
  if (image->handle == nullptr) return;
  if (HGLOBAL cut = GlobalReAlloc(image->handle, image->size, GMEM_MOVEABLE)) {
    image->handle = cut;
  } else {
    (void)GlobalFree(image->handle);
    image->handle = nullptr;
  }
}

void FreeNativeImage(NativeImage* image) {
  if (image->handle != nullptr) (void)GlobalFree(image->handle);
  *image = NativeImage{};
}

}  // namespace qd
