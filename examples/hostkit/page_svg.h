// A page of an editor window's document as SVG: QDM_GETPAGESVG answers a fixed global block
// of zero-terminated UTF-16 text that becomes the host's, so every answer is freed here with
// GlobalFree whatever happens to the text. The host keeps the text as UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "qdwin/windows.h"

namespace host {

// Structure, body, headers and footers: what a page shows, tagged.
constexpr uint16_t kPageSvgFlags = 0x406;

// The 1-based page as UTF-8 SVG text; false when the component answers no block (its error
// code then waits in QDGetErrorCode) or the text does not convert.
[[nodiscard]] bool FetchPageSvg(HWND editor, int32_t page, std::string* svg);

}  // namespace host
