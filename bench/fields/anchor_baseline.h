// QTextDocument typing behind an anchor: the seeded text in Liberation Serif 12 pt on the A4
// text area with one anchor (a link with its target) per page, the cursor right behind the
// middle one; a character then a Backspace, each with the layout brought up to date.
#pragma once

#include <memory>
#include <string>

#include "hostkit/formatted_text.h"

namespace bench {

class AnchorBaseline {
 public:
  virtual ~AnchorBaseline() = default;
  virtual std::string Name() const = 0;
  // Builds the document with `anchors` anchors spread evenly (one per page) and places the
  // cursor behind the middle one.
  virtual void Load(const host::FormattedText& text, int anchors) = 0;
  // False when the character did not arrive outside the anchor or the text did not shrink back.
  virtual bool TypeAndBackspace(char16_t character) = 0;
};

// Null when the benchmarks were built without Qt 6.
std::unique_ptr<AnchorBaseline> MakeQtAnchorBaseline(int* argc, char** argv);

}  // namespace bench
