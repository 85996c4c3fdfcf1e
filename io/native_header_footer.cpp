// Header/footer content through native images (least form, see native_header_footer.h).
#include "io/native_header_footer.h"

#include <cstring>
#include <string>

#include "qdwin/windows.h"

namespace qd {

ErrorCode CheckNativeImage(const uint8_t* data, size_t size, NativeHeader* header) {
  *header = NativeHeader{};
  if (data == nullptr || size < sizeof(NativeHeader)) return kErrorNativeImage;
  NativeHeader read{};
  std::memcpy(&read, data, sizeof(read));
  if (read.version < kNativeOldestVersion || read.version > kNativeNewestVersion) return kErrorNativeImage;
  if (read.piece_offset < sizeof(NativeHeader) || read.piece_offset > size) return kErrorNativeImage;
  if (read.object_count != 0 && (read.object_offset < read.piece_offset || read.object_offset > size)) {
    return kErrorNativeImage;
  }
  *header = read;
  return kOk;
}

ErrorCode ReadHeaderFooterContent(HWND /*window*/, const uint8_t* /*data*/, size_t /*size*/,
                                  const NativeHeader& /*header*/) {
  // The piece reader is not built: refusing is honest, reading half an image is not.
  return kErrorLoadHeaderFooter;
}

ErrorCode CopyDocumentContent(HWND source, HWND target) {
  const auto length = static_cast<size_t>(SendMessageW(source, WM_GETTEXTLENGTH, 0, 0));
  std::u16string text(length + 1, u'\0');
  const auto copied = SendMessageW(source, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(copied));
  // A window that could not take the text has not got the content: say so.
  return SendMessageW(target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())) != 0 ? kOk : kErrorLoadHeaderFooter;
}

}  // namespace qd
