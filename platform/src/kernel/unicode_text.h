// Small UTF-16 helpers the kernel shares: case folding for case-insensitive keys and
// conversion to and from UTF-8 for the file system and the dynamic loader. Invalid input
// never fails: unpaired surrogates and bad bytes become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace qdwin::kernel {

std::u16string FoldCase(std::u16string_view text);
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);
// Case-insensitive equality by simple case folding (as names and keys compare on Windows).
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

}  // namespace qdwin::kernel
