// A page of an editor window's document as SVG: QDM_GETPAGESVG answers a fixed global block
// of zero-terminated UTF-16 text that becomes the host's, so every answer is freed here with
// GlobalFree whatever happens to the text. The host keeps the text as UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "qdwin/windows.h"

namespace host {

// Structure, body, headers and footers: what a page shows, tagged.
constexpr uint16_t kPageSvgFlags = 0x406;

// The 1-based page as UTF-8 SVG text; false when the component answers no block (its error
// code then waits in QDGetErrorCode) or the text does not convert.
[[nodiscard]] bool FetchPageSvg(HWND editor, int32_t page, std::string* svg);
// The same page as the UTF-16 text the component answers, for a host that converts it
// elsewhere (with Utf16ToUtf8); false when no block or an empty one is answered.
[[nodiscard]] bool FetchPageSvgUtf16(HWND editor, int32_t page, std::u16string* svg);
// UTF-16 as UTF-8, an unpaired surrogate as U+FFFD: what WideCharToMultiByte makes of it, on
// any thread.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace host
