/*
 * Gets one page's SVG text from an editor window and turns UTF-16 into UTF-8. Both fetch functions
 * go through WithPageText, which sends the request, locks the answered block and lends its text to
 * a callback. The callback must copy or convert the text, because the block is unlocked and freed
 * before WithPageText returns.
 */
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
  // The block can be larger than its text, so the terminator ends the scan and the capacity bounds
  // it when there is none. The division drops an odd last byte: 7 bytes hold 3 units.
  const size_t capacity = block_bytes / sizeof(WCHAR);
  size_t units = 0;
  while (units < capacity && text[units] != 0) ++units;
  return units;
}

bool ToUtf8(const WCHAR* text, size_t units, std::string* utf8) {
  utf8->clear();
  // WideCharToMultiByte answers 0 for a zero length, which would pass for a failure below.
  if (units == 0) return true;
  const int length = static_cast<int>(units);
  // Without a buffer the call only measures; the second call must then write exactly that many
  // bytes.
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return false;
  utf8->resize(static_cast<size_t>(bytes));
  return WideCharToMultiByte(CP_UTF8, 0, text, length, utf8->data(), bytes, nullptr, nullptr) == bytes;
}

}  // namespace

namespace {

// Asks for the page and hands the answered text, before its terminator, to `take`.
template <typename Take>
bool WithPageText(HWND editor, int32_t page, Take take) {
  PageSvgRequest request = {};
  request.size = sizeof(request);
  request.export_flags = kPageSvgFlags;
  const GlobalBlock block(reinterpret_cast<HGLOBAL>(
      SendMessageW(editor, QDM_GETPAGESVG, static_cast<WPARAM>(page), reinterpret_cast<LPARAM>(&request))));
  if (!block.get()) return false;
  const auto* text = static_cast<const WCHAR*>(GlobalLock(block.get()));
  if (!text) return false;
  // The result is kept in a variable so that the unlock comes after the last use of the text and
  // before the destructor frees the block.
  const bool taken = take(text, UnitsBeforeTerminator(text, GlobalSize(block.get())));
  GlobalUnlock(block.get());
  return taken;
}

}  // namespace

bool FetchPageSvg(HWND editor, int32_t page, std::string* svg) {
  // Empty text converts successfully, so the second test is what turns an empty page into false.
  return WithPageText(editor, page,
                      [&](const WCHAR* text, size_t units) { return ToUtf8(text, units, svg) && !svg->empty(); });
}

bool FetchPageSvgUtf16(HWND editor, int32_t page, std::u16string* svg) {
  return WithPageText(editor, page, [&](const WCHAR* text, size_t units) {
    svg->assign(text, units);
    return units > 0;
  });
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
      // step of i then skips the low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<uint32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A high half with no low half after it, or a low half alone, is replaced by itself; the
      // next unit is still read normally.
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace host
