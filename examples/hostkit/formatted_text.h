// A text as a host hands it to an editor window: paragraphs joined by paragraph marks (10)
// and the character runs to set in bold or italics. Runs lie inside the text, never overlap
// and are ordered by start.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

enum class RunStyle { kBold, kItalic };

struct StyledRun {
  int32_t start = 0;
  int32_t length = 0;
  RunStyle style = RunStyle::kBold;
};

struct FormattedText {
  std::u16string text;
  std::vector<StyledRun> runs;
  int32_t paragraphs = 0;

  // Appends one paragraph (its mark included) and returns the position where it starts.
  int32_t AddParagraph(const std::u16string& paragraph);
  // Marks [start, start + length) of the text; false when that breaks the run rules above.
  [[nodiscard]] bool AddRun(int32_t start, int32_t length, RunStyle style);
  int32_t CountRuns(RunStyle style) const;
};

}  // namespace host
