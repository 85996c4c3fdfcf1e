// The growable memory block of native images (see native_image_buffer.h).
#include "io/native_image_buffer.h"

namespace qd {

ErrorCode GrowNativeImage(NativeImage* image, size_t extra, ErrorCode no_memory, size_t* at) {
  *at = image->size;
  if (extra > SIZE_MAX - image->size) return no_memory;
  const size_t size = image->size + extra;
  if (image->handle == nullptr) {
    image->handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (image->handle == nullptr) return no_memory;
  } else {
    HGLOBAL grown = GlobalReAlloc(image->handle, size, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == nullptr) return no_memory;
    image->handle = grown;
  }
  image->size = size;
  return kOk;
}

void FreeNativeImage(NativeImage* image) {
  if (image->handle != nullptr) (void)GlobalFree(image->handle);
  *image = NativeImage{};
}

}  // namespace qd
