// The SVG text block an export message answers: zero-terminated UTF-16 in global memory that
// becomes the caller's. Taking it frees the block.
#pragma once

#include <string>

#include "qdwin/windows.h"
#include "support/utf8_text.h"

namespace qdtest {

// The text up to its terminator (or the block's end) as UTF-8; empty for a null block.
inline std::string TakeSvgBlock(HGLOBAL block) {
  if (!block) return {};
  const auto* text = static_cast<const WCHAR*>(block);
  std::u16string svg;
  for (SIZE_T i = 0; i < GlobalSize(block) / 2 && text[i]; ++i) svg += text[i];
  GlobalFree(block);
  return ToUtf8(svg);
}

// How often `what` occurs in `text`, occurrences not overlapping.
inline int CountOccurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace qdtest
