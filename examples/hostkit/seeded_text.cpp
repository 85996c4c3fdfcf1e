/*
 * Builds a repeatable document from a fixed word list and a seeded generator. MakeSeededText adds
 * paragraphs until the wanted length is reached, and uses the word positions that Paragraph
 * reports to place the styled runs. Text and styling draw from the same random sequence, so
 * adding, dropping or reordering a single draw changes everything after it.
 */
#include "hostkit/seeded_text.h"

#include <random>
#include <vector>

namespace host {
namespace {

constexpr const char16_t* kWords[] = {
    u"the",       u"of",         u"and",       u"a",          u"to",        u"in",        u"was",
    u"her",       u"that",       u"his",       u"with",       u"for",       u"had",       u"not",
    u"letter",    u"morning",    u"house",     u"sister",     u"opinion",   u"manner",    u"evening",
    u"carriage",  u"conversation", u"acquaintance", u"neighbourhood", u"gentleman", u"agreeable",
    u"consequence", u"particular", u"immediately", u"satisfaction", u"understanding", u"a",
    u"fortune",   u"walked",     u"answered",  u"observed",   u"returned",  u"believe",   u"certainly",
    u"however",   u"little",     u"great",     u"young",      u"always",    u"never",     u"said",
    u"room",      u"garden",     u"window",    u"friend",     u"family",    u"mother",    u"father",
    u"without",   u"before",     u"after",     u"together",   u"pleasure",  u"attention", u"character"};
constexpr uint32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

class Generator {
 public:
  explicit Generator(uint32_t seed) : random_(seed) {}
  // Takes the remainder itself because the standard fixes the output of mt19937 but not that of
  // its distributions, which may differ between libraries. n must not be 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(random_() % n); }

  // One paragraph of sentences, and where each of its words starts and ends.
  std::u16string Paragraph(std::vector<std::pair<int32_t, int32_t>>* words) {
    // The target is 300 to 759 characters. The 40 held back leave room for the overshoot: at most
    // 758 characters, then a space, a 13-letter word and a full stop make 773, still under 800.
    const auto target = static_cast<size_t>(kShortestParagraph) + Below(kLongestParagraph - kShortestParagraph - 40);
    std::u16string paragraph;
    bool sentence_start = true;
    uint32_t words_left = 0;
    while (paragraph.size() < target) {
      if (words_left == 0) words_left = 6 + Below(14);
      if (!paragraph.empty()) paragraph += u' ';
      const auto start = static_cast<int32_t>(paragraph.size());
      paragraph += kWords[Below(kWordCount)];
      // The listed words are lower-case ASCII, so subtracting 32 gives the capital: 't' (116)
      // becomes 'T' (84).
      if (sentence_start) paragraph[static_cast<size_t>(start)] = static_cast<char16_t>(paragraph[static_cast<size_t>(start)] - 32);
      words->push_back({start, static_cast<int32_t>(paragraph.size())});
      sentence_start = --words_left == 0;
      if (sentence_start) paragraph += u'.';
    }
    if (!sentence_start) paragraph += u'.';
    return paragraph;
  }

 private:
  std::mt19937 random_;
};

// A run of one to three words from word `first` on, kept inside the paragraph.
StyledRun WordRun(const std::vector<std::pair<int32_t, int32_t>>& words, size_t first, uint32_t count, RunStyle style) {
  // Needs a non-empty list and a count of at least 1; a run reaching past the end is cut at the
  // last word.
  const size_t last = first + count - 1 < words.size() ? first + count - 1 : words.size() - 1;
  return {words[first].first, words[last].second - words[first].first, style};
}

}  // namespace

FormattedText MakeSeededText(int32_t pages, uint32_t seed) {
  Generator generator(seed);
  FormattedText text;
  const auto wanted = static_cast<size_t>(pages) * kCharactersPerPage;
  text.text.reserve(wanted + kLongestParagraph);
  while (text.text.size() < wanted) {
    std::vector<std::pair<int32_t, int32_t>> words;
    const std::u16string paragraph = generator.Paragraph(&words);
    const int32_t start = text.AddParagraph(paragraph);
    // Bold from the first half, italics from the second, so the two never overlap.
    const size_t half = words.size() / 2;
    for (const RunStyle style : {RunStyle::kBold, RunStyle::kItalic}) {
      if (generator.Below(4) != 0 || half < 4) continue;
      // With 50 words half is 25: bold starts at word 0 to 21 and ends by word 23, italics start
      // at 25 to 46. The test for half < 4 keeps the argument of Below above 0.
      const size_t first = (style == RunStyle::kBold ? 0 : half) + generator.Below(static_cast<uint32_t>(half - 3));
      StyledRun run = WordRun(words, first, 1 + generator.Below(3), style);
      (void)text.AddRun(start + run.start, run.length, run.style);
    }
  }
  return text;
}

}  // namespace host
