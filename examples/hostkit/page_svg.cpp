#include "hostkit/page_svg.h"

#include <cstring>

#include "hostkit/pending_messages.h"

namespace host {
namespace {

#pragma pack(push, 1)
struct PageSvgRequest {
  uint16_t size;
  uint16_t export_flags;
  uint16_t reserved;
  uint16_t image_resolution;  // 0: the component's own
};
#pragma pack(pop)
static_assert(sizeof(PageSvgRequest) == 8, "the page request record is 8 bytes");

// Frees the answered block on every road out.
class GlobalBlock {
 public:
  explicit GlobalBlock(HGLOBAL block) : block_(block) {}
  ~GlobalBlock() {
    if (block_) GlobalFree(block_);
  }
  GlobalBlock(const GlobalBlock&) = delete;
  GlobalBlock& operator=(const GlobalBlock&) = delete;
  HGLOBAL get() const { return block_; }

 private:
  HGLOBAL block_;
};

// The UTF-16 units before the terminator, never past the block's end.
size_t UnitsBeforeTerminator(const WCHAR* text, SIZE_T block_bytes) {
  const size_t capacity = block_bytes / sizeof(WCHAR);
  size_t units = 0;
  while (units < capacity && text[units] != 0) ++units;
  return units;
}

bool ToUtf8(const WCHAR* text, size_t units, std::string* utf8) {
  utf8->clear();
  if (units == 0) return true;
  const int length = static_cast<int>(units);
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  utf8->resize(static_cast<size_t>(bytes));
  return WideCharToMultiByte(CP_UTF8, 0, text, length, utf8->data(), bytes, nullptr, nullptr) == bytes;
}

}  // namespace

bool FetchPageSvg(HWND editor, int32_t page, std::string* svg) {
  PageSvgRequest request = {};
  request.size = sizeof(request);
  request.export_flags = kPageSvgFlags;
  const GlobalBlock block(reinterpret_cast<HGLOBAL>(
      SendMessageW(editor, QDM_GETPAGESVG, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(&request))));
  if (!block.get()) return false;
  const auto* text = static_cast<const WCHAR*>(GlobalLock(block.get()));
  if (!text) return false;
  const bool converted = ToUtf8(text, UnitsBeforeTerminator(text, GlobalSize(block.get())), svg);
  GlobalUnlock(block.get());
  return converted && !svg->empty();
}

}  // namespace host
