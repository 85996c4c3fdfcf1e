// The benchmark text: a fixed, seeded document of about 3,000 characters a page in
// paragraphs of 300 to 800 characters, each with a bold or an italic run of one to three
// words about half the time. The same seed and page count always give the same text.
#pragma once

#include <cstdint>

#include "hostkit/formatted_text.h"

namespace host {

constexpr int32_t kCharactersPerPage = 3000;
constexpr int32_t kShortestParagraph = 300;
constexpr int32_t kLongestParagraph = 800;

FormattedText MakeSeededText(int32_t pages, uint32_t seed);

}  // namespace host
