// The caches line breaking measures through (word widths, font metrics, the formats and
// context signature of a layout scope) answer exactly what measuring without them gives,
// and measuring leaves the shared context holding the font it held before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/line_layout_scope.h"
#include "layout/text_metrics_cache.h"
#include "layout/word_width_cache.h"
#include "line_layout_fixture.h"

namespace qd::testing_layout {
namespace {

// What a host can see of a laid-out line.
struct LineFacts {
  int32_t start, end, text_width, text_start, bottom, text_top;
  uint16_t text_height, measured_width, end_mark_width;
  int16_t ascent;
  uint32_t flags;
  bool operator==(const LineFacts&) const = default;
};

class MeasuringCachesTest : public LineLayoutTest {
 protected:
  std::vector<LineFacts> LayOutFacts() {
    std::vector<LineFacts> lines;
    int start = 0;
    while (start < first()->length && lines.size() < 200) {
      const LineFormatRecord r = Format(start);
      lines.push_back({r.line_start, r.line_end, r.text_width, r.text_start, r.bottom, r.text_top, r.text_height,
                       r.measured_width, r.end_mark_width, r.ascent, r.flags});
      const int next = NextLineStart(r, first()->chars(), first()->length);
      if (next <= start) break;
      start = next;
    }
    return lines;
  }
  static void ClearCaches() {
    ClearWordWidthCache();
    ClearTextMetricsCache();
  }
};

constexpr const char16_t* kText =
    u"The measured words of a paragraph\tcome back from the caches, and a caches' answer is "
    u"exactly what measuring gives: agreeable neighbourhood, satisfaction, understanding. "
    u"Short a of to in; longer conversation acquaintance immediately x.\vAfter the break.\n"
    u"A second paragraph ends the text with words that repeat: the the the of of of.";

// Fonts of other faces and sizes must never be answered by the widths or metrics of one
// measured before: every font laid out cold, warm, and warm again after the others.
TEST_F(MeasuringCachesTest, WarmCachesLayOutLikeColdOnesForEveryFont) {
  SetText(kText);
  SetColumn(0, 4320);
  struct Font {
    const char16_t* face;
    int32_t height;
  } fonts[] = {{u"Courier New", 200}, {u"Liberation Serif", 240}, {u"Liberation Serif", 360}, {u"DejaVu Sans", 220}};
  std::vector<std::vector<LineFacts>> cold;
  for (const Font& font : fonts) {
    SCOPED_TRACE(std::string(font.face, font.face + std::char_traits<char16_t>::length(font.face)) + " " +
                 std::to_string(font.height));
    UseFont(font.face, font.height);
    ClearCaches();
    cold.push_back(LayOutFacts());
    ASSERT_GT(cold.back().size(), 2u);
    EXPECT_EQ(LayOutFacts(), cold.back()) << "warm";
    const LineLayoutScope scope;
    EXPECT_EQ(LayOutFacts(), cold.back()) << "warm inside a layout scope";
  }
  for (size_t i = 0; i < std::size(fonts); ++i) {
    UseFont(fonts[i].face, fonts[i].height);
    EXPECT_EQ(LayOutFacts(), cold[i]) << "after the others, font " << i;
  }
  // The sizes differ, so a cache keyed too loosely would have shown.
  EXPECT_NE(cold[1], cold[2]);
}

// Whether the words and metrics come from the caches or from the context, the context holds
// the font it held before when a line is done.
TEST_F(MeasuringCachesTest, LaidOutLinesLeaveTheContextFontAsFound) {
  SetText(kText);
  HGDIOBJ before = GetCurrentObject(ic_, OBJ_FONT);
  ASSERT_NE(before, nullptr);
  for (const bool cold : {true, false, true}) {
    if (cold) ClearCaches();
    (void)LayOutFacts();
    EXPECT_EQ(GetCurrentObject(ic_, OBJ_FONT), before) << (cold ? "cold" : "warm");
  }
}

// The format a layout scope remembers is the one of the id asked, and a scope that ends
// forgets it: a format changed between scopes is read anew.
TEST_F(MeasuringCachesTest, LayoutScopeAnswersTheFormatOfTheIdAsked) {
  MakeParagraphs({u"first", u"second"});
  ParagraphFormat indented = FormatOf(2);
  indented.left_indent = 720;
  SetFormat(2, indented);
  const auto id_of = [this](uint16_t p) { return static_cast<uint16_t>(first()->Paragraph(p).format_id); };
  ASSERT_NE(id_of(1), id_of(2));
  {
    const LineLayoutScope scope;
    ParagraphFormat read{};
    ReadParagraphFormatOfId(id_of(2), &read);
    EXPECT_EQ(read.left_indent, 720);
    ReadParagraphFormatOfId(id_of(1), &read);
    EXPECT_EQ(read.left_indent, FormatOf(1).left_indent);
    ReadParagraphFormatOfId(id_of(2), &read);
    EXPECT_EQ(read.left_indent, 720);
  }
  indented.left_indent = 1440;
  SetFormat(2, indented);
  const LineLayoutScope scope;
  ParagraphFormat read{};
  ReadParagraphFormatOfId(id_of(2), &read);
  EXPECT_EQ(read.left_indent, 1440);
}

// More faces than the face table holds: the tables are emptied together, so an answer is
// always the width stored for that very face, or none.
TEST(WordWidthCache, ManyFacesNeverAnswerAnotherFacesWidth) {
  ClearWordWidthCache();
  const WCHAR word[] = u" neighbourhood";
  constexpr int kFaces = 700;
  const auto key = [&word](int face) {
    return WordWidthKey{static_cast<uint64_t>(0x1000 + face), 77, static_cast<uint32_t>(face % 3), word, 14};
  };
  for (int face = 0; face < kFaces; ++face) StoreWordWidth(key(face), 1000 + face);
  int hits = 0;
  for (int face = 0; face < kFaces; ++face) {
    int32_t width = -1;
    if (LookupWordWidth(key(face), &width)) {
      EXPECT_EQ(width, 1000 + face) << "face " << face;
      ++hits;
    }
  }
  EXPECT_GT(hits, 0);  // the faces stored last are held
  int32_t width = -1;
  EXPECT_TRUE(LookupWordWidth(key(kFaces - 1), &width));
  // Same face, other characters or another length: no answer.
  const WCHAR other[] = u" neighbourhooe";
  EXPECT_FALSE(LookupWordWidth(WordWidthKey{0x1000 + kFaces - 1, 77, (kFaces - 1) % 3, other, 14}, &width));
  EXPECT_FALSE(LookupWordWidth(WordWidthKey{0x1000 + kFaces - 1, 77, (kFaces - 1) % 3, word, 13}, &width));
  ClearWordWidthCache();
  EXPECT_FALSE(LookupWordWidth(key(kFaces - 1), &width));
}

}  // namespace
}  // namespace qd::testing_layout
