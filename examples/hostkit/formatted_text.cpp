/*
 * Builds a text and its runs by appending, so a paragraph must be added before the runs that lie
 * in it.
 */
#include "hostkit/formatted_text.h"

namespace host {

int32_t FormattedText::AddParagraph(const std::u16string& paragraph) {
  const auto start = static_cast<int32_t>(text.size());
  text += paragraph;
  text += u'\n';
  ++paragraphs;
  return start;
}

bool FormattedText::AddRun(int32_t start, int32_t length, RunStyle style) {
  if (start < 0 || length <= 0 || start + length > static_cast<int32_t>(text.size())) return false;
  // Checking the last run is enough: after one covering 0 to 4, start 5 passes and 4 fails.
  if (!runs.empty() && runs.back().start + runs.back().length > start) return false;
  runs.push_back({start, length, style});
  return true;
}

int32_t FormattedText::CountRuns(RunStyle style) const {
  int32_t count = 0;
  for (const StyledRun& run : runs) count += run.style == style ? 1 : 0;
  return count;
}

}  // namespace host
