// Reads a book kept as plain text with light markup into a FormattedText: lines wrapped by
// the source, a blank line between paragraphs, `_words_` in italics and headings of the
// form "Chapter N" set in bold. Underscores that open no closed span stay as they are.
#pragma once

#include <string>

#include "hostkit/formatted_text.h"

namespace host {

// Reads UTF-8 text from `path`; false with *why set when the file cannot be read or is not
// valid UTF-8.
[[nodiscard]] bool ReadBook(const std::string& path, FormattedText* book, std::string* why);

// The markup rules alone, for text already in memory.
[[nodiscard]] bool ParseBook(const std::string& utf8, FormattedText* book, std::string* why);

}  // namespace host
