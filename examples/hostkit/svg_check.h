// Whether SVG text is what a reader can use: well-formed XML whose root is an <svg> element.
// libxml2 parses it from memory without touching the network.
#pragma once

#include <string>

namespace host {

// True for well-formed XML with an <svg> root; else false with *why set to the parser's
// first complaint.
// Safe on several threads at once once PrepareSvgChecks has run on the first.
[[nodiscard]] bool CheckSvg(const std::string& utf8, std::string* why);

// Readies the parser for checks on several threads (once, before they start).
void PrepareSvgChecks();

}  // namespace host
