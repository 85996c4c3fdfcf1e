// The script layer: items with bidi levels, visual order, clusters, justification places
// and break opportunities.
#include <cstring>
#include <vector>

#include "qdwin/script.h"
#include "tests/platform/text_fixture.h"

namespace {

// Tests the Uniscribe-style calls in the order a layout would use them: split text into items,
// shape an item into glyphs, place and justify those, and order the runs on a line. Itemize and
// Shape wrap the first two steps and trim the buffers to what was written, and the analysis of an
// item from Itemize is what Shape takes. Shaping also needs the right font selected in dc_. All
// Shape calls in a test share cache_, so the tests select one font and keep it. Layout and break
// rules are tested on their own without a font.
struct Items {
  HRESULT hr;
  std::vector<SCRIPT_ITEM> items;
};

// The level is the paragraph direction, 0 for left to right and 1 for right to left. The buffer
// has one entry more than max_items, because a closing item follows the real ones. On success that
// item is kept, so items holds count + 1 entries; on failure it is empty.
Items Itemize(const std::u16string& text, int level, int max_items = 32) {
  SCRIPT_CONTROL control{};
  SCRIPT_STATE state{};
  state.uBidiLevel = static_cast<WORD>(level);
  std::vector<SCRIPT_ITEM> items(static_cast<size_t>(max_items) + 1);
  int count = 0;
  const HRESULT hr = ScriptItemize(text.data(), static_cast<int>(text.size()), max_items, &control, &state,
                                   items.data(), &count);
  items.resize(SUCCEEDED(hr) ? static_cast<size_t>(count) + 1 : 0);
  return {hr, items};
}

// The direction flags are tested by bit value in the first 16 bits. The script number takes the
// low ten bits, which puts fRTL at 0x400 and fLayoutRTL at 0x800.
WORD FirstWord(const SCRIPT_ANALYSIS& a) {
  WORD w = 0;
  std::memcpy(&w, &a, 2);
  return w;
}

struct Shaped {
  std::vector<WORD> glyphs, clusters;
  std::vector<SCRIPT_VISATTR> attributes;
};

class TextScriptTest : public TextDcTest {
 protected:
  // The analysis is taken by value, since ScriptShape gets a pointer to it and may change it; the
  // caller's item stays as it was.
  Shaped Shape(const std::u16string& text, SCRIPT_ANALYSIS analysis) {
    const int count = static_cast<int>(text.size());
    Shaped s;
    // Room for one and a half glyphs per character plus 16, so 4 characters get 22 places. Glyphs
    // and attributes are cut to the real count afterwards, while clusters keeps one entry per
    // character.
    s.glyphs.resize(static_cast<size_t>(count * 3 / 2 + 16));
    s.clusters.resize(static_cast<size_t>(count));
    s.attributes.resize(s.glyphs.size());
    int glyphs = 0;
    const HRESULT hr = ScriptShape(dc_, &cache_, text.data(), count, static_cast<int>(s.glyphs.size()), &analysis,
                                   s.glyphs.data(), s.clusters.data(), s.attributes.data(), &glyphs);
    EXPECT_EQ(hr, S_OK);
    s.glyphs.resize(static_cast<size_t>(glyphs));
    s.attributes.resize(static_cast<size_t>(glyphs));
    return s;
  }
  void TearDown() override {
    ScriptFreeCache(&cache_);
    TextDcTest::TearDown();
  }
  // Starts null, is filled by the first shaping call and is freed in TearDown.
  SCRIPT_CACHE cache_ = nullptr;
};

TEST_F(TextScriptTest, HebrewAndArabicItemsAreRightToLeftWithTheirLevels) {
  struct Case {
    std::u16string text;
    int paragraph;
    // A blank between runs goes with the paragraph's level. In the first case the blank at 3 ends
    // the first item and the one at 8 begins the third. Latin text in a right-to-left paragraph
    // gets level 2.
    std::vector<int> starts;
    std::vector<int> levels;
  } const cases[] = {
      {u"abc \u05E9\u05DC\u05D5\u05DD def", 0, {0, 4, 8}, {0, 1, 0}},
      {u"\u05E9\u05DC\u05D5\u05DD world \u05E9\u05DC\u05D5\u05DD", 1, {0, 5, 10}, {1, 2, 1}},
      {u"\u0645\u0631\u062D\u0628\u0627", 1, {0}, {1}},
      {u"Hello", 0, {0}, {0}},
  };
  for (const Case& c : cases) {
    const Items r = Itemize(c.text, c.paragraph);
    ASSERT_EQ(r.hr, S_OK);
    ASSERT_EQ(r.items.size(), c.starts.size() + 1);
    for (size_t i = 0; i < c.starts.size(); ++i) {
      EXPECT_EQ(r.items[i].iCharPos, c.starts[i]);
      EXPECT_EQ(r.items[i].a.s.uBidiLevel, c.levels[i]);
      // Odd levels run right to left and even ones left to right.
      const bool rtl = c.levels[i] & 1;
      EXPECT_EQ((FirstWord(r.items[i].a) & 0x400) != 0, rtl);  // fRTL
      EXPECT_EQ((FirstWord(r.items[i].a) & 0x800) != 0, rtl);  // fLayoutRTL
    }
    // The closing item marks the end of the text, so the length of any item is the next start less
    // its own.
    EXPECT_EQ(r.items.back().iCharPos, static_cast<int>(c.text.size()));
  }
}

TEST_F(TextScriptTest, ItemizeAsksForMoreRoomWhenItemsDoNotFit) {
  std::u16string text;
  // Each repeat changes direction twice, so ten of them make at least 20 items: too many for 15
  // places, but within 64.
  for (int i = 0; i < 10; ++i) text += u"ab \u05D0\u05D1 ";
  EXPECT_EQ(Itemize(text, 0, 15).hr, E_OUTOFMEMORY);
  const Items r = Itemize(text, 0, 64);
  ASSERT_EQ(r.hr, S_OK);
  EXPECT_GT(r.items.size(), 16u);
  EXPECT_EQ(ScriptItemize(nullptr, 3, 8, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
}

TEST_F(TextScriptTest, LayoutGivesTheVisualOrderOfRuns) {
  const BYTE levels[] = {0, 1, 1, 0, 2, 1};
  int visual[6] = {}, logical[6] = {};
  ASSERT_EQ(ScriptLayout(6, levels, visual, logical), S_OK);
  // Level 2 covers run 4 alone, so reversing it changes nothing. Reversing the stretches of level
  // 1 and up turns 1, 2 into 2, 1 and 4, 5 into 5, 4. The second output must be the inverse of the
  // first.
  const int expected_visual[] = {0, 2, 1, 3, 5, 4};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(visual[i], expected_visual[i]);
    EXPECT_EQ(logical[visual[i]], i);
  }
}

TEST_F(TextScriptTest, HebrewGlyphsComeBackInVisualOrder) {
  Select(Font(u"Arial", -32, FW_NORMAL, HEBREW_CHARSET));
  const std::u16string text = u"\u05E9\u05DC\u05D5\u05DD";
  const Items r = Itemize(text, 1);
  ASSERT_EQ(r.hr, S_OK);
  const Shaped s = Shape(text, r.items[0].a);
  ASSERT_EQ(s.glyphs.size(), 4u);
  // The first character's glyph is the rightmost: clusters run from the end down.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(s.clusters[static_cast<size_t>(i)], 3 - i);
  // The first letter is shaped alone with a cache of its own, to learn which glyph to expect at
  // the right end of the word.
  SCRIPT_CACHE cache = nullptr;
  SCRIPT_ANALYSIS analysis = r.items[0].a;
  WORD glyph_of_shin[1] = {};
  WORD cluster[1] = {};
  SCRIPT_VISATTR attr[1] = {};
  int n = 0;
  ASSERT_EQ(ScriptShape(dc_, &cache, text.data(), 1, 4, &analysis, glyph_of_shin, cluster, attr, &n), S_OK);
  ScriptFreeCache(&cache);
  EXPECT_EQ(cache, nullptr);
  EXPECT_EQ(s.glyphs[3], glyph_of_shin[0]);
  std::vector<int> advances(4);
  std::vector<GOFFSET> offsets(4);
  ABC abc{};
  // No DC is passed, so the widths must come from cache_. That works only after Shape has filled
  // it for this font.
  ASSERT_EQ(ScriptPlace(nullptr, &cache_, s.glyphs.data(), 4, s.attributes.data(), &analysis, advances.data(),
                        offsets.data(), &abc),
            S_OK);
  int sum = 0;
  for (int a : advances) sum += a;
  // The expected abcB is the sum of the advances, and that sum must also agree with GDI's extent
  // for the same text.
  EXPECT_EQ(static_cast<int>(abc.abcB), sum);
  SIZE extent{};
  ASSERT_TRUE(GetTextExtentPoint32W(dc_, text.data(), 4, &extent));
  EXPECT_EQ(sum, extent.cx);
}

TEST_F(TextScriptTest, ArabicIsShapedAndJustifiedAtKashidaPlacesNotBlanks) {
  Select(Font(u"Tahoma", -32, FW_NORMAL, ARABIC_CHARSET));
  const std::u16string text = u"\u0628\u0633\u0645 \u0627\u0644\u0644\u0647";  // two joined words
  const Items r = Itemize(text, 1);
  ASSERT_EQ(r.hr, S_OK);
  ASSERT_EQ(r.items.size(), 2u);
  const Shaped s = Shape(text, r.items[0].a);
  ASSERT_FALSE(s.glyphs.empty());
  // In a right-to-left run later characters sit further left, so the cluster values may stay equal
  // or fall but never rise.
  for (size_t i = 1; i < s.clusters.size(); ++i) EXPECT_LE(s.clusters[i], s.clusters[i - 1]);
  // With all advances zero, the justified widths are exactly the space added to each glyph, and
  // their sum must be the full 1000.
  std::vector<int> zero(s.glyphs.size(), 0), justified(s.glyphs.size(), 0);
  ASSERT_EQ(ScriptJustify(s.attributes.data(), zero.data(), static_cast<int>(s.glyphs.size()), 1000, 15,
                          justified.data()),
            S_OK);
  int total = 0;
  std::vector<bool> marked(text.size(), false);
  for (size_t g = 0; g < s.glyphs.size(); ++g) {
    total += justified[g];
    if (justified[g] == 0) continue;
    for (size_t c = 0; c < text.size(); ++c) {
      // The cluster table is used backwards here, to find the characters whose glyph received
      // space.
      if (s.clusters[c] == g) marked[c] = true;
    }
  }
  EXPECT_EQ(total, 1000);
  EXPECT_FALSE(marked[3]);                 // the blank between the words
  EXPECT_TRUE(marked[0] || marked[1]);  // beh and seen join the next letter
  EXPECT_FALSE(marked[2]);                 // meem ends the word
}

TEST_F(TextScriptTest, LigatureKeepsItsClusterMapping) {
  Select(Font(u"DejaVu Sans", -32));
  const std::u16string text = u"office";
  const Items r = Itemize(text, 0);
  ASSERT_EQ(r.hr, S_OK);
  const Shaped s = Shape(text, r.items[0].a);
  ASSERT_LT(s.glyphs.size(), text.size());  // f-f-i became fewer glyphs
  EXPECT_EQ(s.clusters[0], 0);
  // Characters of one ligature share its glyph, and clusters never go backwards.
  for (size_t c = 1; c < text.size(); ++c) EXPECT_GE(s.clusters[c], s.clusters[c - 1]);
  // If "ffi" becomes a single glyph, the six letters have four glyphs and the clusters are 0, 1,
  // 1, 1, 2, 3.
  EXPECT_EQ(s.clusters[1], s.clusters[3]);  // "ffi" is one cluster
  EXPECT_TRUE(s.attributes[s.clusters[1]].fClusterStart);
  EXPECT_EQ(s.clusters[5], s.glyphs.size() - 1);
  const Shaped plain = Shape(u"of", r.items[0].a);
  EXPECT_EQ(plain.glyphs.size(), 2u);
}

TEST_F(TextScriptTest, BreakOpportunitiesFollowTheLineAndWordRules) {
  const std::u16string text = u"Hello world, e\u0301t\u00E9";
  std::vector<SCRIPT_LOGATTR> attrs(text.size());
  ASSERT_EQ(ScriptBreak(text.data(), static_cast<int>(text.size()), nullptr, attrs.data()), S_OK);
  for (size_t i = 0; i < text.size(); ++i) {
    // The flag sits on the character before which a line may break, so it is on the w at 6 and the
    // e at 13, not on the blanks at 5 and 12.
    const bool soft = i == 6 || i == 13;
    EXPECT_EQ(attrs[i].fSoftBreak, soft ? 1 : 0) << i;
    EXPECT_EQ(attrs[i].fWhiteSpace, text[i] == u' ' ? 1 : 0) << i;
  }
  EXPECT_EQ(attrs[0].fWordStop, 1);
  EXPECT_EQ(attrs[6].fWordStop, 1);
  EXPECT_EQ(attrs[3].fWordStop, 0);
  EXPECT_EQ(attrs[13].fCharStop, 1);
  EXPECT_EQ(attrs[14].fCharStop, 0);  // the combining accent belongs to the e
}

}  // namespace
