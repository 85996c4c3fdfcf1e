// Hyphenation through the host's callback.
#include "layout/hyphenation.h"

#include <algorithm>

#include "core/editor_instance.h"
#include "store/char_run.h"
#include "store/text_block.h"

namespace qd {

namespace {

constexpr int kMaxHyphenatedWord = 200;  // words are broken in pieces of 200 characters

bool IsSkippedLead(WCHAR c) { return c == 9 || c == 10 || c == 11 || c == 12 || c == 14 || c == 32; }

// The runs' common language over the word, or false when it changes inside the word.
bool CommonLanguage(const MeasureContext& context, int from, int to, uint16_t* language) {
  // Run numbers count from 1; 0 means no run was found, so there is no language to give the host.
  uint16_t r = RunAtOffset(context.runs, context.run_count, context.selected_run, from);
  if (r == 0) return false;
  *language = context.runs[r - 1].language;
  for (int offset = from; offset < to; ++offset) {
    r = RunAtOffset(context.runs, context.run_count, r, offset);
    if (context.runs[r - 1].language != *language) return false;
  }
  return true;
}

// Accepts only a break inside the word that also fits: 1 <= k < length, k <= fit.
bool IsSoundAnswer(int k, int fit, int length) { return k >= 1 && k < length && k <= fit; }

}  // namespace

bool IsHyphenOrDash(WCHAR c) { return c == 45 || c == 8208 || c == 8211 || c == 8212; }

int32_t HyphenWidth(MeasureContext* context, uint16_t run, LineMetrics* metrics) {
  return MeasureCharInRun(context, run, u'-', metrics);
}

int HyphenateWord(MeasureContext* context, const CEditorInstance* instance, const CTextBlock* /*block*/,
                  int word_start, int word_end, int32_t x, int32_t right_limit, uint16_t run, int32_t* width,
                  LineMetrics* metrics) {
  *width = 0;
  if (!instance->hyphenation_callback || !(instance->style_options & kStyleAutoHyphenation)) return -1;
  // The length still includes leading separators. The upper bound also keeps the fixed arrays
  // below large enough.
  if (word_end - word_start <= 3 || word_end - word_start > kMaxHyphenatedWord) return -1;
  const WCHAR* text = context->text;
  int start = word_start;
  while (start < word_end && IsSkippedLead(text[start])) ++start;
  const int length = word_end - start;
  if (length <= 1) return -1;
  uint16_t language = 0;
  if (!CommonLanguage(*context, start, word_end, &language)) return -1;
  // The hyphen's width is set aside first, so a break anywhere within the fitting characters
  // leaves room for it.
  const int32_t available = right_limit - x - HyphenWidth(context, run, metrics);
  if (available <= 0) return -1;
  int32_t advances[kMaxHyphenatedWord + 1];
  (void)MeasureTextSpan(word_start, word_end, context, metrics, advances, nullptr);
  // Skipped leading characters are not sent to the host, but their widths still use up the line.
  int32_t sum = 0;
  for (int i = word_start; i < start; ++i) sum += advances[i - word_start];
  int fit = 0;
  // With 920 twips available, no lead and advances of 200, four characters fit (800) and the fifth
  // would reach 1000, so fit is 4.
  while (fit < length && sum + advances[start - word_start + fit] <= available) {
    sum += advances[start - word_start + fit];
    ++fit;
  }
  if (fit < 2) return -1;
  WCHAR copy[kMaxHyphenatedWord + 1];
  // The host gets a terminated copy of the word without its lead, not the document's text.
  std::copy(text + start, text + word_end, copy);
  copy[length] = 0;
  const int k = instance->hyphenation_callback(copy, fit, length, 0, 0, language);
  if (!IsSoundAnswer(k, fit, length)) return -1;
  // The answer counts from the first character behind the lead. For a word at 10 to 22 with one
  // leading blank, start is 11, and an answer of 4 splits at 15; the width then covers 10 to 14,
  // blank included.
  const int split = start + k;
  int32_t first_part = 0;
  for (int i = word_start; i < split; ++i) first_part += advances[i - word_start];
  // A part that already ends in a hyphen or dash gets no second one, so its width stays as
  // measured.
  if (!IsHyphenOrDash(text[split - 1])) first_part += HyphenWidth(context, run, metrics);
  *width = first_part;
  return split;
}

}  // namespace qd
